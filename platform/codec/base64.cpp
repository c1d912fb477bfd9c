/*
 * Turns bytes into Base64 text and back with one shared encoder and one shared decoder; the
 * standard and URL-safe forms differ only in the alphabet passed in. Encoding packs three bytes
 * into four 6-bit indexes. Decoding looks each character up in a reverse table, built on first use
 * and then kept, and collects bits until a byte is full.
 */
#include "platform/codec/base64.hpp"

#include <array>

namespace tamberlo {
namespace {

constexpr std::string_view kStandard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string encode(ByteView bytes, std::string_view alphabet, bool padded) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters, the padded length.
  out.reserve((bytes.size() + 2) / 3 * 4);
  const uint8_t* p = bytes.data();
  size_t n = bytes.size();
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    uint32_t v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
    out += alphabet[v >> 18];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += alphabet[v & 63];
  }
  size_t rest = n - i;
  if (rest == 0) return out;
  // One or two bytes are left, and zero bits fill the last index: one byte gives two characters,
  // two bytes give three.
  uint32_t v = p[i] << 16;
  if (rest == 2) v |= p[i + 1] << 8;
  out += alphabet[v >> 18];
  out += alphabet[(v >> 12) & 63];
  if (rest == 2) out += alphabet[(v >> 6) & 63];
  if (padded) out.append(3 - rest, '=');
  return out;
}

std::array<int8_t, 256> reverseOf(std::string_view alphabet) {
  std::array<int8_t, 256> table;
  // -1 marks every byte outside the alphabet, which is how the decoder spots a foreign character.
  table.fill(-1);
  for (size_t i = 0; i < alphabet.size(); ++i) {
    table[static_cast<uint8_t>(alphabet[i])] = static_cast<int8_t>(i);
  }
  return table;
}

std::optional<Bytes> decode(std::string_view text, const std::array<int8_t, 256>& table) {
  // Padding, if any, only completes the last group of four.
  size_t padding = 0;
  while (padding < text.size() && padding < 2 && text[text.size() - 1 - padding] == '=') ++padding;
  if (padding > 0 && text.size() % 4 != 0) return std::nullopt;
  std::string_view body = text.substr(0, text.size() - padding);
  // A single leftover character carries 6 bits, too few for a byte.
  if (body.size() % 4 == 1) return std::nullopt;

  Bytes out;
  out.reserve(body.size() * 3 / 4);
  uint32_t buffer = 0;
  int bits = 0;
  for (char c : body) {
    int8_t v = table[static_cast<uint8_t>(c)];
    if (v < 0) return std::nullopt;
    buffer = (buffer << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(buffer >> bits));
      // Keeps only the bits not yet written out: after two characters 12 are held, 8 leave as a
      // byte and 4 stay.
      buffer &= (1u << bits) - 1;
    }
  }
  return out;
}

}  // namespace

std::string base64Encode(ByteView bytes, bool padded) { return encode(bytes, kStandard, padded); }

std::optional<Bytes> base64Decode(std::string_view text) {
  static const auto table = reverseOf(kStandard);
  return decode(text, table);
}

std::string base64UrlEncode(ByteView bytes, bool padded) { return encode(bytes, kUrl, padded); }

std::optional<Bytes> base64UrlDecode(std::string_view text) {
  static const auto table = reverseOf(kUrl);
  return decode(text, table);
}

}  // namespace tamberlo
