/*
 * Draws a two-way VAT choice as a pair of buttons that never change their own checked state.
 * Pointer, key and accessibility activation all end in the clicked signal, which passes the
 * option's flag to the owner's callback. The highlight moves only when setValue is called, so an
 * owner that wants the tapped option selected has to call it from that callback.
 */
#include "features/till/page/custom_price_vat_selector.hpp"

#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_fonts.hpp"

namespace tamberlo {
namespace {

constexpr int kOptionHeight = 52;

bool activates(const QKeyEvent* event) {
  return event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Qt calls a checkable button a check box; the option is a button whose
// checked state tells the selection.
class VatOptionAccessible : public QAccessibleWidget {
 public:
  explicit VatOptionAccessible(CustomPriceVatOption* option) : QAccessibleWidget(option, QAccessible::Button) {}

  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? option()->text() : QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = option()->isChecked();
    return state;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction()) option()->click();
  }

 private:
  CustomPriceVatOption* option() const { return static_cast<CustomPriceVatOption*>(widget()); }
};

// Null tells Qt that this factory does not serve the class. The exact class name is compared, so
// the cast meets only CustomPriceVatOption objects.
QAccessibleInterface* vatOptionAccessible(const QString& className, QObject* object) {
  if (className != QLatin1String(CustomPriceVatOption::staticMetaObject.className())) return nullptr;
  return new VatOptionAccessible(static_cast<CustomPriceVatOption*>(object));
}

}  // namespace

CustomPriceVatOption::CustomPriceVatOption(const QString& label, bool flag, QWidget* parent)
    : QAbstractButton(parent), flag_(flag) {
  // The static runs its initialiser once, on the first option made, so the factory is installed a
  // single time however many options follow.
  static const bool announced = (QAccessible::installFactory(vatOptionAccessible), true);
  (void)announced;
  setText(label);
  setCheckable(true);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setFont(posFont(15, 700));
  setFixedHeight(kOptionHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CustomPriceVatOption::sizeHint() const { return {fontMetrics().horizontalAdvance(text()) + 32, kOptionHeight}; }

void CustomPriceVatOption::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The inset keeps the 1.5 wide outline inside the widget: half of it, 0.75, falls outside box,
  // less than the 1 left free.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  const bool selected = isChecked();
  painter.setPen(selected ? Qt::NoPen : QPen(pos_colors::color(pos_colors::kLine), 1.5));
  painter.setBrush(selected ? pos_colors::color(pos_colors::kBrand) : QColor(Qt::white));
  painter.drawRoundedRect(box, 12, 12);
  if (hasFocus()) {
    painter.setPen(QPen(pos_colors::color(pos_colors::kInk), 2, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(3, 3, -3, -3), 9, 9);
  }
  painter.setPen(selected ? QColor(Qt::white) : pos_colors::color(pos_colors::kInk));
  painter.setFont(font());
  painter.drawText(rect(), Qt::AlignCenter, text());
}

void CustomPriceVatOption::keyPressEvent(QKeyEvent* event) {
  if (!activates(event)) return QAbstractButton::keyPressEvent(event);
  event->accept();
  click();
}

// The press has already clicked, so the release of the same keys stops here and does not reach the
// base class's own key handling.
void CustomPriceVatOption::keyReleaseEvent(QKeyEvent* event) {
  if (!activates(event)) return QAbstractButton::keyReleaseEvent(event);
  event->accept();
}

CustomPriceVatSelector::CustomPriceVatSelector(bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent), value_(value), onChanged_(std::move(onChanged)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  yes_ = option("มี VAT", true, "custom_price_vat_yes");
  no_ = option("ไม่มี VAT", false, "custom_price_vat_no");
  row->addWidget(yes_, 1);
  row->addWidget(no_, 1);
  // Runs last because it sets the checked state on both options, which must exist by then.
  setValue(value);
}

CustomPriceVatOption* CustomPriceVatSelector::option(const QString& label, bool flag, const char* key) {
  auto* option = new CustomPriceVatOption(label, flag, this);
  option->setObjectName(key);
  connect(option, &QAbstractButton::clicked, this, [this, flag] {
    if (onChanged_) onChanged_(flag);
  });
  return option;
}

// setChecked emits toggled but not clicked, so setting the value from inside onChanged_ does not
// call back again.
void CustomPriceVatSelector::setValue(bool value) {
  value_ = value;
  yes_->setChecked(value);
  no_->setChecked(!value);
}

}  // namespace tamberlo
