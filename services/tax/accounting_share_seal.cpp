/*
 * Encrypts a share's three texts under a password and opens them again. Sealing makes a fresh
 * salt, derives one key from it and the password, and encrypts each text bound to the token and
 * its field name. Opening checks the recorded parameters, derives the same key and accepts the
 * share only if all three texts open. The token must be final before sealing, since it is part of
 * what each text is bound to.
 */
#include "services/tax/accounting_share_seal.hpp"

#include <stdexcept>

#include "domain/models/common/record_text.hpp"
#include "platform/codec/base64.hpp"
#include "platform/crypto/aes_gcm.hpp"
#include "platform/crypto/pbkdf2.hpp"
#include "platform/crypto/secure_random.hpp"

namespace tamberlo {
namespace {

// Binds a sealed text to its share and its field, so that it opens nowhere
// else.
std::string shareTextBinding(const std::string& token, std::string_view field) {
  // Token abc and field salesLinesCsv give "tamberlo-share|abc|salesLinesCsv". Changing this form
  // would make shares that are already sealed impossible to open.
  return "tamberlo-share|" + token + "|" + std::string(field);
}

std::string sealShareText(const Bytes& key, const std::string& token, std::string_view field,
                          const std::string& plain) {
  return base64Encode(aesGcmSeal(key, plain, shareTextBinding(token, field)));
}

std::optional<std::string> openShareText(const Bytes& key, const std::string& token, std::string_view field,
                                         const std::string& sealed) {
  // Text that is not Base64 and text that fails to decrypt both give none, so the caller cannot
  // tell damage from a wrong password.
  auto blob = base64Decode(sealed);
  if (!blob) return std::nullopt;
  auto plain = aesGcmOpen(key, *blob, shareTextBinding(token, field));
  if (!plain) return std::nullopt;
  return textOf(*plain);
}

}  // namespace

std::string AccountingShareSeal::newSalt() { return base64UrlEncode(secureRandomBytes(kSaltBytes)); }

AccountingShareSealing AccountingShareSeal::sealing(uint32_t iterations) {
  return {.kdf = kKdf, .iterations = iterations, .cipher = kCipher};
}

Bytes AccountingShareSeal::deriveKey(std::string_view password, const std::string& salt, uint32_t iterations) {
  auto saltBytes = base64UrlDecode(salt);
  if (!saltBytes) throw std::invalid_argument("share salt is not Base64url");
  // Trimming here covers sealing and opening alike, so spaces around a typed password make no
  // difference.
  return pbkdf2HmacSha256(trimWhitespace(password), *saltBytes, iterations, kAesGcmKeyBytes);
}

void AccountingShareSeal::seal(AccountingShare& share, const AccountingShareTexts& texts, std::string_view password,
                               uint32_t iterations) {
  share.passwordHash.clear();
  share.passwordSalt = newSalt();
  share.sealing = sealing(iterations);
  // Uses the salt set just above; open derives from the same stored salt and iteration count.
  const Bytes key = deriveKey(password, share.passwordSalt, iterations);
  share.salesReceiptsCsv = sealShareText(key, share.token, "salesReceiptsCsv", texts.salesReceiptsCsv);
  share.salesLinesCsv = sealShareText(key, share.token, "salesLinesCsv", texts.salesLinesCsv);
  share.purchaseTaxCsv = sealShareText(key, share.token, "purchaseTaxCsv", texts.purchaseTaxCsv);
}

std::optional<AccountingShareTexts> AccountingShareSeal::open(const AccountingShare& share, std::string_view password) {
  const auto& s = share.sealing;
  // Checked before deriving, as the iteration count comes from the record and sets how long the
  // derivation runs.
  if (!s || s->kdf != kKdf || s->cipher != kCipher || s->iterations == 0 || s->iterations > kMaxIterations ||
      share.passwordSalt.empty()) {
    return std::nullopt;
  }
  Bytes key;
  try {
    key = deriveKey(password, share.passwordSalt, s->iterations);
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
  auto receipts = openShareText(key, share.token, "salesReceiptsCsv", share.salesReceiptsCsv);
  auto lines = openShareText(key, share.token, "salesLinesCsv", share.salesLinesCsv);
  auto purchases = openShareText(key, share.token, "purchaseTaxCsv", share.purchaseTaxCsv);
  if (!receipts || !lines || !purchases) return std::nullopt;
  return AccountingShareTexts{std::move(*receipts), std::move(*lines), std::move(*purchases)};
}

}  // namespace tamberlo
