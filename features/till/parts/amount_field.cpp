#include "features/till/parts/amount_field.hpp"

#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "core/format/typed_amount.hpp"
#include "ui/fields/till_field_taps.hpp"

namespace tamberlo {

QLineEdit* makeAmountField(const QString& objectName, const QString& text) {
  auto* field = new QLineEdit(text);
  field->setObjectName(objectName);
  field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), field));
  field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  field->setMinimumHeight(44);
  selectAllOnTap(field, [](const QString& current) { return typedAmountIsZero(current.toStdString()); });
  return field;
}

}  // namespace tamberlo
