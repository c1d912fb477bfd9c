/*
 * Holds the checks that the record parsers and the service share, so that server replies and
 * stored receipts are judged alike. Values are examined as they come, type before content, and a
 * breach ends in `require`, which throws the given code; only the yes-or-no helpers leave the
 * verdict to their caller. Shop lists have one canonical form, sorted and unique, and its compact
 * JSON text serves both for comparing lists and as input of the scope digest.
 */
#include "services/auth/account_deletion_rules.hpp"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "core/demo_shop.hpp"
#include "core/shop_code.hpp"
#include "core/storage/account_deletion_exception.hpp"
#include "platform/crypto/digest.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo::account_deletion {

namespace {

constexpr const char* kBadManifest = "invalid_server_manifest";
constexpr int64_t kMaxRetentionDays = 3650;

// Counts the bytes that do not continue a UTF-8 character (10xxxxxx). The Thai letter ก takes
// three bytes, E0 B8 81, and counts as 1.
size_t codePoints(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

const CloudValue* field(const CloudMap& map, std::string_view key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

// Takes the first usable term: expiry date, then days, then permanent suppression. An unusable one
// is passed over, so retentionDays 0 with permanentMinimalSuppression true gives the suppression
// line. An entry with none of them is a breach. The family must be a text but is not shown.
std::string retentionLine(const CloudMap& entry) {
  const CloudValue* family = field(entry, "family");
  const CloudValue* reason = field(entry, "reason");
  require(family && family->type() == CloudValue::Type::String, kBadManifest);
  // textWithin also proves that the value is a text, so it must stand before asString.
  require(reason && textWithin(*reason, kMaxEntryText) && !reason->asString().empty(), kBadManifest);
  const std::string& text = reason->asString();
  if (const CloudValue* expires = field(entry, "expiresAtMs");
      expires && expires->type() == CloudValue::Type::Integer) {
    const DateTime at = DateTime::fromMillisecondsSinceEpoch(expires->asInt()).toLocal();
    return text + " · เก็บถึง " + std::to_string(at.day()) + "/" + std::to_string(at.month()) + "/" +
           std::to_string(at.year());
  }
  if (const CloudValue* days = field(entry, "retentionDays");
      days && days->type() == CloudValue::Type::Integer && days->asInt() >= 1 && days->asInt() <= kMaxRetentionDays) {
    return text + " · เก็บ " + std::to_string(days->asInt()) + " วันหลังดำเนินการ";
  }
  if (const CloudValue* suppression = field(entry, "permanentMinimalSuppression");
      suppression && *suppression == CloudValue(true)) {
    return text + " · เก็บเฉพาะเครื่องหมายป้องกันข้อมูลกลับมาโดยไม่มีกำหนด";
  }
  throw AccountDeletionException(kBadManifest);
}

}  // namespace

void require(bool ok, const char* code) {
  if (!ok) throw AccountDeletionException(code);
}

// Upper-case digits are refused, so equal values are also equal as text.
bool isHex64(std::string_view value) {
  return value.size() == 64 && std::all_of(value.begin(), value.end(),
                                           [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string newHex64(const std::function<Bytes(size_t)>& random) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const Bytes bytes = random(32);
  std::string hex;
  // Each byte gives two digits, high half first: 0xAF becomes "af". 32 bytes make the 64 digits;
  // 31 would make 62 and fail the check below.
  for (uint8_t byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  require(isHex64(hex), "invalid_operation");
  return hex;
}

std::vector<std::string> storeList(const CloudValue& value) {
  require(value.type() == CloudValue::Type::Array && value.asArray().size() <= kMaxStoreIds, kBadManifest);
  std::vector<std::string> ids;
  for (const CloudValue& id : value.asArray()) {
    require(id.type() == CloudValue::Type::String, kBadManifest);
    const std::string& code = id.asString();
    require(isShopCode(code) && !DemoShop::isDemo(code), kBadManifest);
    ids.push_back(code);
  }
  // The set sorts and drops duplicates, so the texts differ when the input was not in that form:
  // B, A against A, B, or A, A against A.
  const std::set<std::string> sorted(ids.begin(), ids.end());
  require(storeListText(ids) == storeListText({sorted.begin(), sorted.end()}), kBadManifest);
  return ids;
}

// Quoted JSON keeps the borders between ids clear. The digest is taken over this text, so a change
// of format would break the comparison with the server's storeScopeDigest.
std::string storeListText(const std::vector<std::string>& storeIds) { return nlohmann::json(storeIds).dump(); }

std::vector<std::string> retentionLines(const CloudValue& value) {
  require(value.type() == CloudValue::Type::Array && value.asArray().size() <= kMaxListEntries, kBadManifest);
  std::vector<std::string> lines;
  for (const CloudValue& entry : value.asArray()) {
    require(entry.type() == CloudValue::Type::Map, kBadManifest);
    lines.push_back(retentionLine(entry.asMap()));
  }
  return lines;
}

// Depends on the order of the ids, so pass a list in the form storeList accepts.
std::string accountDeletionStoreScopeDigest(const std::vector<std::string>& storeIds) {
  return sha256Hex(storeListText(storeIds));
}

bool textWithin(const CloudValue& value, size_t maxLength) {
  return value.type() == CloudValue::Type::String && codePoints(value.asString()) <= maxLength;
}

// An empty list passes. The type is tested first because asArray needs an array.
bool shortTextList(const CloudValue& value) {
  if (value.type() != CloudValue::Type::Array || value.asArray().size() > kMaxListEntries) return false;
  const CloudArray& entries = value.asArray();
  return std::all_of(entries.begin(), entries.end(), [](const CloudValue& v) { return textWithin(v, kMaxEntryText); });
}

}  // namespace tamberlo::account_deletion
