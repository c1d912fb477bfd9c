#include "core/cloud/safe_cloud_diagnostic.hpp"

#include <regex>
#include <vector>

namespace tamberlo {

namespace {

constexpr size_t kMaxCharacters = 500;

struct Mask {
  std::regex pattern;
  const char* replacement;
};

const std::vector<Mask>& masks() {
  static const std::vector<Mask> all = {
      {std::regex(R"(https?://[^\s\])]*)"), "[URL]"},
      {std::regex(R"(bearer\s+\S+)", std::regex::icase), "[TOKEN]"},
      // "eyJ" is the Base64url of the '{"' that opens every JWT header.
      {std::regex(R"(eyJ[A-Za-z0-9_-]*\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+)"), "[TOKEN]"},
      {std::regex(R"(AIza[A-Za-z0-9_-]+)"), "[API KEY]"},
      {std::regex(R"([a-fA-F0-9]{8}-[a-fA-F0-9]{4}-[a-fA-F0-9]{4}-[a-fA-F0-9]{4}-[a-fA-F0-9]{12})"), "[ID]"},
  };
  return all;
}

// The first `limit` UTF-8 characters, or the whole text when it is shorter.
std::string cutToCharacters(const std::string& text, size_t limit) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (startsCharacter && characters++ == limit) return text.substr(0, i) + "…";
  }
  return text;
}

}  // namespace

std::string safeCloudDiagnostic(std::string_view text) {
  std::string out(text);
  for (const Mask& mask : masks()) out = std::regex_replace(out, mask.pattern, mask.replacement);
  return cutToCharacters(out, kMaxCharacters);
}

}  // namespace tamberlo
