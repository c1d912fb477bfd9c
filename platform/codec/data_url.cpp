/*
 * Reads and writes data URLs. Parsing splits the text at its first comma: the header before it
 * yields the media type and the Base64 flag, and the data after it is percent-decoded and then, if
 * flagged, Base64-decoded. Each failed check ends in a FormatError with the same message.
 */
#include "platform/codec/data_url.hpp"

#include <cctype>
#include <optional>

#include "platform/codec/base64.hpp"
#include "platform/time/format_error.hpp"

namespace tamberlo {
namespace {

constexpr const char* kMalformed = "ข้อมูลรูปไม่อยู่ในรูปแบบ data URL ที่อ่านได้";

std::string lowered(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char matters, since std::tolower is undefined for negative values other
  // than EOF.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<Bytes> percentDecoded(std::string_view text) {
  Bytes out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(static_cast<uint8_t>(text[i]));
      continue;
    }
    // Two digits must follow the sign: for "%4" i + 2 is 2, not below the size of 2, so the text
    // is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // "%2F" gives 2 * 16 + 15 = 47, the byte of "/".
    out.push_back(static_cast<uint8_t>(high * 16 + low));
    i += 2;
  }
  return out;
}

bool isToken(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) continue;
    if (std::string_view("!#$&^_.+-").find(c) == std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

DataUrl parseDataUrl(std::string_view text) {
  if (text.size() < 5 || lowered(text.substr(0, 5)) != "data:") throw FormatError(kMalformed);
  const size_t comma = text.find(',', 5);
  if (comma == std::string_view::npos) throw FormatError(kMalformed);
  std::string_view header = text.substr(5, comma - 5);
  const std::string_view data = text.substr(comma + 1);

  bool base64 = false;
  // Only a ";base64" at the very end of the header counts, in either case. It is cut off so that
  // it cannot be taken for part of the type.
  if (header.size() >= 7 && lowered(header.substr(header.size() - 7)) == ";base64") {
    base64 = true;
    header.remove_suffix(7);
  }
  // Without parameters find answers npos, and substr then takes the whole header.
  const std::string_view type = header.substr(0, header.find(';'));
  DataUrl out;
  if (type.empty()) {
    out.mediaType = "text/plain";
  } else {
    const size_t slash = type.find('/');
    if (slash == std::string_view::npos || !isToken(type.substr(0, slash)) || !isToken(type.substr(slash + 1))) {
      throw FormatError(kMalformed);
    }
    out.mediaType = lowered(type);
  }

  std::optional<Bytes> content = percentDecoded(data);
  // The percent-decoding has to come first, because Base64 characters may arrive escaped, such as
  // "%3D" for "=".
  if (content && base64) content = base64Decode(textOf(*content));
  if (!content) throw FormatError(kMalformed);
  out.content = std::move(*content);
  return out;
}

std::string base64DataUrl(std::string_view mediaType, ByteView content) {
  return "data:" + std::string(mediaType) + ";base64," + base64Encode(content);
}

}  // namespace tamberlo
