/*
 * Splits a merchant QR text into tag, length and value fields, checks it, and writes it again with
 * a fresh CRC. Parsing runs in a fixed order, structure, then CRC, then the tests for a baht shop
 * QR, so the first failure decides the message. Encoding ends by parsing its own output, which
 * holds both directions to the same rules. Templates inside a field go through the same walker
 * with looser tag rules.
 */
#include "services/payments/merchant_qr.hpp"

#include <algorithm>
#include <set>

#include "platform/codec/utf8.hpp"
#include "platform/time/format_error.hpp"
#include "services/payments/promptpay_qr.hpp"

namespace tamberlo {
namespace {

constexpr const char* kIncomplete = "QR ไม่สมบูรณ์";
constexpr const char* kInvalid = "ข้อมูล QR ไม่ถูกต้อง";
constexpr const char* kBadCrc = "รหัสตรวจสอบ QR ไม่ถูกต้อง";
constexpr const char* kNotShopBahtQr = "รองรับ QR รับชำระเงินบาทของร้านค้าเท่านั้น";
constexpr const char* kTooLong = "ข้อมูล QR ยาวเกินไป";
constexpr size_t kMaxValueLength = 99;

bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Walks tag (2 characters), length (2 digits), value. At the top level a
// tag must be two digits and occur once.
std::vector<MerchantQrField> walk(std::u32string_view text, bool topLevel) {
  std::vector<MerchantQrField> fields;
  std::set<std::u32string_view> seen;
  size_t at = 0;
  while (at < text.size()) {
    // The smallest field is four characters, a tag and length 00. The loop keeps at below the
    // size, so the subtraction cannot wrap.
    if (text.size() - at < 4) throw FormatError(kIncomplete);
    const std::u32string_view tag = text.substr(at, 2);
    const std::u32string_view length = text.substr(at + 2, 2);
    const bool tagOk = !topLevel || (isDigit(tag[0]) && isDigit(tag[1]));
    if (!tagOk || !isDigit(length[0]) || !isDigit(length[1])) throw FormatError(kInvalid);
    // For 5303764 the tag is 53, the length 3 and the value 764, and at moves on by 4 + 3 = 7.
    const size_t valueLength = (length[0] - U'0') * 10 + (length[1] - U'0');
    if (valueLength > text.size() - at - 4) throw FormatError(kInvalid);
    // Templates may repeat a tag: readAll keeps both fields, while read lets the later value win.
    if (topLevel && !seen.insert(tag).second) throw FormatError(kInvalid);
    fields.push_back({encodeUtf8(tag), encodeUtf8(text.substr(at + 4, valueLength))});
    at += 4 + valueLength;
  }
  return fields;
}

std::string upperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

void requireCrc(std::u32string_view text, const std::vector<MerchantQrField>& fields) {
  // Top-level tags are unique and 63 must come last, so nothing can follow the CRC and the last
  // four characters are its value.
  const bool endsWithCrc = !fields.empty() && fields.back().tag == "63" && decodeUtf8(fields.back().value).size() == 4;
  if (!endsWithCrc) throw FormatError(kBadCrc);
  // The CRC covers its own tag and length, 6304, and leaves out the four digits after them.
  const auto expected = PromptPayQr::crcText(PromptPayQr::crc16(text.substr(0, text.size() - 4)));
  // Lower-case CRC digits are accepted, since crcText gives upper case.
  if (upperAscii(fields.back().value) != expected) throw FormatError(kBadCrc);
}

void requireShopBahtQr(const std::vector<MerchantQrField>& fields) {
  const auto valueOf = [&](std::string_view tag) -> std::optional<std::string> {
    auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.tag == tag; });
    return it == fields.end() ? std::nullopt : std::optional(it->value);
  };
  const bool merchantAccount = valueOf("29") || valueOf("30");
  // An absent tag is nullopt, which differs from any string, so a missing field fails like a wrong
  // one.
  if (valueOf("00") != "01" || valueOf("53") != "764" || valueOf("58") != "TH" || !merchantAccount) {
    throw FormatError(kNotShopBahtQr);
  }
}

}  // namespace

MerchantQrSubFields MerchantQrSubFields::read(std::string_view templateValue) {
  MerchantQrSubFields sub;
  for (auto& field : readAll(templateValue)) sub.set(field.tag, std::move(field.value));
  return sub;
}

std::vector<MerchantQrField> MerchantQrSubFields::readAll(std::string_view templateValue) {
  return walk(decodeUtf8(templateValue), false);
}

std::optional<std::string> MerchantQrSubFields::get(std::string_view tag) const {
  for (const auto& field : fields_) {
    if (field.tag == tag) return field.value;
  }
  return std::nullopt;
}

void MerchantQrSubFields::set(std::string_view tag, std::string value) {
  for (auto& field : fields_) {
    if (field.tag == tag) {
      field.value = std::move(value);
      return;
    }
  }
  fields_.push_back({std::string(tag), std::move(value)});
}

void MerchantQrSubFields::remove(std::string_view tag) {
  std::erase_if(fields_, [&](const auto& field) { return field.tag == tag; });
}

std::string MerchantQrSubFields::write() const {
  std::string out;
  for (const auto& field : fields_) out += PromptPayQr::tlv(field.tag, field.value);
  return out;
}

std::vector<MerchantQrField> MerchantQr::parse(std::string_view text) {
  const std::u32string chars = decodeUtf8(text);
  auto fields = walk(chars, true);
  requireCrc(chars, fields);
  requireShopBahtQr(fields);
  return fields;
}

std::string MerchantQr::encode(const MerchantQrFieldMap& fields) {
  std::string text;
  for (const auto& [tag, value] : fields) {
    if (tag == "63") continue;
    // tlv pads the length to two digits but does not cap it: 100 characters would give a
    // three-digit length and shift all that follows.
    if (decodeUtf8(value).size() > kMaxValueLength) throw FormatError(kTooLong);
    text += PromptPayQr::tlv(tag, value);
  }
  // Added after the loop, so the CRC ends the text even when the map holds tags above 63.
  text += "6304";
  text += crc(text);
  // Called for its exceptions; the fields it returns are not needed.
  parse(text);
  return text;
}

std::string MerchantQr::withAmount(std::string_view text, double amount) {
  PromptPayQr::requirePayableAmount(amount);
  MerchantQrFieldMap fields;
  for (auto& field : parse(text)) {
    // parse has already refused repeated tags, so the map loses nothing but the CRC and the
    // original field order.
    if (field.tag != "63") fields[field.tag] = std::move(field.value);
  }
  fields["01"] = "12";
  // An amount already in the QR is overwritten.
  fields["54"] = PromptPayQr::formatAmount(amount);
  return encode(fields);
}

std::string MerchantQr::crc(std::string_view text) { return PromptPayQr::crcText(PromptPayQr::crc16(text)); }

}  // namespace tamberlo
