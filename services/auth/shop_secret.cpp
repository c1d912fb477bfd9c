/*
 * Hashes shop secrets for storage and checks typed ones by computing the stored form again from
 * the typed text and comparing the two.
 */
#include "services/auth/shop_secret.hpp"

#include "platform/codec/base64.hpp"
#include "platform/crypto/digest.hpp"
#include "platform/crypto/hmac.hpp"

namespace tamberlo {
namespace {

constexpr std::string_view kCurrentPrefix = "sha256:";
// The dots are U+00B7.
constexpr std::string_view kCurrentSalt = "lumfane\u00b7q5\u00b7";
constexpr std::string_view kLegacySalt = "lumfane\u00b7q4\u00b7";

std::string salted(std::string_view salt, std::string_view secret) {
  std::string text(salt);
  text += secret;
  return text;
}

}  // namespace

std::string hashShopSecret(std::string_view secret) {
  return std::string(kCurrentPrefix) + sha256Hex(salted(kCurrentSalt, secret));
}

bool verifyShopSecret(std::string_view secret, std::string_view stored) {
  if (stored.empty()) return false;
  // The prefix of the stored text picks the form, so older records still match without being
  // rewritten.
  const std::string expected =
      stored.starts_with(kCurrentPrefix) ? hashShopSecret(secret) : base64UrlEncode(salted(kLegacySalt, secret), true);
  // Texts of different length are rejected before the constant-time comparison.
  return expected.size() == stored.size() && constantTimeEquals(expected, stored);
}

}  // namespace tamberlo
