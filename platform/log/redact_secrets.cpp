#include "platform/log/redact_secrets.hpp"

#include <cctype>
#include <regex>

namespace tamberlo {
namespace {

constexpr const char* kMask = "***";

// Cuts at a UTF-8 character boundary so that the result stays valid text.
std::string_view cutToLimit(std::string_view text) {
  if (text.size() <= kMaxLogLineBytes) return text;
  std::size_t end = kMaxLogLineBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// name [quote] (: or =) value, where value is quoted text, an optional
// Bearer/Basic scheme with its credential, or one unquoted word.
const std::regex& namedSecret() {
  static const std::regex re(
      R"(((?:password|passwd|passcode|pwd|secret|token|apikey|api_key|key|pin|otp|authorization|credential|cookie)s?["']?\s*[:=]\s*))"
      R"((?:"[^"]*"|'[^']*'|(?:(?:Bearer|Basic)\s+)?[^\s"'&,;}\]]+))",
      std::regex::ECMAScript | std::regex::icase);
  return re;
}

// Only "Bearer" on its own: "Basic" is an ordinary word too, and a Basic
// credential is caught after its "Authorization" header name above.
const std::regex& bearerCredential() {
  static const std::regex re(R"(\bBearer\s+[A-Za-z0-9._~+/=-]+)", std::regex::ECMAScript);
  return re;
}

const std::regex& jwtLike() {
  static const std::regex re(R"(eyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]*)");
  return re;
}

bool isBase64Char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '_' || c == '-';
}

// A run worth masking: mixed-case base64 of 32+ characters (keys, tokens,
// signatures) or hex of SHA-1 length or more (digests, raw keys). UUIDs,
// document ids and words stay readable.
bool looksLikeKey(std::string_view run) {
  bool digit = false, lower = false, upper = false, allHex = true;
  for (char c : run) {
    digit = digit || (c >= '0' && c <= '9');
    lower = lower || (c >= 'a' && c <= 'z');
    upper = upper || (c >= 'A' && c <= 'Z');
    allHex = allHex && std::isxdigit(static_cast<unsigned char>(c)) != 0;
  }
  return (run.size() >= 32 && digit && lower && upper) || (run.size() >= 40 && allHex);
}

// Scans runs by hand: a regex over long runs is quadratic.
std::string maskLongRuns(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  size_t i = 0;
  while (i < line.size()) {
    if (!isBase64Char(line[i])) {
      out += line[i++];
      continue;
    }
    size_t end = i;
    while (end < line.size() && isBase64Char(line[end])) ++end;
    std::string_view run = line.substr(i, end - i);
    if (looksLikeKey(run)) {
      out += kMask;
      while (end < line.size() && line[end] == '=') ++end;
    } else {
      out += run;
    }
    i = end;
  }
  return out;
}

}  // namespace

std::string redactSecrets(std::string_view text) {
  std::string line(cutToLimit(text));
  line = std::regex_replace(line, namedSecret(), std::string("$1") + kMask);
  line = std::regex_replace(line, bearerCredential(), std::string("Bearer ") + kMask);
  line = std::regex_replace(line, jwtLike(), kMask);
  return maskLongRuns(line);
}

}  // namespace tamberlo
