/*
 * Provides a white rounded dialog surface and the builders for what goes into it. A dialog starts
 * with dialogColumn(), which installs its layout and heading; the other parts are then appended to
 * that column, so the order of the calls is the order on screen. The dialog centres itself in its
 * parent and closes through the navigator, handing its result over there.
 */
#include "ui/dialogs/auth_dialog.hpp"
#include "ui/icons/material_icons.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>

#include "ui/navigation/pos_navigator.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

constexpr int kCornerRadius = 20;
constexpr int kHostMargin = 16;

AuthDialog::AuthDialog(int width, QWidget* parent) : QWidget(parent), width_(width) {}

// The width is the one asked for at construction; the height still comes from the content.
QSize AuthDialog::sizeHint() const { return {width_, QWidget::sizeHint().height()}; }

void AuthDialog::closeWith(std::any result) {
  PosNavigator* navigator = PosNavigator::of(this);
  // pop() is not told which route to close, so without this check a late result could close a page
  // lying on top of the dialog.
  if (navigator && navigator->top() == PosNavigator::routeOf(this)) navigator->pop(std::move(result));
}

void AuthDialog::recenter() {
  QWidget* host = parentWidget();
  if (!host || host->width() <= 0) return;
  // A dialog 420 wide in a host 360 wide becomes 328 and sits at x = 16. The height is then asked
  // for this narrowed width, since wrapped text grows taller, and is limited to the host in the
  // same way.
  const int w = std::min(sizeHint().width(), host->width() - 2 * kHostMargin);
  const int wanted = hasHeightForWidth() ? heightForWidth(w) : sizeHint().height();
  const int h = std::min(wanted, host->height() - 2 * kHostMargin);
  setGeometry((host->width() - w) / 2, (host->height() - h) / 2, w, h);
}

void AuthDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  p.fillPath(shape, Qt::white);
}

QLineEdit* makeDigitsField(int maxDigits, bool masked, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setMaxLength(maxDigits);
  // The input hint below only suggests a keypad; the validator is what refuses other characters.
  // For 6 digits the pattern is [0-9]{0,6}, where the zero lets the field be emptied.
  field->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QString("[0-9]{0,%1}").arg(maxDigits)), field));
  field->setInputMethodHints(Qt::ImhDigitsOnly);
  if (masked) {
    field->setEchoMode(QLineEdit::Password);
    field->setStyleSheet("lineedit-password-character: 8226;");
  }
  field->setMinimumHeight(44);
  return field;
}

QLineEdit* makePasswordField(QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setEchoMode(QLineEdit::Password);
  field->setStyleSheet("lineedit-password-character: 8226;");
  // These ask an on-screen keyboard not to remember, suggest or capitalise what is typed.
  field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                             Qt::ImhNoAutoUppercase);
  field->setMinimumHeight(44);
  return field;
}

QIcon passwordEyeIcon(bool struck) {
  return materialIcon(struck ? MaterialIcon("visibility_off") : MaterialIcon("visibility"),
                      pos_colors::color(pos_colors::kSlate));
}

QVBoxLayout* dialogColumn(AuthDialog* dialog, const QString& title, int spacing) {
  // A widget refuses a second layout, so call this once per dialog.
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(24, 22, 24, 16);
  column->setSpacing(spacing);
  auto* heading = new PosWrappedLabel(title);
  PosTheme::textStyle(PosTextRole::headlineSmall).withWeight(800).applyTo(heading);
  column->addWidget(heading);
  return column;
}

QLabel* dialogText(const QString& text) {
  auto* line = new PosWrappedLabel(text);
  PosTheme::thai(pos_colors::color(pos_colors::kSlate), 14).applyTo(line);
  return line;
}

// The label has no parent yet; it gets one when the caller adds it to a dialog's layout.
QLabel* fieldTitle(const QString& text) {
  auto* label = new QLabel(text);
  PosTheme::thai(pos_colors::color(pos_colors::kInk), 13).withWeight(600).applyTo(label);
  return label;
}

void addErrorLine(QVBoxLayout* column, QLabel* error, const QString& objectName) {
  error->setObjectName(objectName);
  error->setWordWrap(true);
  // A hidden widget takes no room in the column until the caller shows it.
  error->hide();
  PosTheme::thai(pos_colors::color(pos_colors::kError), 13).applyTo(error);
  column->addWidget(error);
}

QHBoxLayout* addActionRow(QVBoxLayout* column) {
  auto* actions = new QHBoxLayout;
  // The stretch comes first, so buttons added later gather at the far end of the row.
  actions->addStretch(1);
  column->addLayout(actions);
  return actions;
}

}  // namespace tamberlo
