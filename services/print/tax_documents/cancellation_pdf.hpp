#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "domain/models/sale/sale.hpp"
#include "platform/async/future.hpp"

namespace tamberlo {

// The cancellation note of a voided sale as an A4 PDF, the original then
// the copy, each flowing over as many pages as its lines need; the copy's
// pages continue the original's numbers.
class CancellationPdf {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // Built on a worker from copies; the bytes come back on the loop. Fails
  // at once with StateError "รายการนี้ไม่ใช่บิลที่ยกเลิก" unless the sale is
  // voided and no return, else with the fonts' or the writer's error.
  static Future<Bytes> build(Scheduler& scheduler, Sale sale, std::string shopName);
  // The same on the calling thread; throws the same errors.
  static Bytes render(const Sale& sale, const std::string& shopName);

  // "cancelled-bill-" + the receipt number + ".pdf".
  static std::string fileName(const Sale& sale);
};

}  // namespace tamberlo
