/*
 * Keeps a pocket calculator's display as text, with at most one pending operation in accumulator_
 * and operator_. fresh_ says that the next digit starts a new number instead of extending the one
 * shown. Keys that change the display or the expression end in setDisplay, which calls the
 * listener last; they update the other fields before that, so the listener sees a consistent
 * state.
 */
#include "features/till/tools/till_calculator_state.hpp"

#include <cmath>
#include <cstdio>

namespace tamberlo {
namespace {

// A plain decimal as the display holds it ("12", "-3.5", "12."); anything
// else, such as "-" or "", reads as none.
std::optional<double> parseDecimal(const std::string& text) {
  size_t i = text.starts_with('-') ? 1 : 0;
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

double TillCalculatorState::displayValue() const { return parseDecimal(display_).value_or(0); }

std::string TillCalculatorState::fmt(double x) {
  // No infinity or NaN reaches the screens: a result too large to hold
  // shows 0, as a division by 0 does.
  if (!std::isfinite(x)) return "0";
  // Room for the largest double, which has 309 digits before the point.
  char buffer[400];
  if (x == std::round(x)) {
    // Adding 0.0 turns a negative zero into a plain one.
    std::snprintf(buffer, sizeof buffer, "%.0f", x + 0.0);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.6f", x);
  }
  std::string text = buffer;
  if (text.find('.') != std::string::npos) {
    while (text.ends_with('0')) text.pop_back();
    if (text.ends_with('.')) text.pop_back();
  }
  // A tiny negative such as -0.0000001 is printed as "-0.000000" and trimmed to "-0".
  return text == "-0" ? "0" : text;
}

double TillCalculatorState::apply(const std::string& op, double a, double b) {
  if (op == "+") return a + b;
  if (op == "-") return a - b;
  if (op == "*") return a * b;
  if (op == "/") return b == 0 ? 0 : a / b;
  return b;
}

std::string TillCalculatorState::symbolOf(const std::string& op) {
  if (op == "-") return "−";
  if (op == "*") return "×";
  if (op == "/") return "÷";
  return op;
}

void TillCalculatorState::setDisplay(std::string text, std::optional<std::string> expression) {
  display_ = std::move(text);
  // None leaves the expression line as it is; an empty string clears it.
  if (expression) expression_ = std::move(*expression);
  if (onChange_) onChange_();
}

void TillCalculatorState::digit(char d) {
  // A lone "0" is replaced too, so 0 and then 5 shows "5".
  if (fresh_ || display_ == "0") {
    fresh_ = false;
    setDisplay(std::string(1, d));
    return;
  }
  if (display_.size() >= kMaxDisplayChars) return;
  setDisplay(display_ + d);
}

void TillCalculatorState::dot() {
  if (fresh_) {
    fresh_ = false;
    setDisplay("0.");
    return;
  }
  if (display_.find('.') == std::string::npos) setDisplay(display_ + ".");
}

void TillCalculatorState::backspace() {
  if (fresh_) return;
  if (display_.size() > 1) {
    setDisplay(display_.substr(0, display_.size() - 1));
    return;
  }
  fresh_ = true;
  setDisplay("0");
}

void TillCalculatorState::toggleSign() {
  if (display_ == "0") return;
  setDisplay(display_.starts_with('-') ? display_.substr(1) : "-" + display_);
}

void TillCalculatorState::percent() {
  const double value = displayValue();
  fresh_ = true;
  setDisplay(fmt(value / 100));
}

void TillCalculatorState::clear() {
  accumulator_.reset();
  operator_.reset();
  fresh_ = true;
  setDisplay("0", "");
}

void TillCalculatorState::setOp(const std::string& op) {
  const double value = displayValue();
  // Chaining: in 2 + 3 × 4 the "×" first works out 5 and keeps it as the left side. When no new
  // number was begun, as with "+" and then "×", the operator is only replaced.
  if (accumulator_ && operator_ && !fresh_) {
    const double result = apply(*operator_, *accumulator_, value);
    accumulator_ = result;
    operator_ = op;
    fresh_ = true;
    setDisplay(fmt(result), fmt(result) + " " + symbolOf(op));
    return;
  }
  accumulator_ = value;
  operator_ = op;
  fresh_ = true;
  setDisplay(display_, fmt(value) + " " + symbolOf(op));
}

void TillCalculatorState::equals() {
  const double value = displayValue();
  if (accumulator_ && operator_) {
    const double result = apply(*operator_, *accumulator_, value);
    // Built before the resets, since it reads both fields. Pressing 5, "+" and "=" uses the number
    // still on the display and gives 10, with "5 + 5 =" above it.
    std::string expression = fmt(*accumulator_) + " " + symbolOf(*operator_) + " " + fmt(value) + " =";
    accumulator_.reset();
    operator_.reset();
    fresh_ = true;
    setDisplay(fmt(result), std::move(expression));
    return;
  }
  // With nothing pending the text is only tidied, "12." becoming "12", and the expression line is
  // cleared.
  setDisplay(fmt(value), "");
}

}  // namespace tamberlo
