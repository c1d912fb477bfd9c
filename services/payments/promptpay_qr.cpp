/*
 * Turns a typed receiver id and an amount into the PromptPay payload text, and renders QR texts as
 * PNG. The id is classified by digit count and prefix, the fields are joined with tlv, and the CRC
 * is computed last over all that stands before it. MerchantQr uses the same tlv, amount check and
 * CRC, so a change to them also alters how merchant QRs are read and written.
 */
#include "services/payments/promptpay_qr.hpp"

#include <cmath>
#include <cstdio>

#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/codec/utf8.hpp"
#include "platform/time/format_error.hpp"
#include "services/media/qr_png.hpp"

namespace tamberlo {
namespace {

constexpr const char* kBadTargetMessage = "กรอกเบอร์พร้อมเพย์ 10 หลัก หรือเลขประจำตัวประชาชน/ภาษี 13 หลัก";
constexpr const char* kPromptPayAid = "A000000677010111";
constexpr double kMaxAmount = 9'999'999'999.99;

bool isMobilePrefixDigit(char c) { return c == '6' || c == '8' || c == '9'; }

// An optional "+" and then at least one of digits, blanks, "(", ")", "-".
bool looksLikeReceiverId(std::string_view text) {
  // One leading plus is dropped. A text such as () passes this test but has no digits, so
  // normalizeTarget still refuses it.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text) {
    const bool allowed = (c >= '0' && c <= '9') || c == ' ' || c == '(' || c == ')' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

}  // namespace

std::optional<PromptPayTarget> PromptPayQr::normalizeTarget(std::string_view text) {
  const std::string trimmed = trimWhitespace(text);
  if (!looksLikeReceiverId(trimmed)) return std::nullopt;
  const std::string digits = keepAsciiDigits(trimmed);
  const auto startsMobile = [&](std::string_view prefix) {
    return digits.starts_with(prefix) && digits.size() > prefix.size() && isMobilePrefixDigit(digits[prefix.size()]);
  };
  // The leading 0 gives way to 0066: 0812345678 becomes 0066812345678, the same value that
  // 66812345678 gets on the next line.
  if (digits.size() == 10 && startsMobile("0")) return PromptPayTarget{"01", "0066" + digits.substr(1)};
  if (digits.size() == 11 && startsMobile("66")) return PromptPayTarget{"01", "00" + digits};
  // Tested before the general 13-digit case, which would otherwise put 0066812345678 under tag 02.
  if (digits.size() == 13 && startsMobile("0066")) return PromptPayTarget{"01", digits};
  if (digits.size() == 13) return PromptPayTarget{"02", digits};
  if (digits.size() == 15) return PromptPayTarget{"03", digits};
  return std::nullopt;
}

bool PromptPayQr::isValidId(std::string_view text) { return normalizeTarget(text).has_value(); }

std::string PromptPayQr::tlv(std::string_view tag, std::string_view value) {
  char length[8];
  // The value must stay within 99 characters for the length to keep its two digits.
  std::snprintf(length, sizeof length, "%02zu", decodeUtf8(value).size());
  return std::string(tag) + length + std::string(value);
}

std::string PromptPayQr::formatAmount(double amount) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", amount);
  return text;
}

void PromptPayQr::requirePayableAmount(double amount) {
  // NaN fails both comparisons, so isfinite is what stops it. The largest amount prints as
  // 9999999999.99, 13 characters.
  if (!std::isfinite(amount) || amount <= 0 || amount > kMaxAmount) throw FormatError("ยอดชำระไม่ถูกต้อง");
}

std::uint16_t PromptPayQr::crc16(std::u32string_view text) {
  std::uint16_t crc = 0xFFFF;
  for (char32_t c : text) {
    // The low byte enters at the top of the register; the loop then shifts out 8 bits and applies
    // 0x1021 whenever the top bit was set. The text 123456789 gives 29B1, and an empty text leaves
    // FFFF.
    crc ^= static_cast<std::uint16_t>((c & 0xFF) << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021) : static_cast<std::uint16_t>(crc << 1);
    }
  }
  return crc;
}

std::uint16_t PromptPayQr::crc16(std::string_view utf8Text) { return crc16(decodeUtf8(utf8Text)); }

std::string PromptPayQr::crcText(std::uint16_t crc) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", crc);
  return text;
}

std::string PromptPayQr::buildPayload(std::string_view target, double amount) {
  const auto receiver = normalizeTarget(target);
  if (!receiver) throw FormatError(kBadTargetMessage);
  requirePayableAmount(amount);
  // For a mobile number this is 20 characters for the application id field plus 17 for the
  // receiver, so tag 29 gets length 37.
  const std::string account = tlv("00", kPromptPayAid) + tlv(receiver->tag, receiver->value);
  std::string payload = tlv("00", "01") + tlv("01", "12") + tlv("29", account) + tlv("53", "764") +
                        tlv("54", formatAmount(amount)) + tlv("58", "TH") + "6304";
  return payload + crcText(crc16(std::string_view(payload)));
}

std::vector<std::uint8_t> PromptPayQr::toPng(std::string_view text, int size) {
  if (size < qr_png::kMinSize) throw InvalidArgumentError("QR size must be at least 32 pixels");
  const std::string trimmed = trimWhitespace(text);
  // Blank text is drawn as a single space, so the renderer is not handed an empty string.
  return qr_png::render(trimmed.empty() ? " " : trimmed, size);
}

}  // namespace tamberlo
