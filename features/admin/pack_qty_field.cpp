/*
 * Makes a text field for a pack quantity and reads it back as a number.
 */
#include "features/admin/pack_qty_field.hpp"

#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "ui/select_zero_on_tap.hpp"

namespace tamberlo {

QLineEdit* makePackQtyField(const QString& text) {
  auto* field = new QLineEdit(text);
  field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), field));
  selectZeroOnTap(field);
  return field;
}

double packQtyOf(const QLineEdit* field) {
  bool ok = false;
  const double value = field->text().trimmed().toDouble(&ok);
  // Empty text gives 0, as does "1.2.3", which the validator's pattern lets through.
  return ok ? value : 0;
}

}  // namespace tamberlo
