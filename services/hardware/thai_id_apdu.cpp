/*
 * Runs the card's command-and-status dialogue and turns the answers into names.
 * exchangeThaiIdApdu() calls the supplied transmit function until the card reports completion,
 * gathering data over the rounds; tis620() then decodes a field and splitName() cuts it into
 * parts. No state is kept between calls.
 */
#include "services/hardware/thai_id_apdu.hpp"

#include <cstdio>

#include "domain/models/common/record_text.hpp"
#include "platform/codec/utf8.hpp"
#include "services/hardware/thai_id_card_data.hpp"

namespace tamberlo {
namespace {

// Counts every transmit of one exchange, repeats and follow-ups included, so a card that keeps
// answering 61xx or 6Cxx cannot hold the loop for ever.
constexpr int kMostApduExchanges = 12;

std::string apduHexByte(std::uint8_t value) {
  char text[3];
  std::snprintf(text, sizeof text, "%02x", value);
  return text;
}

bool isGetResponseApdu(const Bytes& command) { return command.size() == 5 && command[0] == 0x00 && command[1] == 0xC0; }

// Every run of white space as one blank, trimmed.
std::u32string foldTis620Whitespace(const std::u32string& text) {
  std::u32string out;
  bool blank = false;
  for (char32_t c : text) {
    if (c == U' ' || (c >= U'\t' && c <= U'\r')) {
      // Only noted here and written before the next visible character, so leading and trailing
      // white space never reach the output.
      blank = !out.empty();
      continue;
    }
    if (blank) out += U' ';
    blank = false;
    out += c;
  }
  return out;
}

}  // namespace

Bytes thai_id_apdu::getResponse(std::uint8_t length) { return {0x00, 0xC0, 0x00, 0x00, length}; }

Bytes exchangeThaiIdApdu(const Bytes& command, const std::function<Bytes(const Bytes&)>& transmit, bool readField) {
  Bytes out;
  Bytes current = command;
  for (int exchange = 0; exchange < kMostApduExchanges; ++exchange) {
    const Bytes response = transmit(current);
    if (response.size() < 2) throw ThaiIdCardReadException("เครื่องอ่านตอบข้อมูลไม่ครบ");
    const std::uint8_t sw1 = response[response.size() - 2];
    const std::uint8_t sw2 = response.back();
    if (sw1 == 0x6C) {
      // The last byte of the command is the length asked for: after 6C 0A, a command ending in 0D
      // is sent again ending in 0A.
      current.back() = sw2;
      continue;
    }
    out.insert(out.end(), response.begin(), response.end() - 2);
    if (sw1 == 0x61) {
      // 61 1E means 0x1E more bytes wait, fetched with 00 C0 00 00 1E and appended to out.
      current = thai_id_apdu::getResponse(sw2);
      continue;
    }
    if (sw1 != 0x90 || sw2 != 0x00) {
      char status[8];
      std::snprintf(status, sizeof status, "%x", sw1);
      throw ThaiIdCardReadException("บัตรตอบสถานะ " + std::string(status) + apduHexByte(sw2));
    }
    // For kCitizenId the follow-up is 00 C0 00 00 0D. Excluding Get response itself keeps an empty
    // answer from being asked for again.
    if (readField && out.empty() && !isGetResponseApdu(current)) {
      current = thai_id_apdu::getResponse(command.back());
      continue;
    }
    return out;
  }
  throw ThaiIdCardReadException("บัตรตอบซ้ำเกินกำหนด");
}

std::string tis620(const Bytes& bytes) {
  std::u32string text;
  for (std::uint8_t b : bytes) {
    if (b == 0) {
      text += U' ';
    } else if (b < 0x80) {
      text += static_cast<char32_t>(b);
    } else if ((b >= 0xA1 && b <= 0xDA) || (b >= 0xE0 && b <= 0xFB)) {
      // Thai letters sit at a fixed distance from Unicode: 0xA1 + 0x0D60 = U+0E01. Bytes from 0x80
      // up that match no branch are left out.
      text += static_cast<char32_t>(b + 0x0D60);
    } else if (b == 0xDF) {
      text += U'\u0E3F';
    }
  }
  return encodeUtf8(foldTis620Whitespace(text));
}

ThaiIdName splitName(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('#', start), text.size());
    std::string part = trimWhitespace(text.substr(start, end - start));
    if (!part.empty()) parts.push_back(std::move(part));
    start = end + 1;
  }
  // Empty parts are already gone, so T#F##L gives T, F and L. With four or more, the parts between
  // the second and the last are not returned.
  if (parts.size() >= 3) return {parts[0], parts[1], parts.back()};
  if (parts.size() == 2) return {"", parts[0], parts[1]};
  if (parts.size() == 1) return {"", parts[0], ""};
  return {"", text, ""};
}

}  // namespace tamberlo
