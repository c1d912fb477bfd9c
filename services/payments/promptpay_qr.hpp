#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamberlo {

// Where a PromptPay payment goes: the sub-tag of the merchant-account
// template ("01" mobile, "02" national or tax id, "03" e-wallet) and the
// normalised receiver id.
struct PromptPayTarget {
  std::string tag;
  std::string value;
  bool operator==(const PromptPayTarget&) const = default;
};

// The Thai PromptPay payment QR: its payload text, the check of a typed
// receiver id, and the system's one QR renderer. Pure functions.
class PromptPayQr {
 public:
  static constexpr int kDefaultPngSize = 512;

  // Throws FormatError for a bad receiver id (checked first) or amount.
  static std::string buildPayload(std::string_view target, double amount);
  // Never fails.
  static bool isValidId(std::string_view text);
  // A square QR picture `size` pixels wide with a white quiet zone; any text
  // gives a picture. Throws InvalidArgumentError for a size below 32.
  static std::vector<std::uint8_t> toPng(std::string_view text, int size = kDefaultPngSize);

  static std::optional<PromptPayTarget> normalizeTarget(std::string_view text);
  // Tag, two-digit length in characters, value.
  static std::string tlv(std::string_view tag, std::string_view value);
  // Two decimals, no grouping: 50 is "50.00".
  static std::string formatAmount(double amount);
  // Throws FormatError "ยอดชำระไม่ถูกต้อง" unless the amount is finite,
  // above 0 and at most 9,999,999,999.99.
  static void requirePayableAmount(double amount);
  // CRC-16/CCITT-FALSE over the low 8 bits of each character's code.
  static std::uint16_t crc16(std::u32string_view text);
  static std::uint16_t crc16(std::string_view utf8Text);
  // Four upper-case hexadecimal digits, zero-padded.
  static std::string crcText(std::uint16_t crc);
};

}  // namespace tamberlo
