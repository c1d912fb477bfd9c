#pragma once

#include <functional>

#include "domain/models/sale/sale.hpp"
#include "ui/controls/pos_card.hpp"

namespace tamberlo {

// One receipt of the sales-tax report, in its tax-filing view: the record
// row (number, time, total and VAT); open, also its VAT and non-VAT sums,
// buyer, lines and totals. Every part has a fixed height, so a list can
// place a year of cards without making them.
class SalesTaxReceiptCard : public PosCard {
  Q_OBJECT

 public:
  SalesTaxReceiptCard(const Sale& view, bool expanded, std::function<void()> onTap, QWidget* parent = nullptr);

  // The card's height, as it is laid out.
  static int heightFor(const Sale& view, bool expanded);
};

}  // namespace tamberlo
