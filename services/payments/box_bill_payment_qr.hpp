#pragma once

#include <string>
#include <string_view>

#include "services/payments/merchant_qr.hpp"

namespace tamberlo {

// What every bill-payment QR (tag 30) shares: reading its template, the
// checks of biller id and references, and building a new static one.
class BoxBillPaymentQr {
 public:
  static constexpr const char* kBillPaymentAid = "A000000677010112";

  // The tag-30 sub-fields of a bill-payment QR, else empty. Never fails.
  static MerchantQrSubFields read(std::string_view text);
  // The trimmed id; FormatError unless it is 15 digits.
  static std::string biller(std::string_view text);
  // The trimmed reference, 1 to 20 ASCII letters or digits (empty allowed
  // when optional); FormatError with the label in front otherwise.
  static std::string reference(std::string_view text, std::string_view label, bool optional = false);
  // The trimmed reference 3, 1 to 25 ASCII letters or digits, or empty.
  static std::string reference3(std::string_view text);
  // A static QR with reference 2 and field 62 (reference 3) only when not
  // empty. The arguments are expected checked.
  static std::string build(std::string_view billerId, std::string_view reference1, std::string_view reference2,
                           std::string_view reference3);
};

}  // namespace tamberlo
