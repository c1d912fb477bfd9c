/*
 * Formats signed satang amounts and shop-time dates as text.
 */
#include "services/print/credit_note_pdf.hpp"

#include <cstdio>

#include "core/format/slip_money.hpp"
#include "services/print/slip_formats.hpp"

namespace tamberlo {

std::string CreditNotePdf::amount(int64_t cents) {
  // Negated as unsigned, so that even the lowest int64_t has a valid magnitude.
  const uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  char fraction[4];
  // Two digits keep the zero: -5 becomes "-0.05".
  std::snprintf(fraction, sizeof fraction, "%02u", static_cast<unsigned>(magnitude % 100));
  return (cents < 0 ? "-" : "") + groupThousands(std::to_string(magnitude / 100)) + "." + fraction;
}

std::string CreditNotePdf::date(const DateTime& time) { return receiptTime(time.toUtc().add(kShopUtcOffset)); }

}  // namespace tamberlo
