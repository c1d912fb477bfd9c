/*
 * Builds the captioned input and the label that the counter-service forms are made of. The rule
 * given at construction decides the validator, the input method hints and whether the field
 * filters its line edit's events. text() and setText() pass the line edit's content on as
 * std::string, and the filter reads it the same way.
 */
#include "features/till/counter_services/shop_service_fields.hpp"

#include <QEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include "features/till/counter_services/shop_service_cart.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_fonts.hpp"

namespace tamberlo {

ServiceField::ServiceField(const QString& caption, ServiceFieldRule rule, const char* objectName, QWidget* parent)
    : QWidget(parent), rule_(rule), edit_(new QLineEdit) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(serviceLabel(caption, 13, 500, 0xFF526175));
  edit_->setObjectName(objectName);
  edit_->setMinimumHeight(44);
  edit_->setFont(posFont(16));
  column->addWidget(edit_);
  using Kind = ServiceFieldRule::Kind;
  if (rule.kind == Kind::digits) {
    // maxDigits 10 gives ^\d{0,10}$ and 0 gives ^\d*$, so an empty field is accepted in both
    // cases.
    const QString limit = rule.maxDigits > 0 ? QString("{0,%1}").arg(rule.maxDigits) : QString("*");
    edit_->setValidator(new QRegularExpressionValidator(QRegularExpression("^\\d" + limit + "$"), edit_));
    edit_->setInputMethodHints(Qt::ImhDigitsOnly);
  } else if (rule.kind == Kind::decimal) {
    edit_->setValidator(new QRegularExpressionValidator(QRegularExpression("^[\\d,]*\\.?\\d*$"), edit_));
    edit_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  }
  if (rule.kind != Kind::text) edit_->installEventFilter(this);
}

std::string ServiceField::text() const { return edit_->text().toStdString(); }

void ServiceField::setText(const std::string& text) { edit_->setText(qs(text)); }

bool ServiceField::eventFilter(QObject* watched, QEvent* event) {
  // The press has already placed the cursor, so a selection made at the release stays. Returning
  // true keeps the release from the line edit; a non-zero amount falls through and can be edited
  // at the cursor.
  if (watched == edit_ && event->type() == QEvent::MouseButtonRelease && parseServiceAmount(text()) == 0) {
    edit_->selectAll();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// The label has no parent; the layout it is added to takes it over.
QLabel* serviceLabel(const QString& text, int pixelSize, int weight, QRgb color) {
  auto* label = new PosWrappedLabel(text);
  label->setFont(posFont(pixelSize, weight));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgba(color));
  label->setPalette(palette);
  return label;
}

}  // namespace tamberlo
