/*
 * Turns a shop's contribution into the texts sent to the central catalogue, or into nothing when
 * it may not be sent. The texts are checked, trimmed and cut first, then written as JSON in a
 * fixed field order, and that JSON is hashed. Two contributions that come out as the same texts
 * therefore share one id. Lengths are counted in UTF-16 units although the texts are UTF-8.
 */
#include "services/catalog/central/central_submission.hpp"

#include <cstdio>

#include "core/demo_shop.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/crypto/digest.hpp"

namespace tamberlo {
namespace {

constexpr size_t kSubmissionNameUnits = 200;
constexpr size_t kSubmissionCategoryUnits = 100;
constexpr size_t kSubmissionUnitUnits = 40;
constexpr size_t kSubmissionShopIdUnits = 40;
constexpr size_t kSubmissionShopNameUnits = 200;
constexpr size_t kMaxDataImageChars = 400000;
constexpr size_t kMaxHttpsChars = 2048;

// The length in bytes of the UTF-8 sequence that starts with `lead`.
size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // Tested from the longest sequence down, since a lead of 0xF0 also passes the tests for three
  // and two bytes.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;  // a stray continuation byte counts alone
}

bool submittableBarcode(const std::string& code) {
  if (code.size() < 3 || code.size() > 64) return false;
  for (unsigned char c : code) {
    if (!std::isalnum(c) && c != '.' && c != '_' && c != '-') return false;
  }
  return true;
}

bool isBase64Char(unsigned char c) { return std::isalnum(c) || c == '+' || c == '/' || c == '='; }

bool isDataImage(const std::string& url) {
  if (utf16Length(url) > kMaxDataImageChars) return false;
  for (const char* type : {"jpeg", "png", "webp"}) {
    const std::string prefix = std::string("data:image/") + type + ";base64,";
    // A bare prefix without data is passed over too; no other type can match it, so the answer is
    // false.
    if (!url.starts_with(prefix) || url.size() == prefix.size()) continue;
    for (size_t i = prefix.size(); i < url.size(); ++i) {
      if (!isBase64Char(static_cast<unsigned char>(url[i]))) return false;
    }
    return true;
  }
  return false;
}

// An absolute https address with a host.
bool isHttpsAddress(const std::string& url) {
  if (utf16Length(url) > kMaxHttpsChars) return false;
  const std::string scheme = "https://";
  // The scheme matches in any letter case, and something must follow it.
  if (url.size() <= scheme.size() || asciiLowerCase(url.substr(0, scheme.size())) != scheme) return false;
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7F) return false;
  }
  // With no '/', '?' or '#' the search gives npos; the count then runs past the end and substr
  // stops at the end of the text.
  std::string authority = url.substr(scheme.size(), url.find_first_of("/?#", scheme.size()) - scheme.size());
  // User details go up to the last '@': user@host:8443 leaves host:8443, and the cut at ':' below
  // leaves host.
  if (const size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  if (!authority.empty() && authority.front() == '[') return authority.find(']') > 1;
  return !authority.substr(0, authority.find(':')).empty();
}

void appendJsonString(std::string& out, const std::string& text) {
  out += '"';
  // Read as unsigned, the bytes of Thai text (0x80 and above) are not taken for control characters
  // below.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += char(c);
        }
    }
  }
  out += '"';
}

}  // namespace

size_t utf16Length(const std::string& text) {
  size_t units = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t length = sequenceLength(static_cast<unsigned char>(text[i]));
    // Four UTF-8 bytes make a surrogate pair in UTF-16, so an emoji counts two units and a Thai
    // letter of three bytes counts one.
    units += length == 4 ? 2 : 1;
    i += length;
  }
  return units;
}

std::string cutUtf16(const std::string& text, size_t units) {
  size_t used = 0;
  size_t i = 0;
  while (i < text.size()) {
    const size_t length = sequenceLength(static_cast<unsigned char>(text[i]));
    const size_t width = length == 4 ? 2 : 1;
    // Cutting an "a" followed by an emoji to 2 units stops here at 1 + 2 > 2 and keeps just the
    // "a".
    if (used + width > units) break;
    used += width;
    i += length;
  }
  // A broken sequence at the end can claim more bytes than are left and carry `i` past the text.
  return text.substr(0, std::min(i, text.size()));
}

std::optional<CentralSubmission> centralSubmission(const CatalogContribution& c) {
  if (DemoShop::isDemo(c.shopId)) return std::nullopt;
  const std::string barcode = trimWhitespace(c.barcode);
  const std::string name = trimWhitespace(c.name);
  if (!submittableBarcode(barcode) || name.empty()) return std::nullopt;
  const std::string image = c.imageUrl.value_or("");
  // The photo is tested untrimmed, so a space before or after it makes both tests fail and the
  // photo is sent empty.
  const bool keepImage = isDataImage(image) || isHttpsAddress(image);
  return CentralSubmission{.barcode = barcode,
                           .name = cutUtf16(name, kSubmissionNameUnits),
                           .category = cutUtf16(trimWhitespace(c.category), kSubmissionCategoryUnits),
                           .unit = cutUtf16(trimWhitespace(c.unit), kSubmissionUnitUnits),
                           .imageUrl = keepImage ? image : std::string(),
                           .shopId = cutUtf16(trimWhitespace(c.shopId), kSubmissionShopIdUnits),
                           .shopName = cutUtf16(trimWhitespace(c.shopName), kSubmissionShopNameUnits),
                           .source = c.source == "bulk_upload" ? "bulk_upload" : "shop_edit"};
}

std::string centralSubmissionText(const CentralSubmission& s) {
  // The order and the keys are part of the hashed text: a change here gives the same submission
  // another id.
  const std::pair<const char*, const std::string*> fields[] = {
      {"barcode", &s.barcode},   {"name", &s.name},     {"category", &s.category}, {"unit", &s.unit},
      {"imageUrl", &s.imageUrl}, {"shopId", &s.shopId}, {"shopName", &s.shopName}, {"source", &s.source}};
  std::string out = "{";
  for (const auto& [key, value] : fields) {
    if (out.size() > 1) out += ',';
    appendJsonString(out, key);
    out += ':';
    appendJsonString(out, *value);
  }
  out += '}';
  return out;
}

std::string centralSubmissionId(const CentralSubmission& submission) {
  return sha256Hex(centralSubmissionText(submission));
}

}  // namespace tamberlo
