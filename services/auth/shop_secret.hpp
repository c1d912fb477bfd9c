#pragma once

#include <string>
#include <string_view>

namespace tamberlo {

// The stored form of a shop password or staff PIN: "sha256:" and the
// lower-case hex SHA-256 of the salt prefix followed by the secret. Other
// devices and the cloud read this form, so it never changes.
std::string hashShopSecret(std::string_view secret);

// Whether the typed secret matches a stored form: the current form above or
// the legacy one of older records (URL-safe Base64 of the old salt and the
// secret). An empty stored form never matches.
bool verifyShopSecret(std::string_view secret, std::string_view stored);

}  // namespace tamberlo
