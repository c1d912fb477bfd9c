/*
 * Hands selectAllOnTap() a test for zero amounts, which is run on the field's text at each tap.
 */
#include "ui/fields/select_zero_on_tap.hpp"

#include <QLineEdit>

#include "core/format/typed_amount.hpp"
#include "ui/fields/till_field_taps.hpp"

namespace tamberlo {

void selectZeroOnTap(QLineEdit* field) {
  selectAllOnTap(field, [](const QString& text) { return typedAmountIsZero(text.toStdString()); });
}

}  // namespace tamberlo
