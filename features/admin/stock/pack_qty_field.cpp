/*
 * Builds the decimal field of the pack pages and reads it back, so callers get 0 for blank or
 * unreadable text.
 */
#include "features/admin/stock/pack_qty_field.hpp"

#include <QLineEdit>

#include "features/admin/catalog/product_page_kit.hpp"

namespace tamberlo {

QLineEdit* makePackQtyField(const QString& text) {
  auto* field = new QLineEdit(text);
  makeDecimalField(field);
  return field;
}

double packQtyOf(const QLineEdit* field) {
  bool ok = false;
  const double value = field->text().trimmed().toDouble(&ok);
  return ok ? value : 0;
}

}  // namespace tamberlo
