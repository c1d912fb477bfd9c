/*
 * Splits a location into a path and a map of query values. The fragment is cut first, the path
 * ends at the first "?", and the rest is read pair by pair. Only query keys and values are
 * decoded; the path stays as written.
 */
#include "core/router/location.hpp"

namespace tamberlo {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "+" is a blank and "%XY" a byte; a broken escape stays as written.
std::string decodeQueryPart(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, the letter "A"; the index then skips both digits.
      out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

Location Location::parse(std::string_view text) {
  text = text.substr(0, text.find('#'));
  Location location;
  const size_t mark = text.find('?');
  location.path = std::string(text.substr(0, mark));
  if (mark == std::string_view::npos) return location;
  std::string_view rest = text.substr(mark + 1);
  while (!rest.empty()) {
    const size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    // "=x" has no key and is dropped, while "x" alone is kept with an empty value.
    if (eq == 0) continue;
    // Decoding comes after the split, so an encoded "%26" or "%3D" stays inside its value.
    const std::string value = eq == std::string_view::npos ? std::string() : decodeQueryPart(pair.substr(eq + 1));
    // A key given twice keeps its last value.
    location.query[decodeQueryPart(pair.substr(0, eq))] = value;
  }
  return location;
}

std::string Location::queryValue(const std::string& key, std::string fallback) const {
  auto it = query.find(key);
  return it == query.end() ? std::move(fallback) : it->second;
}

}  // namespace tamberlo
