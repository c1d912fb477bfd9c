#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tamberlo {

// The till calculator's display and pending operation, driven by its keys.
// Operations chain left to right without precedence; every change of the
// display or of the expression line is told to `onChange`.
class TillCalculatorState {
 public:
  // Digits stop being appended once the display holds this many characters.
  static constexpr size_t kMaxDisplayChars = 14;

  const std::string& display() const { return display_; }
  // The line above the display; empty when nothing is pending or shown.
  const std::string& expression() const { return expression_; }
  // The display read as a number: 0 for a text such as "-".
  double displayValue() const;

  void digit(char d);
  void dot();
  void backspace();
  void toggleSign();
  void percent();
  void clear();
  // `op` is one of "+", "-", "*", "/".
  void setOp(const std::string& op);
  void equals();

  void onChange(std::function<void()> listener) { onChange_ = std::move(listener); }

  // Whole numbers without decimals, else at most 6 decimals, trailing zeros
  // dropped.
  static std::string fmt(double x);
  // A divisor of 0 gives 0; an unknown operator gives `b`.
  static double apply(const std::string& op, double a, double b);
  // What the expression line shows for an operator: "+", "−", "×", "÷".
  static std::string symbolOf(const std::string& op);

 private:
  void setDisplay(std::string text, std::optional<std::string> expression = std::nullopt);

  std::string display_ = "0";
  std::string expression_;
  std::optional<double> accumulator_;
  std::optional<std::string> operator_;
  bool fresh_ = true;
  std::function<void()> onChange_;
};

}  // namespace tamberlo
