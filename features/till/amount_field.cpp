/*
 * Builds a line edit for typing amounts, with a tap rule that asks typedAmountIsZero about the
 * current text.
 */
#include "features/till/amount_field.hpp"

#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "features/till/till_field_taps.hpp"
#include "features/till/typed_amount.hpp"

namespace tamberlo {

QLineEdit* makeAmountField(const QString& objectName, const QString& text) {
  auto* field = new QLineEdit(text);
  field->setObjectName(objectName);
  // The pattern limits characters, not shape: "1.2.3" passes. The field owns the validator as its
  // parent.
  field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), field));
  field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  field->setMinimumHeight(44);
  selectAllOnTap(field, [](const QString& current) { return typedAmountIsZero(current.toStdString()); });
  return field;
}

}  // namespace tamberlo
