#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/codec/bytes.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// Six-digit time-based one-time codes (RFC 6238 over HOTP, RFC 4226, with
// HMAC-SHA1, 30-second steps) and their Base32 secrets (RFC 4648, upper
// case, no padding).
class Totp {
 public:
  static constexpr std::string_view kIssuer = "TAMBERLO";
  static constexpr int64_t kStepSeconds = 30;

  // 20 secure-random bytes as 32 Base32 characters.
  static std::string generateSecret();
  static std::string base32Encode(ByteView bytes);
  // Accepts lower case, white space, "=" and "-". Throws FormatError
  // "empty TOTP secret" or "invalid Base32 char: X".
  static Bytes base32Decode(std::string_view text);

  // The zero-padded six-digit code of the key at the counter.
  static std::string hotp(ByteView key, uint64_t counter);
  // True when the typed code (non-digits dropped, exactly six digits) is the
  // code of the step before, of or after `now`. Throws FormatError for a bad
  // secret once the code has six digits.
  static bool verify(std::string_view secret, std::string_view code, const DateTime& now);

  // "otpauth://totp/TAMBERLO%3A<label>?secret=…&issuer=…&algorithm=SHA1&digits=6&period=30".
  static std::string otpauthUri(std::string_view label, std::string_view secret);
  // Upper case, blanks removed, in groups of four separated by one space.
  static std::string formatSecret(std::string_view secret);
};

}  // namespace tamberlo
