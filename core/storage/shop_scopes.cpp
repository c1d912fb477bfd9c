/*
 * Collects the shop codes a preference write touches, first from the key, then from the value if
 * that kind of key holds rows. Plain rows are scanned with simdjson; member deletions, staff
 * pending changes and texts simdjson refuses go through the full parser. Both routes feed one
 * ScopeCodes, which filters and orders the result.
 */
#include "core/storage/shop_scopes.hpp"

#include <algorithm>
#include <optional>

#include <simdjson.h>
#include <nlohmann/json.hpp>

#include "core/pref_keys.hpp"
#include "core/shop_code.hpp"
#include "core/storage/account_deletion_exception.hpp"
#include "core/storage/shop_keys.hpp"

namespace tamberlo {

using nlohmann::ordered_json;

namespace {

// Shop codes in the order found, each once.
class ScopeCodes {
 public:
  void add(std::string_view code) {
    // Text that is no shop code is dropped here, so callers may offer any member name or field
    // without checking it first.
    if (isShopCode(code) && std::find(codes_.begin(), codes_.end(), code) == codes_.end()) {
      codes_.emplace_back(code);
    }
  }
  void add(const std::optional<std::string>& code) {
    if (code) add(std::string_view(*code));
  }
  void addText(const ordered_json& value) {
    if (value.is_string()) add(std::string_view(value.get_ref<const std::string&>()));
  }
  // Moves the list out, so this must be the last call on the collector.
  std::vector<std::string> take() { return std::move(codes_); }

 private:
  std::vector<std::string> codes_;
};

// Codes sit in three places: as member names inside the two by-store objects, as elements of
// "knownStores", and as the member values of "deleted".
void addStaffPendingCodes(ScopeCodes& codes, const ordered_json& pending) {
  for (const char* name : {"dirtyByStore", "deletedByStore"}) {
    auto part = pending.find(name);
    if (part == pending.end() || !part->is_object()) continue;
    for (auto it = part->begin(); it != part->end(); ++it) codes.add(std::string_view(it.key()));
  }
  auto known = pending.find("knownStores");
  if (known != pending.end() && known->is_array()) {
    for (const auto& code : *known) codes.addText(code);
  }
  auto deleted = pending.find("deleted");
  if (deleted != pending.end() && deleted->is_object()) {
    for (const auto& code : *deleted) codes.addText(code);
  }
}

void addParsedOwners(ScopeCodes& codes, const std::string& key, const std::string& value) {
  ordered_json json;
  try {
    json = ordered_json::parse(value);
  } catch (const ordered_json::exception&) {
    throw AccountDeletionException("local_cleanup_data_unreadable");
  }
  if (json.is_array()) {
    for (const auto& row : json) codes.add(shop_keys::rowOwner(row));
  } else if (json.is_object()) {
    codes.add(shop_keys::rowOwner(json));
    // Here the member names are themselves the codes; a name that is no code, such as "storeId",
    // is filtered out by add.
    if (key == pref_keys::kMemberDeletions) {
      for (auto it = json.begin(); it != json.end(); ++it) codes.add(std::string_view(it.key()));
    } else if (key == pref_keys::kStaffPending) {
      addStaffPendingCodes(codes, json);
    }
  }
}

// Every owner field's text, a repeated field's too: a row's owner is one
// of them.
void addOwnerFields(ScopeCodes& codes, simdjson::dom::object row) {
  // A row with "storeId" A and "shopId" B yields both codes, where rowOwner would give A alone;
  // the result may therefore name too many shops, but does not miss the owner.
  for (const auto field : row) {
    if (field.key != "storeId" && field.key != "shopId") continue;
    std::string_view text;
    if (field.value.get_string().get(text) == simdjson::SUCCESS) codes.add(text);
  }
}

// Rows (a list, or one record) read without building them, several times
// faster than parsing; false when simdjson does not read the text.
bool addScannedOwners(ScopeCodes& codes, const std::string& value) {
  // The parser owns the memory behind root, rows and every string view taken from them, so it must
  // live until the scan ends; add copies the codes it keeps.
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  // Returns before anything is added, so the full parser starts with only the key's code
  // collected.
  if (parser.parse(value).get(root) != simdjson::SUCCESS) return false;
  simdjson::dom::array rows;
  simdjson::dom::object row;
  if (root.get_array().get(rows) == simdjson::SUCCESS) {
    for (const auto element : rows) {
      if (element.get_object().get(row) == simdjson::SUCCESS) addOwnerFields(codes, row);
    }
  } else if (root.get_object().get(row) == simdjson::SUCCESS) {
    addOwnerFields(codes, row);
  }
  return true;
}

}  // namespace

std::vector<std::string> shopScopesOf(std::string_view rawKey, const std::string& value) {
  const std::string key = pref_keys::withCurrentPrefix(rawKey);
  ScopeCodes codes;
  codes.add(shop_keys::shopCodeNamedByKey(key));
  if (!shop_keys::holdsShopRows(key)) return codes.take();
  // These two kinds keep codes as member names or in nested parts, which the scan of owner fields
  // does not look at.
  const bool codesInKeys = key == pref_keys::kMemberDeletions || key == pref_keys::kStaffPending;
  // What simdjson refuses the full parser judges, so both read the same texts.
  if (codesInKeys || !addScannedOwners(codes, value)) addParsedOwners(codes, key, value);
  return codes.take();
}

}  // namespace tamberlo
