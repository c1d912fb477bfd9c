#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "services/payments/merchant_qr.hpp"

namespace tamberlo {

// The LINE Pay wallet box: a bill-payment QR with LINE Pay's biller id,
// reference 1 "LPM" + 17 digits and reference 2 "LINEPay".
class LinePayBoxQr {
 public:
  static constexpr const char* kBillerId = "013555400922041";

  // Reference 1 of a LINE Pay box QR, else nothing. Never fails.
  static std::optional<std::string> read(std::string_view text);
  // The current QR unchanged when it already says the same; the current QR
  // with only reference 3 replaced when that alone differs; else a new QR.
  // FormatError for a bad biller id or reference.
  static std::string build(std::string_view billerId, std::string_view currentQr, std::string_view reference1,
                           std::string_view reference2, std::string_view reference3);
  static std::optional<std::string> readReference3(std::string_view text);
  // The tag-62 sub-fields, else empty. Never fails.
  static MerchantQrSubFields additional(std::string_view text);
};

}  // namespace tamberlo
