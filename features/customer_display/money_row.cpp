/*
 * Builds one row with a label on the left and a money text on the right, styled by kind. The text
 * arrives already formatted and is shown as given. Nothing is kept after the call, so a changed
 * amount needs a new row or access to its labels.
 */
#include "features/customer_display/money_row.hpp"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

const QColor kNearBlack(0x21, 0x21, 0x21);
const QColor kGrey(0x75, 0x75, 0x75);
const QColor kDarkGrey(0x42, 0x42, 0x42);

}  // namespace

// The row is returned without a parent: the caller owns it until it goes into a layout or gets a
// parent.
QWidget* moneyRow(const QString& label, const QString& value, MoneyRowKind kind) {
  auto* row = new QWidget;
  row->setObjectName("customer_display_money_row");
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 2, 0, 2);
  auto* labelText = new PosWrappedLabel(label);
  auto* valueText = new QLabel(value);
  valueText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  switch (kind) {
    case MoneyRowKind::emphasised:
      PosTheme::thai(kNearBlack, 18, 800).applyTo(labelText);
      PosTheme::thai(QColor::fromRgba(pos_colors::kBrand), 28, 900).applyTo(valueText);
      break;
    case MoneyRowKind::muted:
      PosTheme::thai(kGrey, 13).applyTo(labelText);
      PosTheme::thai(kGrey, 14).applyTo(valueText);
      break;
    case MoneyRowKind::plain:
      PosTheme::thai(kDarkGrey, 13).applyTo(labelText);
      PosTheme::thai(kNearBlack, 14).applyTo(valueText);
      break;
  }
  // The stretch gives all spare width to the label, which pushes the amount to the right edge; a
  // long label wraps.
  layout->addWidget(labelText, 1);
  layout->addWidget(valueText);
  return row;
}

}  // namespace tamberlo
