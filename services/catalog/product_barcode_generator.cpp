/*
 * Draws random candidates until the caller's check finds one free, so a code is unique only as far
 * as that check looks.
 */
#include "services/catalog/product_barcode_generator.hpp"

#include "core/shell_errors.hpp"
#include "platform/crypto/secure_random.hpp"

namespace tamberlo {

namespace {
constexpr size_t kRandomDigits = 10;
}

// Expects digits only. For "201234567890" the weighted sum is 87, so the digit is 3; the outer
// remainder turns 10 into 0 when the sum ends in 0.
char ProductBarcodeGenerator::checkDigit(std::string_view twelveDigits) {
  int sum = 0;
  for (size_t i = 0; i < twelveDigits.size(); ++i) sum += (twelveDigits[i] - '0') * (i % 2 == 0 ? 1 : 3);
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::string ProductBarcodeGenerator::generate(const IsTaken& isTaken) {
  for (int attempt = 0; attempt < kMaxTries; ++attempt) {
    std::string code = "20" + secureRandomDigits(kRandomDigits);
    code.push_back(checkDigit(code));
    if (!isTaken(code)) return code;
  }
  throw StateError(kExhaustedMessage);
}

}  // namespace tamberlo
