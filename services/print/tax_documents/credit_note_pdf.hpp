#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/sale/sale.hpp"
#include "platform/async/future.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// The credit note of a return as an A4 PDF, the original then the copy,
// each flowing over as many pages as its lines need. Also how credit
// notes, cancellation notes and void notes write amounts and times, on
// paper and on slips alike.
class CreditNotePdf {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // Built on a worker from copies; the bytes come back on the loop. Fails
  // at once with StateError "รายการนี้ไม่ใช่ใบลดหนี้" for a sale without return
  // information, else with the fonts' or the writer's error. The issuer is
  // the one recorded with the return, never today's settings.
  static Future<Bytes> build(Scheduler& scheduler, Sale sale, std::optional<Bytes> logoBytes);
  // The same on the calling thread; throws the same errors.
  static Bytes render(const Sale& sale, const std::optional<Bytes>& logoBytes);

  // "credit-note-" + the receipt number + ".pdf".
  static std::string fileName(const Sale& sale);

  // Satang as baht, "#,##0.00" with en-US symbols: -150 is "-1.50".
  static std::string amount(int64_t cents);
  // "dd/MM/yyyy HH:mm" in shop time (UTC+7), whatever the device's zone.
  static std::string date(const DateTime& time);
};

}  // namespace tamberlo
