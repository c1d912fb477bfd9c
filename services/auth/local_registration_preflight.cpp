/*
 * Checks that a new shop code is not already in use in the data kept on this device before a shop
 * is registered under it. The caller takes a snapshot of the preferences, reads the durable texts
 * under the keys given for the code, and hands both to the check. One scan then walks the
 * snapshot, picks a reader by key and adds up rows and text sizes across all entries. The first
 * problem throws: collision when the code is found, unreadable when data cannot be judged, so
 * doubt also stops the registration. A normal return means neither was met.
 */
#include "services/auth/local_registration_preflight.hpp"

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "core/shop_code.hpp"
#include "core/storage/shop_keys.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
namespace keys = pref_keys;

constexpr size_t kMaxEntries = 50000;
constexpr size_t kMaxRows = 100000;
// Sizes are std::string bytes, not letters. All limits are inclusive: two values of 16777216 reach
// the total of 33554432 exactly and pass, and one more byte fails.
constexpr size_t kMaxValueChars = 16777216;
constexpr size_t kMaxTotalChars = 33554432;

// The same kind under the former prefix.
std::string legacyOf(std::string_view key) {
  // The key must start with the current prefix, because its length is cut off without a check.
  return std::string(keys::kLegacyPrefix) + std::string(key.substr(keys::kCurrentPrefix.size()));
}

[[noreturn]] void unreadable() { throw LocalRegistrationPreflightException(LocalRegistrationPreflight::kUnreadable); }
[[noreturn]] void collision() { throw LocalRegistrationPreflightException(LocalRegistrationPreflight::kCollision); }

// A malformed code or the demo shop's code is reported as unreadable, not as a collision.
void requireNewShopCode(const std::string& code) {
  if (!isShopCode(code) || code == DemoShop::kShopCode) unreadable();
}

bool isSharedList(std::string_view key) {
  return std::find(keys::kSharedListKeys.begin(), keys::kSharedListKeys.end(), key) != keys::kSharedListKeys.end() ||
         key == keys::kPlatformShops || key == keys::kPlatformBranches;
}

// An empty array passes, while ["a", 1] does not.
bool isTextList(const Json& value) {
  return value.is_array() && std::all_of(value.begin(), value.end(), [](const Json& e) { return e.is_string(); });
}

// contains() has to come first, since operator[] on a const object requires the key to exist. A
// null field counts as absent.
bool present(const Json& o, const char* key) { return o.contains(key) && !o[key].is_null(); }

// One pass over the snapshot for one code, with the budgets of a single run.
class Scan {
 public:
  // Only a reference to the code is kept, so the string must outlive the scan.
  explicit Scan(const std::string& code) : code_(code) {}

  void entry(const std::string& storedKey, const PreferenceValue& value) {
    // Keys under the former prefix are brought to the current one, so old data goes through the
    // same branches below.
    const std::string key = keys::withCurrentPrefix(storedKey);
    // A key that names the code is a collision whatever its value holds, so this comes before any
    // decoding.
    if (shop_keys::shopCodeNamedByKey(key) == code_) collision();
    if (isSharedList(key)) return sharedList(key, value);
    if (key == keys::kMemberDeletions) return memberDeletions(value);
    if (key == keys::kStaffPending) return staffPending(value);
    if (shop_keys::isSingleRecordKey(key)) {
      return row(decode(value), false);
    }
    // These values are the bare shop code rather than JSON, so they are compared directly and do
    // not count towards the text budget.
    if (key == keys::kTillClaimedStore || key == keys::kDeliveryMapOwner) {
      const std::string* text = std::get_if<std::string>(&value);
      if (text == nullptr) unreadable();
      if (*text == code_) collision();
    }
  }

 private:
  Json decode(const PreferenceValue& value) {
    const std::string* text = std::get_if<std::string>(&value);
    if (text == nullptr) unreadable();
    // Added before the checks, so the total includes the current value and parsing starts only
    // within both limits.
    chars_ += text->size();
    if (text->size() > kMaxValueChars || chars_ > kMaxTotalChars) unreadable();
    // With exceptions turned off, bad JSON comes back as a discarded value and is reported like
    // other unreadable data.
    Json decoded = Json::parse(*text, nullptr, false);
    if (decoded.is_discarded()) unreadable();
    return decoded;
  }

  void row(const Json& value, bool platformShop) {
    if (++rows_ > kMaxRows) unreadable();
    if (!value.is_object()) unreadable();
    // The shop is taken from storeId, then shopId, and from id only in the platform shop list;
    // elsewhere a row with just an id is unreadable.
    const Json* id = nullptr;
    if (present(value, "storeId")) {
      id = &value["storeId"];
    } else if (present(value, "shopId")) {
      id = &value["shopId"];
    } else if (platformShop && present(value, "id")) {
      id = &value["id"];
    }
    if (id == nullptr || !id->is_string() || id->get<std::string>().empty()) unreadable();
    // Two names for one shop must agree. A row with storeId "A" and shopId "B" is unreadable even
    // when the code is "A", because this runs before the collision test.
    if (present(value, "storeId") && present(value, "shopId") && value["storeId"] != value["shopId"]) unreadable();
    if (id->get<std::string>() == code_) collision();
  }

  void sharedList(const std::string& key, const PreferenceValue& value) {
    const Json list = decode(value);
    if (!list.is_array()) unreadable();
    for (const Json& element : list) row(element, key == keys::kPlatformShops);
  }

  void memberDeletions(const PreferenceValue& value) {
    const Json object = decode(value);
    if (!object.is_object()) unreadable();
    // The object's keys are shop codes, so the values under them are not examined.
    if (object.contains(code_)) collision();
  }

  // Text keys with lists of texts; holding the code is a collision.
  void byStore(const Json& object) {
    if (!object.is_object()) unreadable();
    for (const auto& [store, ids] : object.items()) {
      // The list is checked before the name, so a malformed list under the code itself is reported
      // as unreadable.
      if (!isTextList(ids)) unreadable();
      if (store == code_) collision();
    }
  }

  void staffPending(const PreferenceValue& value) {
    const Json pending = decode(value);
    if (!pending.is_object()) unreadable();
    if (pending.contains("dirtyByStore")) byStore(pending["dirtyByStore"]);
    if (pending.contains("deletedByStore")) byStore(pending["deletedByStore"]);
    if (pending.contains("knownStores")) {
      const Json& known = pending["knownStores"];
      if (!isTextList(known)) unreadable();
      if (std::find(known.begin(), known.end(), Json(code_)) != known.end()) collision();
    }
    if (pending.contains("deleted")) {
      const Json& deleted = pending["deleted"];
      if (!deleted.is_object()) unreadable();
      // Here the shop code is the value, the reverse of the two maps above.
      for (const auto& [id, store] : deleted.items()) {
        if (!store.is_string()) unreadable();
        if (store == code_) collision();
      }
    }
    if (pending.contains("dirty")) {
      const Json& dirty = pending["dirty"];
      if (!isTextList(dirty)) unreadable();
      const bool byStoreKnown = pending.contains("dirtyByStore") && pending["dirtyByStore"].is_object();
      // A flat list does not say which shop its entries belong to, so a non-empty one is accepted
      // only beside dirtyByStore.
      if (!dirty.empty() && !byStoreKnown) unreadable();
    }
  }

  const std::string& code_;
  size_t rows_ = 0;
  size_t chars_ = 0;
};

// The first getter that answers fixes the type; a key none of them answers for is left out of the
// snapshot.
std::optional<PreferenceValue> valueOf(const Preferences& preferences, const std::string& key) {
  if (auto v = preferences.getString(key)) return PreferenceValue(*v);
  if (auto v = preferences.getBool(key)) return PreferenceValue(*v);
  if (auto v = preferences.getInt(key)) return PreferenceValue(*v);
  if (auto v = preferences.getDouble(key)) return PreferenceValue(*v);
  if (auto v = preferences.getStringList(key)) return PreferenceValue(*v);
  return std::nullopt;
}

}  // namespace

PreferencesSnapshot snapshotOf(const Preferences& preferences) {
  PreferencesSnapshot snapshot;
  for (const std::string& key : preferences.keys()) {
    if (auto value = valueOf(preferences, key)) snapshot.emplace_back(key, std::move(*value));
  }
  return snapshot;
}

// Two kinds of text, each under the current and the former prefix, make four keys; the caller must
// look up all of them before assertEmpty().
std::vector<std::string> LocalRegistrationPreflight::durableKeysFor(const std::string& code) {
  requireNewShopCode(code);
  return {keys::perShop(keys::kProductPatchesPrefix, code), legacyOf(keys::perShop(keys::kProductPatchesPrefix, code)),
          keys::perShop(keys::kPurchaseTaxesPrefix, code), legacyOf(keys::perShop(keys::kPurchaseTaxesPrefix, code))};
}

void LocalRegistrationPreflight::assertEmpty(const std::map<std::string, std::optional<std::string>>& durableTexts,
                                             const std::string& code, const PreferencesSnapshot& snapshot) {
  requireNewShopCode(code);
  if (snapshot.size() > kMaxEntries) unreadable();
  for (const std::string& key : durableKeysFor(code)) {
    const auto it = durableTexts.find(key);
    // A key missing from the map was never looked up and proves nothing, while an empty optional
    // means no text was found. Any stored text is a collision, even an empty one.
    if (it == durableTexts.end()) unreadable();
    if (it->second) collision();
  }
  // One Scan serves the whole snapshot, because its row and size counters must run on from entry
  // to entry.
  Scan scan(code);
  for (const auto& [key, value] : snapshot) scan.entry(key, value);
}

}  // namespace tamberlo
