#include "core/storage/account_deletion_local_fence.hpp"

#include <algorithm>

#include "core/pref_keys.hpp"
#include "core/shop_code.hpp"
#include "core/storage/account_deletion_exception.hpp"
#include "core/storage/account_deletion_local_cleanup.hpp"
#include "core/storage/shop_keys.hpp"
#include "core/storage/shop_scopes.hpp"
#include "platform/async/background.hpp"

namespace tamberlo {

namespace {

constexpr std::string_view kCleanupActor = "local-fence";

std::string fenceKey(const std::string& code) { return std::string(kAccountDeletionFenceMarkers.prefix) + code; }

// Texts this long are read on a worker when the fence has a loop: parsing
// takes about a millisecond for each 100 KB.
constexpr size_t kLoopScanBytes = 64 * 1024;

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

bool AccountDeletionLocalFence::scansOffLoop(std::string_view key, const std::string& value) const {
  return loop_ != nullptr && value.size() >= kLoopScanBytes &&
         shop_keys::holdsShopRows(pref_keys::withCurrentPrefix(key));
}

Future<std::shared_ptr<std::string>> AccountDeletionLocalFence::strippedText(std::string key,
                                                                             std::shared_ptr<const std::string> value) {
  const bool offLoop = scansOffLoop(key, *value);
  auto scan = [key, value] { return shopScopesOf(key, *value); };
  std::vector<std::string> scopes;
  if (offLoop) {
    scopes = co_await runInBackground(*loop_, std::move(scan));
  } else {
    scopes = scan();
  }
  std::set<std::string> fencedCodes;
  for (const std::string& code : scopes) {
    const bool isFenced = co_await fenced(code);
    if (isFenced) fencedCodes.insert(code);
  }
  if (fencedCodes.empty()) co_return nullptr;
  auto strip = [key, value, fencedCodes]() -> std::shared_ptr<std::string> {
    const CleanupPlan plan = AccountDeletionLocalCleanup::plan({{key, *value}}, fencedCodes, kCleanupActor);
    const CleanupPlan::Entry* entry = plan.find(key);
    if (entry == nullptr) return nullptr;
    if (!entry->newText) throw AccountDeletionException("store_deleted");
    return std::make_shared<std::string>(*entry->newText);
  };
  if (!offLoop) co_return strip();
  co_return co_await runInBackground(*loop_, std::move(strip));
}

Future<bool> deletionGuardedSetString(AccountDeletionLocalFence& fence, Preferences& preferences, std::string key,
                                      std::string value) {
  const std::string target = key;
  return fence.guardedText<bool>(std::move(key), std::move(value), [&preferences, target](std::string text) {
    return Future<bool>::value(preferences.setString(target, text));
  });
}

}  // namespace tamberlo
