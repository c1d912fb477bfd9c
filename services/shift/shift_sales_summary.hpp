#pragma once

#include <cstdint>
#include <vector>

#include "domain/models/sale.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// The sales figures a shift's close copies into the shift, in baht.
struct ShiftSalesSummary {
  double salesTotal = 0;
  int64_t salesCount = 0;
  double cashSales = 0;  // cash tenders less change
  double promptPaySales = 0;
  double otherSales = 0;  // card, custom and split tenders
  int64_t voidedCount = 0;
  double voidedTotal = 0;
};

// The sales created from the opening instant to now, both included; voided
// sales are counted apart, credit notes as sales. Summed in satang.
ShiftSalesSummary summarizeSalesForShift(const DateTime& openedAt, const std::vector<Sale>& sales,
                                         const DateTime& now);

}  // namespace tamberlo
