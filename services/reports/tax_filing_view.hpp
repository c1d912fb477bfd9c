#pragma once

#include <optional>

#include "domain/models/sale/sale.hpp"

namespace tamberlo {

// A sale in its tax-filing view. Only a sale with counter services needs a
// changed copy; every other sale is read in place, so a year of sales is
// not copied to be written out.
class TaxFilingView {
 public:
  explicit TaxFilingView(const Sale& sale) : sale_(sale) {
    if (sale.hasShopService()) copy_ = sale.forTaxFiling();
  }
  TaxFilingView(const TaxFilingView&) = delete;
  TaxFilingView& operator=(const TaxFilingView&) = delete;

  const Sale& operator*() const { return copy_ ? *copy_ : sale_; }
  const Sale* operator->() const { return &**this; }

 private:
  const Sale& sale_;
  std::optional<Sale> copy_;
};

}  // namespace tamberlo
