#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/sale/sale.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "platform/async/future.hpp"

namespace tamberlo {

// Selects the badge of a tax invoice copy and nothing else.
enum class TaxInvoiceCopy { original, copy };

// The badge text: "ต้นฉบับ" or "สำเนา".
const char* badgeText(TaxInvoiceCopy copy);

// A full-form Thai tax invoice of one sale as an A4 PDF: the original, then
// the copy. A sale that fits gives one page a copy; a longer one flows over
// further pages, the header row on each, the table header repeated, and the
// note, totals, signatures and footer at the foot of the copy's last page.
class TaxInvoicePdf {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // Built on a worker from copies of the arguments; the bytes come back on
  // the loop. Fails with the fonts' or the writer's error. The buyer texts
  // are trimmed; a blank name is "ลูกค้าทั่วไป". The shop's stored logo wins
  // over the fallback, even an empty one.
  static Future<Bytes> build(Scheduler& scheduler, std::string buyerAddress, std::string buyerName,
                             std::string buyerTaxId, std::optional<Bytes> fallbackLogo, Sale sale,
                             ShopSettings settings);
  // The same on the calling thread.
  static Bytes render(const std::string& buyerAddress, const std::string& buyerName, const std::string& buyerTaxId,
                      const std::optional<Bytes>& fallbackLogo, const Sale& sale, const ShopSettings& settings);

  // "tax-invoice-" + the receipt number + ".pdf".
  static std::string fileName(const Sale& sale);
};

}  // namespace tamberlo
