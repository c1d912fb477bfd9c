#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tamberlo {

// New in-shop EAN-13 barcodes: "20" (the GS1 prefix for numbers used inside
// a shop), ten secure-random digits and the check digit.
class ProductBarcodeGenerator {
 public:
  static constexpr int kMaxTries = 100;
  static constexpr const char* kExhaustedMessage = "สร้างเลขที่ไม่ซ้ำไม่ได้ กรุณาลองใหม่";

  using IsTaken = std::function<bool(const std::string& code)>;

  // A code for which isTaken says false; StateError after kMaxTries taken codes.
  static std::string generate(const IsTaken& isTaken);

  // The EAN-13 check digit of twelve digits (weights 1, 3, 1, 3 … from the left).
  static char checkDigit(std::string_view twelveDigits);
};

}  // namespace tamberlo
