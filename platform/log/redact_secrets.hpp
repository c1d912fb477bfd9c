#pragma once

#include <string>
#include <string_view>

namespace tamberlo {

// Masks what looks like a secret in a log line: the value after a secret's
// name (password=, "token": …, x-api-key: …, pin=), Bearer/Basic
// credentials, JWT-like tokens and long base64 or hex runs. Lines longer than
// kMaxLogLineBytes are cut first so that one huge payload cannot flood a log.
inline constexpr std::size_t kMaxLogLineBytes = 4096;
std::string redactSecrets(std::string_view text);

}  // namespace tamberlo
