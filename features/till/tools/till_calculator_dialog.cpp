/*
 * Builds the calculator's card around a TillCalculatorState, which does the arithmetic and knows
 * nothing of widgets. A key press calls one method of the state; a change there calls back the
 * card, which redraws its two lines and then pushes a snapshot to the customer display. The first
 * push waits until the card is shown. showTillCalculator opens the dialog and, once it has closed,
 * pushes the snapshot that puts the cart or the idle view back.
 */
#include "features/till/tools/till_calculator_dialog.hpp"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "features/hub/till_cart/till_controller.hpp"
#include "features/till/tools/till_calculator_display.hpp"
#include "services/bridge/local_customer_display_bridge.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/layout/window_metrics_source.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_text_style.hpp"

namespace tamberlo {
namespace {

constexpr int kDialogMaxWidth = 400;
constexpr int kKeyHeight = 56;
constexpr int kKeyGap = 8;
constexpr QRgb kGreyKey = 0xFFE6EBF1;
constexpr QRgb kDigitKey = 0xFFF5F7FA;

// Decides a key's colours and its font weight: digit keys are drawn lighter than the rest. The
// point key counts as a digit here.
enum class KeyLook { digit, grey, op, equals };

// One key, drawn flat with its look's colours.
class CalculatorKey : public QAbstractButton {
 public:
  CalculatorKey(const QString& label, KeyLook look, QWidget* parent = nullptr) : QAbstractButton(parent), look_(look) {
    setText(label);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kKeyHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override { return {56, kKeyHeight}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    using namespace pos_colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor face;
    QColor ink = color(kInk);
    // Each look needs a case here, since face starts as an invalid colour; ink starts as the
    // common one and changes only for the brand-coloured keys.
    switch (look_) {
      case KeyLook::digit:
        face = color(kDigitKey);
        break;
      case KeyLook::grey:
        face = color(kGreyKey);
        break;
      case KeyLook::op:
        face = color(kBrandPale);
        ink = color(kBrand);
        break;
      case KeyLook::equals:
        face = color(kBrand);
        ink = Qt::white;
        break;
    }
    if (isDown()) face = face.darker(110);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(shape, face);
    painter.setPen(ink);
    painter.setFont(PosTextStyle{.pixelSize = 22, .weight = look_ == KeyLook::digit ? 600 : 800}.font());
    painter.drawText(rect(), Qt::AlignCenter, text());
  }

 private:
  KeyLook look_;
};

// Gives a key a plain object name: "÷" becomes "till_calc_divide", while a digit is not in the
// table and gives "till_calc_7". The symbols have to match the labels in buildKeypad exactly; the
// minus is the sign "−", not a hyphen.
QString calculatorKeyName(const QString& label) {
  static const std::pair<const char*, const char*> kNames[] = {
      {"C", "clear"}, {"±", "sign"}, {"%", "percent"}, {"÷", "divide"}, {"×", "times"},
      {"−", "minus"}, {"+", "plus"}, {".", "dot"},     {"⌫", "back"},   {"=", "equals"}};
  for (const auto& [key, name] : kNames) {
    if (label == QString::fromUtf8(key)) return QString("till_calc_") + name;
  }
  return "till_calc_" + label;
}

// Reads the cart and the settings at the time of the call, so the display gets their state at
// closing and not at opening.
void restoreCustomerDisplay(const TillDisplayFeed& display) {
  display.bridge().pushLean(tillCalculatorRestoreSnapshot(display.cart.state(), display.settings.value()));
}

}  // namespace

TillCalculatorSheet::TillCalculatorSheet(TillDisplayFeed display, double bottomInset, QWidget* parent)
    : TillDialogCard(kDialogMaxWidth, parent), feed_(std::move(display)) {
  setObjectName("till_calculator");
  auto* column = new QVBoxLayout(this);
  // A keyboard of 300 makes the bottom margin 316, which lifts the keys above it.
  column->setContentsMargins(16, 12, 16, 16 + static_cast<int>(bottomInset));
  column->setSpacing(8);

  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  auto* title = new QLabel("เครื่องคิดเลข");
  PosTextStyle{.color = pos_colors::color(pos_colors::kInk), .pixelSize = 18, .weight = 800}.applyTo(title);
  auto* caption = new QLabel("แสดงบนจอลูกค้า");
  PosTextStyle{.color = pos_colors::color(pos_colors::kSlate), .pixelSize = 12}.applyTo(caption);
  QToolButton* close = makePosIconButton(materialIcon("close", pos_colors::color(pos_colors::kInk)), "ปิด");
  close->setObjectName("till_calculator_close");
  connect(close, &QToolButton::clicked, this, [this] { dismiss(); });
  header->addWidget(title);
  header->addWidget(caption, 0, Qt::AlignVCenter);
  header->addStretch(1);
  header->addWidget(close);
  column->addLayout(header);

  expression_ = new QLabel;
  expression_->setObjectName("till_calculator_expression");
  expression_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  PosTextStyle{.color = pos_colors::color(pos_colors::kSlate), .pixelSize = 16, .weight = 500}.applyTo(expression_);
  // The line keeps its height while empty, so the keys never move under a
  // finger; the navigator sizes the card once.
  expression_->setFixedHeight(24);
  column->addWidget(expression_);

  display_ = new ElidedLabel({}, 1);
  display_->setObjectName("till_calculator_display");
  display_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  display_->setFont(PosTextStyle{.pixelSize = 40, .weight = 800}.font());
  display_->setTextColor(pos_colors::color(pos_colors::kInk));
  column->addWidget(display_);
  column->addWidget(buildKeypad());

  // The listener is held by a member of the card, so it does not outlive the card it points to.
  // The labels have to exist by now, as redraw() writes to them.
  state_.onChange([this] {
    redraw();
    pushDisplay();
  });
  redraw();
}

// Lays the keys out from a table in which each entry carries its label, look, action and the
// columns it spans. The actions take the state as an argument, so the table itself holds no
// pointer to the card.
QWidget* TillCalculatorSheet::buildKeypad() {
  struct Key {
    const char* label;
    KeyLook look;
    std::function<void(TillCalculatorState&)> press;
    int span = 1;
  };
  auto digit = [](const char* d, int span = 1) {
    return Key{d, KeyLook::digit, [c = d[0]](TillCalculatorState& s) { s.digit(c); }, span};
  };
  auto op = [](const char* label, std::string code) {
    // The label is the sign on the key, the code the ASCII operator that the state understands.
    return Key{label, KeyLook::op, [code](TillCalculatorState& s) { s.setOp(code); }};
  };
  // The spans of a row have to add up to the grid's 4 columns: 2 + 1 + 1 in the row of "0", and 4
  // for "=".
  const std::vector<std::vector<Key>> rows = {
      {{"C", KeyLook::grey, [](TillCalculatorState& s) { s.clear(); }},
       {"±", KeyLook::grey, [](TillCalculatorState& s) { s.toggleSign(); }},
       {"%", KeyLook::grey, [](TillCalculatorState& s) { s.percent(); }},
       op("÷", "/")},
      {digit("7"), digit("8"), digit("9"), op("×", "*")},
      {digit("4"), digit("5"), digit("6"), op("−", "-")},
      {digit("1"), digit("2"), digit("3"), op("+", "+")},
      {digit("0", 2),
       {".", KeyLook::digit, [](TillCalculatorState& s) { s.dot(); }},
       {"⌫", KeyLook::grey, [](TillCalculatorState& s) { s.backspace(); }}},
      {{"=", KeyLook::equals, [](TillCalculatorState& s) { s.equals(); }, 4}},
  };
  auto* pad = new QWidget;
  auto* grid = new QGridLayout(pad);
  grid->setContentsMargins(0, 4, 0, 0);
  grid->setSpacing(kKeyGap);
  for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, 1);
  for (size_t r = 0; r < rows.size(); ++r) {
    int column = 0;
    for (const Key& key : rows[r]) {
      const QString label = QString::fromUtf8(key.label);
      auto* button = new CalculatorKey(label, key.look, pad);
      button->setObjectName(calculatorKeyName(label));
      // Copied because the table is gone by the time of a click.
      auto press = key.press;
      connect(button, &QAbstractButton::clicked, this, [this, press] { press(state_); });
      grid->addWidget(button, static_cast<int>(r), column, 1, key.span);
      column += key.span;
    }
  }
  return pad;
}

void TillCalculatorSheet::redraw() {
  expression_->setText(QString::fromStdString(state_.expression()));
  display_->setText(QString::fromStdString(state_.display()));
}

void TillCalculatorSheet::pushDisplay() {
  feed_.bridge().pushLean(tillCalculatorSnapshot(state_, feed_.settings.value()));
}

void TillCalculatorSheet::showEvent(QShowEvent* event) {
  TillDialogCard::showEvent(event);
  // A card hidden and shown again gets this event again; only the first one pushes, as later
  // changes push themselves.
  if (shownOnce_) return;
  shownOnce_ = true;
  pushDisplay();
}

Future<void> showTillCalculator(QWidget* context, const TillDisplayFeed& display) {
  const double keyboard = WindowMetricsSource::at(context).keyboardInset;
  // Both steps capture the feed by value, since the caller's reference may be gone when they run.
  // Restoring in the continuation, not in the close button's handler, also covers a tap outside.
  return showFormDialog<bool>(context,
                              [display, keyboard]() -> QWidget* { return new TillCalculatorSheet(display, keyboard); })
      .then([display](const std::optional<bool>&) { restoreCustomerDisplay(display); });
}

}  // namespace tamberlo
