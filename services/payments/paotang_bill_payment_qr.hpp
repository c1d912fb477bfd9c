#pragma once

#include <string>
#include <string_view>

namespace tamberlo {

// The Paotang wallet's bill-payment QR: the shop code as reference 1, the
// wallet transaction reference as reference 2, a terminal label as
// reference 3.
class PaotangBillPaymentQr {
 public:
  // FormatError for a bad biller id, code or reference.
  static std::string build(std::string_view billerId, std::string_view shopCode, std::string_view walletReference,
                           std::string_view reference3);
  // The first sub-field 07 of tag 62, else empty. Never fails.
  static std::string readReference3(std::string_view text);
};

}  // namespace tamberlo
