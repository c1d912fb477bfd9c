/*
 * Builds one receipt as a tile with a heading on the left and amounts on the right, and puts the
 * painted details under it when the receipt is open. heightFor works out the height from the sale
 * alone and the constructor fixes the card to that result, so a list's placement and the real
 * widget agree. Both ask receiptHeadIsTall for the head's size, which has to follow what
 * salesTaxReceiptSubtitle appends. A tap only calls onTap: the open state is set at construction,
 * so opening or closing a receipt takes a new card.
 */
#include "features/admin/reports/tax/sales_tax_receipt_card.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "features/admin/reports/tax/sales_tax_receipt_details.hpp"
#include "features/admin/reports/tax/sales_tax_texts.hpp"
#include "ui/controls/pos_record_tile.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/text/sales_history_format.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// Heights of the card's head; heightFor adds the details' below it.
constexpr int kReceiptHead = 66;      // number over one subtitle line
constexpr int kReceiptHeadTall = 84;  // a reference or a tax invoice: two lines
constexpr int kReceiptPad = 14;

// A buyer's tax id counts only when it is present and not empty. A buyer name alone keeps the low
// head, since the subtitle doesn't mention it.
bool receiptHeadIsTall(const Sale& view) { return view.returnInfo || (view.buyerTaxId && !view.buyerTaxId->empty()); }

// The label starts without a parent; the layout the caller adds it to hands it to that layout's
// widget, which then owns it. The same holds for receiptValue.
ElidedLabel* receiptText(const QString& text, int size, int weight, QRgb colour, const char* key, int lines = 1) {
  auto* label = new ElidedLabel(text, lines);
  label->setObjectName(key);
  PosTheme::thai(pos_colors::color(colour), size, weight).applyTo(label);
  return label;
}

QLabel* receiptValue(const QString& text, int size, int weight, QRgb colour, const char* key) {
  auto* label = new QLabel(text);
  label->setObjectName(key);
  // Without this Qt guesses the format and could read markup in the value.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  PosTheme::thai(pos_colors::color(colour), size, weight).applyTo(label);
  return label;
}

// The receipt's number over its subtitle, held together in the middle of
// the row's fixed height.
QWidget* receiptHeading(const Sale& view, bool tall) {
  auto* texts = new QWidget;
  auto* column = new QVBoxLayout(texts);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addStretch(1);
  column->addWidget(receiptText(salesTaxReceiptTitle(view), 15, 800, pos_colors::kInk, "sales_tax_card_title"));
  column->addWidget(
      receiptText(salesTaxReceiptSubtitle(view), 12, 400, pos_colors::kSlate, "sales_tax_card_subtitle", tall ? 2 : 1));
  column->addStretch(1);
  return texts;
}

QWidget* receiptTrailing(const Sale& view, bool expanded) {
  auto* trailing = new QWidget;
  // Amounts, not actions: they stay beside the number at any width.
  trailing->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout(trailing);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  auto* amounts = new QVBoxLayout;
  amounts->setSpacing(0);
  amounts->addWidget(receiptValue(historyMoney(view.total), 15, 800, pos_colors::kInk, "sales_tax_card_total"));
  amounts->addWidget(
      receiptValue("VAT " + historyMoney(view.vatAmount), 12, 600, kSalesTaxVatRed, "sales_tax_card_vat"));
  row->addLayout(amounts);
  auto* chevron = new QLabel;
  // The object name follows the state, so looking the chevron up by name also tells whether the
  // card is open.
  chevron->setObjectName(expanded ? "sales_tax_card_less" : "sales_tax_card_more");
  chevron->setPixmap(materialIcon(expanded ? MaterialIcon("keyboard_arrow_up") : MaterialIcon("keyboard_arrow_down"),
                                  pos_colors::color(pos_colors::kSlate), 20)
                         .pixmap(20, 20));
  row->addWidget(chevron);
  return trailing;
}

}  // namespace

SalesTaxReceiptCard::SalesTaxReceiptCard(const Sale& view, bool expanded, std::function<void()> onTap, QWidget* parent)
    : PosCard(pos_colors::kWhite, pos_colors::kLine, 14, parent) {
  setObjectName(qs("sales_tax_card_" + view.id));
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(heightFor(view, expanded));
  auto* column = new QVBoxLayout(this);
  // One pixel at each side keeps the tile off the card's side edges. Top and bottom stay at zero
  // because heightFor adds no margins.
  column->setContentsMargins(1, 0, 1, 0);
  column->setSpacing(0);
  const bool tall = receiptHeadIsTall(view);
  auto* tile = new PosRecordTile({.card = false,
                                  .title = receiptHeading(view, tall),
                                  .trailing = receiptTrailing(view, expanded),
                                  .onTap = std::move(onTap),
                                  .contentPadding = QMargins(kReceiptPad, 10, kReceiptPad, 10),
                                  .tileColor = QColor(Qt::transparent)});
  tile->setFixedHeight(tall ? kReceiptHeadTall : kReceiptHead);
  column->addWidget(tile);
  if (expanded) column->addWidget(new SalesTaxReceiptDetails(view));
  column->addStretch(1);
}

// A closed receipt without reference or tax id is 66 high. Opened with two lines, no discount and
// no buyer, its details add 268, which makes 334.
int SalesTaxReceiptCard::heightFor(const Sale& view, bool expanded) {
  const int head = receiptHeadIsTall(view) ? kReceiptHeadTall : kReceiptHead;
  return expanded ? head + SalesTaxReceiptDetails::heightFor(view) : head;
}

}  // namespace tamberlo
