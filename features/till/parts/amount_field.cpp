/*
 * Builds the shared amount input without a parent, so the caller must place it in a widget or
 * delete it.
 */
#include "features/till/parts/amount_field.hpp"

#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "ui/fields/select_zero_on_tap.hpp"

namespace tamberlo {

QLineEdit* makeAmountField(const QString& objectName, const QString& text) {
  auto* field = new QLineEdit(text);
  field->setObjectName(objectName);
  // Limits characters, not form: empty text and "1.2.3" both pass, so readers must handle them.
  field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), field));
  field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  field->setMinimumHeight(44);
  selectZeroOnTap(field);
  return field;
}

}  // namespace tamberlo
