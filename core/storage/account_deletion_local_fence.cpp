/*
 * Decides whether a text may be stored, so that data of a deleted shop does not return. A shop is
 * fenced once its marker is in the fence storage; codes found there or installed here collect in
 * knownFenced_, which only grows. Guarded writes come to checkedTexts, which finds the shop codes
 * in each text, asks fenced about them and answers the text as given, a stripped one or none.
 * Installs share the chain with those writes, so none falls between a check and its write.
 */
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
// As many small texts take about as long: each is parsed on its own.
constexpr size_t kLoopScanTexts = 128;

}  // namespace

Future<bool> AccountDeletionLocalFence::fenced(std::string storeId) {
  // Only a found marker is remembered. A shop without one is read from storage again at each
  // check, as an install may have written its marker since.
  if (knownFenced_.contains(storeId)) co_return true;
  const std::optional<std::string> marker = co_await storage_.read(fenceKey(storeId));
  if (!marker) co_return false;
  // Other content is a failure and not an unfenced shop, so the write waiting on this check fails
  // instead of going through.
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

// Must not be awaited from inside an operation given to exclusively: the install queues behind
// that operation, and each would wait for the other.
Future<void> AccountDeletionLocalFence::install(std::vector<std::string> storeIds) {
  return chain_.run<void>([this, storeIds = std::move(storeIds)] { return installNow(storeIds); });
}

Future<void> AccountDeletionLocalFence::installNow(std::vector<std::string> storeIds) {
  // All ids are checked before the first marker is written, so one bad id leaves nothing fenced.
  // An empty list passes and writes nothing.
  if (!std::all_of(storeIds.begin(), storeIds.end(), [](const std::string& id) { return isShopCode(id); })) {
    throw AccountDeletionException("invalid_local_cleanup_scope");
  }
  const std::string marker(kAccountDeletionFenceMarkers.marker);
  for (const std::string& id : storeIds) {
    co_await storage_.write(fenceKey(id), marker);
    const std::optional<std::string> readBack = co_await storage_.read(fenceKey(id));
    // The shop is remembered only after its marker reads back. A failure here leaves the shops
    // earlier in the list fenced.
    if (readBack != marker) throw AccountDeletionException("local_fence_not_saved");
    knownFenced_.insert(id);
  }
}

bool AccountDeletionLocalFence::scansOffLoop(std::string_view key, const std::string& value) const {
  return loop_ != nullptr && value.size() >= kLoopScanBytes &&
         shop_keys::holdsShopRows(pref_keys::withCurrentPrefix(key));
}

// 128 entries go to the worker whatever their size; with 127, it takes at least one text of 65,536
// bytes or more under a key of shop rows.
bool AccountDeletionLocalFence::scansOffLoop(const Texts& entries) const {
  if (loop_ == nullptr) return false;
  if (entries.size() >= kLoopScanTexts) return true;
  return std::any_of(entries.begin(), entries.end(),
                     [this](const auto& entry) { return scansOffLoop(entry.first, entry.second); });
}

// Entries, scopes and answers are matched by position, so each entry must get exactly one answer,
// in order. Codes are gathered into a set first: three texts naming shops A, A and B cost two
// fence checks.
Future<std::shared_ptr<AccountDeletionLocalFence::CheckedTexts>> AccountDeletionLocalFence::checkedTexts(
    std::shared_ptr<Texts> givenEntries) {
  const std::shared_ptr<Texts> entries = givenEntries;
  auto scan = [entries] {
    std::vector<std::vector<std::string>> scopes;
    scopes.reserve(entries->size());
    for (const auto& [key, value] : *entries) scopes.push_back(shopScopesOf(key, value));
    return scopes;
  };
  std::vector<std::vector<std::string>> scopes;
  if (scansOffLoop(*entries)) {
    scopes = co_await runInBackground(*loop_, std::move(scan));
  } else {
    scopes = scan();
  }
  std::set<std::string> codes;
  for (const auto& scope : scopes) codes.insert(scope.begin(), scope.end());
  std::set<std::string> fencedCodes;
  for (const std::string& code : codes) {
    const bool isFenced = co_await fenced(code);
    if (isFenced) fencedCodes.insert(code);
  }
  auto checked = std::make_shared<CheckedTexts>();
  checked->reserve(entries->size());
  for (size_t at = 0; at < entries->size(); ++at) {
    std::set<std::string> itsFenced;
    for (const std::string& code : scopes[at]) {
      if (fencedCodes.contains(code)) itsFenced.insert(code);
    }
    auto& [key, value] = (*entries)[at];
    if (itsFenced.empty()) {
      checked->push_back(std::move(value));
      continue;
    }
    // The text without the fenced shops' rows; none when nothing of it stays.
    auto strip = [entries, at, itsFenced]() -> std::optional<std::string> {
      const auto& [key, value] = (*entries)[at];
      const CleanupPlan plan = AccountDeletionLocalCleanup::plan({{key, value}}, itsFenced, kCleanupActor);
      const CleanupPlan::Entry* entry = plan.find(key);
      // The plan leaves this text alone, so it is stored unchanged although it names a fenced
      // shop.
      if (entry == nullptr) return value;
      return entry->newText;
    };
    // Judged by this text alone: in a batch of 128 small texts the scan runs on the worker, but
    // each strip runs in place.
    if (scansOffLoop(key, value)) {
      checked->push_back(co_await runInBackground(*loop_, std::move(strip)));
    } else {
      checked->push_back(strip());
    }
  }
  co_return checked;
}

Future<bool> deletionGuardedSetString(AccountDeletionLocalFence& fence, Preferences& preferences, std::string key,
                                      std::string value) {
  // Copied first because the key is moved into the same call that builds the lambda, and the order
  // of those two is not fixed.
  const std::string target = key;
  return fence.guardedText<bool>(std::move(key), std::move(value), [&preferences, target](std::string text) {
    return Future<bool>::value(preferences.setString(target, text));
  });
}

}  // namespace tamberlo
