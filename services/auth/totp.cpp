/*
 * Makes and checks time-based one-time codes and handles the Base32 secrets behind them. verify
 * turns the time into a step number and compares the typed digits with what hotp computes from the
 * decoded secret. The other functions create a secret, or prepare it for an authenticator app as a
 * URI or for reading as grouped text. Nothing is stored between calls.
 */
#include "services/auth/totp.hpp"

#include <cctype>
#include <cstdio>

#include "platform/crypto/hmac.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/time/format_error.hpp"

namespace tamberlo {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr size_t kSecretBytes = 20;

// The cast matters: passing a negative char to the <cctype> functions is undefined behaviour.
bool isAsciiSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Keeps A–Z a–z 0–9 and - _ . ! ~ * ' ( ); every other byte becomes %XX.
std::string percentEncode(std::string_view text) {
  static constexpr std::string_view kKept = "-_.!~*'()";
  std::string out;
  for (unsigned char c : text) {
    if ((std::isalnum(c) != 0 && c < 0x80) || kKept.find(static_cast<char>(c)) != std::string_view::npos) {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// Keeps the last six decimal digits with their leading zeros: 1000042 gives "000042".
std::string sixDigits(uint32_t value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%06u", value % 1000000u);
  return buf;
}

}  // namespace

std::string Totp::generateSecret() { return base32Encode(secureRandomBytes(kSecretBytes)); }

// Bytes enter the buffer from the right and leave as 5-bit groups from the left. Fewer than five
// bits wait between bytes, so older bits shifted out of the 32-bit buffer have already been
// written. The single byte 0xFF gives 31 ('7'), then its last three bits padded with zeros give 28
// ('4'): "74".
std::string Totp::base32Encode(ByteView bytes) {
  std::string out;
  uint32_t buffer = 0;
  int bits = 0;
  for (uint8_t byte : bytes) {
    buffer = (buffer << 8) | byte;
    bits += 8;
    while (bits >= 5) {
      out.push_back(kAlphabet[(buffer >> (bits - 5)) & 0x1f]);
      bits -= 5;
    }
  }
  if (bits > 0) out.push_back(kAlphabet[(buffer << (5 - bits)) & 0x1f]);
  return out;
}

Bytes Totp::base32Decode(std::string_view text) {
  std::string clean;
  for (char c : text) {
    if (isAsciiSpace(c) || c == '=' || c == '-') continue;
    clean.push_back(upper(c));
  }
  if (clean.empty()) throw FormatError("empty TOTP secret");
  Bytes out;
  uint32_t buffer = 0;
  int bits = 0;
  for (char c : clean) {
    const size_t index = kAlphabet.find(c);
    if (index == std::string_view::npos) throw FormatError(std::string("invalid Base32 char: ") + c);
    buffer = (buffer << 5) | static_cast<uint32_t>(index);
    bits += 5;
    // Bits left over at the end are padding and are dropped: "74" holds ten bits, giving 0xFF and
    // two spare.
    if (bits >= 8) {
      out.push_back(static_cast<uint8_t>((buffer >> (bits - 8)) & 0xff));
      bits -= 8;
    }
  }
  return out;
}

std::string Totp::hotp(ByteView key, uint64_t counter) {
  std::string message(8, '\0');
  // HOTP hashes the counter as eight big-endian bytes, so counter 1 becomes seven zero bytes and
  // then 0x01.
  for (int i = 7; i >= 0; --i) {
    message[static_cast<size_t>(i)] = static_cast<char>(counter & 0xff);
    counter >>= 8;
  }
  const Bytes digest = hmacSha1(key, message);
  // The low four bits of the last byte choose an offset from 0 to 15, so the four bytes read end
  // at index 18 at most, inside SHA-1's 20. Masking with 0x7f keeps the number to 31 bits.
  const size_t offset = digest.back() & 0x0f;
  const uint32_t number = (static_cast<uint32_t>(digest[offset] & 0x7f) << 24) |
                          (static_cast<uint32_t>(digest[offset + 1]) << 16) |
                          (static_cast<uint32_t>(digest[offset + 2]) << 8) | digest[offset + 3];
  return sixDigits(number);
}

bool Totp::verify(std::string_view secret, std::string_view code, const DateTime& now) {
  std::string digits;
  for (char c : code) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  if (digits.size() != 6) return false;
  const Bytes key = base32Decode(secret);
  const int64_t seconds = DateTime::floorDiv(now.microsecondsSinceEpoch(), 1000000);
  const int64_t step = DateTime::floorDiv(seconds, kStepSeconds);
  for (int64_t t : {step - 1, step, step + 1}) {
    // At 59 seconds the step is 1, so the codes of steps 0, 1 and 2 pass. The t >= 0 test keeps a
    // negative step from wrapping to a huge unsigned counter.
    if (t >= 0 && hotp(key, static_cast<uint64_t>(t)) == digits) return true;
  }
  return false;
}

std::string Totp::otpauthUri(std::string_view label, std::string_view secret) {
  std::string cleanSecret;
  for (char c : secret) {
    if (c != ' ') cleanSecret.push_back(upper(c));
  }
  std::string uri = "otpauth://totp/" + percentEncode(std::string(kIssuer) + ":" + std::string(label));
  uri += "?secret=" + percentEncode(cleanSecret);
  uri += "&issuer=" + percentEncode(kIssuer);
  // These literals must agree with hmacSha1, sixDigits and kStepSeconds, or the app would show
  // codes that verify rejects.
  uri += "&algorithm=SHA1&digits=6&period=30";
  return uri;
}

std::string Totp::formatSecret(std::string_view secret) {
  std::string out;
  size_t count = 0;
  for (char c : secret) {
    if (isAsciiSpace(c)) continue;
    // The space goes in before a character, not after a group, so none trails: "abcdefghi" gives
    // "ABCD EFGH I".
    if (count > 0 && count % 4 == 0) out.push_back(' ');
    out.push_back(upper(c));
    ++count;
  }
  return out;
}

}  // namespace tamberlo
