#include "core/storage/account_deletion_local_fence.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/pref_keys.hpp"
#include "core/shop_code.hpp"
#include "core/storage/account_deletion_exception.hpp"
#include "core/storage/account_deletion_local_cleanup.hpp"
#include "core/storage/shop_keys.hpp"

namespace tamberlo {

using nlohmann::ordered_json;

namespace {

constexpr std::string_view kCleanupActor = "local-fence";

std::string fenceKey(const std::string& code) { return std::string(kAccountDeletionFenceMarkers.prefix) + code; }

// Shop codes in the order found, each once.
class CodeList {
 public:
  void add(const std::optional<std::string>& code) {
    if (code && isShopCode(*code) && std::find(codes_.begin(), codes_.end(), *code) == codes_.end()) {
      codes_.push_back(*code);
    }
  }
  void addText(const ordered_json& value) {
    if (value.is_string()) add(value.get<std::string>());
  }
  std::vector<std::string> take() { return std::move(codes_); }

 private:
  std::vector<std::string> codes_;
};

void addStaffPendingCodes(CodeList& codes, const ordered_json& pending) {
  for (const char* name : {"dirtyByStore", "deletedByStore"}) {
    auto part = pending.find(name);
    if (part == pending.end() || !part->is_object()) continue;
    for (auto it = part->begin(); it != part->end(); ++it) codes.add(it.key());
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

// The shops a write of `value` under `key` concerns. Only keys that hold
// rows of shops have their value parsed.
std::vector<std::string> scopesOf(std::string_view rawKey, const std::string& value) {
  const std::string key = pref_keys::withCurrentPrefix(rawKey);
  CodeList codes;
  codes.add(shop_keys::shopCodeNamedByKey(key));
  if (!shop_keys::holdsShopRows(key)) return codes.take();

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
    if (key == pref_keys::kMemberDeletions) {
      for (auto it = json.begin(); it != json.end(); ++it) codes.add(it.key());
    } else if (key == pref_keys::kStaffPending) {
      addStaffPendingCodes(codes, json);
    }
  }
  return codes.take();
}

}  // namespace

Future<bool> AccountDeletionLocalFence::fenced(std::string storeId) {
  if (knownFenced_.contains(storeId)) co_return true;
  const std::optional<std::string> marker = co_await storage_.read(fenceKey(storeId));
  if (!marker) co_return false;
  if (*marker != kAccountDeletionFenceMarkers.marker) throw AccountDeletionException("local_fence_unreadable");
  knownFenced_.insert(storeId);
  co_return true;
}

Future<void> AccountDeletionLocalFence::assertLocalWritable(std::string storeId) {
  const bool isFenced = co_await fenced(std::move(storeId));
  if (isFenced) throw AccountDeletionException("store_deleted");
}

Future<void> AccountDeletionLocalFence::assertCloudWritable(std::string storeId) {
  co_await scope_.requireCloud(storeId);
  co_await assertLocalWritable(std::move(storeId));
}

Future<std::set<std::string>> AccountDeletionLocalFence::fencedStores() {
  const std::set<std::string> keys = co_await storage_.keys();
  const std::string_view prefix = kAccountDeletionFenceMarkers.prefix;
  for (const std::string& key : keys) {
    if (!key.starts_with(prefix)) continue;
    const std::string code = key.substr(prefix.size());
    if (!isShopCode(code)) throw AccountDeletionException("local_fence_unreadable");
    co_await fenced(code);
  }
  co_return knownFenced_;
}

Future<void> AccountDeletionLocalFence::install(std::vector<std::string> storeIds) {
  return chain_.run<void>([this, storeIds = std::move(storeIds)] { return installNow(storeIds); });
}

Future<void> AccountDeletionLocalFence::installNow(std::vector<std::string> storeIds) {
  if (!std::all_of(storeIds.begin(), storeIds.end(), [](const std::string& id) { return isShopCode(id); })) {
    throw AccountDeletionException("invalid_local_cleanup_scope");
  }
  const std::string marker(kAccountDeletionFenceMarkers.marker);
  for (const std::string& id : storeIds) {
    co_await storage_.write(fenceKey(id), marker);
    const std::optional<std::string> readBack = co_await storage_.read(fenceKey(id));
    if (readBack != marker) throw AccountDeletionException("local_fence_not_saved");
    knownFenced_.insert(id);
  }
}

Future<std::optional<std::string>> AccountDeletionLocalFence::strippedText(std::string key,
                                                                         std::shared_ptr<const std::string> value) {
  std::set<std::string> fencedCodes;
  for (const std::string& code : scopesOf(key, *value)) {
    const bool isFenced = co_await fenced(code);
    if (isFenced) fencedCodes.insert(code);
  }
  if (fencedCodes.empty()) co_return std::nullopt;
  const CleanupPlan plan = AccountDeletionLocalCleanup::plan({{key, *value}}, fencedCodes, kCleanupActor);
  const CleanupPlan::Entry* entry = plan.find(key);
  if (entry == nullptr) co_return std::nullopt;
  if (!entry->newText) throw AccountDeletionException("store_deleted");
  co_return *entry->newText;
}

Future<bool> deletionGuardedSetString(AccountDeletionLocalFence& fence, Preferences& preferences, std::string key,
                                      std::string value) {
  const std::string target = key;
  return fence.guardedText<bool>(std::move(key), std::move(value), [&preferences, target](const std::string& text) {
    return Future<bool>::value(preferences.setString(target, text));
  });
}

}  // namespace tamberlo
