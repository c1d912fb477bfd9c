#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/models/accounting/accounting_share.hpp"
#include "platform/codec/bytes.hpp"

namespace tamberlo {

// The three CSV texts of a share, as the accountant exports them; shared by
// copies, as the page that shows them keeps one.
struct AccountingShareTexts {
  ImmutableText salesReceiptsCsv;
  ImmutableText salesLinesCsv;
  ImmutableText purchaseTaxCsv;

  bool operator==(const AccountingShareTexts&) const = default;
};

// Seals a share's texts under its password: a key from PBKDF2-HMAC-SHA256 of
// the trimmed password and the share's random salt, then each text (empty
// ones too, so every share proves its password) as AES-256-GCM with the
// token and the field's name as associated data, Base64 in the record.
// Deriving is slow on purpose: call it off the loop.
class AccountingShareSeal {
 public:
  static constexpr const char* kKdf = "PBKDF2-HMAC-SHA256";
  static constexpr const char* kCipher = "AES-256-GCM";
  static constexpr uint32_t kIterations = 600000;
  static constexpr size_t kSaltBytes = 16;
  // More is refused when opening: a share file cannot tie up the device.
  static constexpr uint32_t kMaxIterations = 10000000;

  // A new salt: 16 secure-random bytes, Base64url with padding.
  static std::string newSalt();
  static AccountingShareSealing sealing(uint32_t iterations);

  // Sets the salt, the sealing and the sealed texts; passwordHash empty.
  static void seal(AccountingShare& share, const AccountingShareTexts& texts, std::string_view password,
                   uint32_t iterations);
  // The opened texts; none when the share is not sealed in this form or
  // any of its three texts does not open under the password.
  static std::optional<AccountingShareTexts> open(const AccountingShare& share, std::string_view password);

 private:
  static Bytes deriveKey(std::string_view password, const std::string& salt, uint32_t iterations);
};

}  // namespace tamberlo
