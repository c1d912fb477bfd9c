/*
 * Converts the bill to satang once, then adds tenders and entry as integers, avoiding fractional
 * drift.
 */
#include "features/till/pay/pay_sheet_cover.hpp"

#include "domain/models/common/money.hpp"

namespace tamberlo {

PaySheetCover PaySheetCover::of(double billTotal, int64_t tenderedSatang, int64_t enteredSatang) {
  return PaySheetCover{.due = bahtToSatang(billTotal), .taken = tenderedSatang + enteredSatang};
}

}  // namespace tamberlo
