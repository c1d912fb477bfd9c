#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/pref_keys.hpp"
#include "core/shop_code.hpp"
#include "core/storage/account_deletion_exception.hpp"
#include "core/storage/account_deletion_local_cleanup.hpp"
#include "core/storage/shop_keys.hpp"
#include "platform/async/usable_cores.hpp"
#include "platform/codec/fast_json_read.hpp"

namespace tamberlo {

namespace {

using PurgeScope = std::set<std::string>;

// What one part of the store contributes to the commit.
struct PurgeChanges {
  std::vector<std::pair<std::string, std::string>> rewrites;
  std::vector<std::string> removals;

  void add(const CleanupPlan& plan) {
    for (const CleanupPlan::Entry& entry : plan.entries()) {
      if (entry.newText) {
        rewrites.emplace_back(entry.key, *entry.newText);
      } else {
        removals.push_back(entry.key);
      }
    }
  }
  void append(PurgeChanges&& part) {
    rewrites.insert(rewrites.end(), std::make_move_iterator(part.rewrites.begin()),
                    std::make_move_iterator(part.rewrites.end()));
    removals.insert(removals.end(), std::make_move_iterator(part.removals.begin()),
                    std::make_move_iterator(part.removals.end()));
  }
};

constexpr size_t kPurgeScanParts = 4;
constexpr std::string_view kPurgeNotComplete = "local_cleanup_not_complete";

void requireValidPurgeScope(std::string_view actor, const PurgeScope& scope) {
  if (actor.empty() || !std::all_of(scope.begin(), scope.end(), [](const auto& id) { return isShopCode(id); })) {
    throw AccountDeletionException("invalid_local_cleanup_scope");
  }
}

// Every entry of a plan depends on its own key and value alone (a device
// binding names its own removals), so the store is planned a row at a time
// and never held whole.
void planOneValue(PurgeChanges& changes, std::string key, std::optional<std::string> value, const PurgeScope& scope,
                  const std::string& actor) {
  PreferenceSnapshot one;
  one.emplace_back(std::move(key), std::move(value));
  changes.add(AccountDeletionLocalCleanup::plan(one, scope, actor));
}

// A code spelled with \u escapes is not found as written: a text with any
// escape of that kind is read in full.
bool mayNameAScopeShop(std::string_view text, const PurgeScope& scope) {
  if (text.find("\\u") != std::string_view::npos) return true;
  return std::any_of(scope.begin(), scope.end(),
                     [text](const std::string& code) { return text.find(code) != std::string_view::npos; });
}

PurgeChanges planScan(const Preferences::TextScan& scan, const PurgeScope& scope, const std::string& actor) {
  PurgeChanges changes;
  const bool read = scan([&](std::string_view key, std::string_view text) {
    // Most rows are another shop's sales and members: one that names no
    // shop of the scope stays, provided it is JSON, which is checked
    // without building it.
    if (shop_keys::isSingleRecordKey(key) && !mayNameAScopeShop(text, scope)) {
      if (!acceptJsonFast(text)) throw AccountDeletionException("local_cleanup_data_unreadable");
      return;
    }
    planOneValue(changes, std::string(key), std::string(text), scope, actor);
  });
  if (!read) throw AccountDeletionException(std::string(kPurgeNotComplete));
  return changes;
}

// Scans hand over texts only, so the values of other types are planned on
// their own: a shop's key goes whatever it holds, and a key of shop rows
// that holds no text makes the plan fail, whichever family it is of.
void planNonTextValues(PurgeChanges& changes, std::vector<std::string> keys, const PurgeScope& scope,
                       const std::string& actor) {
  for (std::string& key : keys) planOneValue(changes, std::move(key), std::nullopt, scope, actor);
}

// As planNonTextValues, from a scan that may run on a worker.
PurgeChanges planOtherKeys(const Preferences::KeyScan& scan, const PurgeScope& scope, const std::string& actor) {
  std::optional<std::vector<std::string>> keys = scan();
  if (!keys) throw AccountDeletionException(std::string(kPurgeNotComplete));
  PurgeChanges changes;
  planNonTextValues(changes, std::move(*keys), scope, actor);
  return changes;
}

// A store that cannot be scanned off the loop is small and kept in memory,
// which only the loop may read.
PurgeChanges planInPlace(const Preferences& preferences, const PurgeScope& scope, const std::string& actor) {
  PurgeChanges changes;
  for (std::string& key : preferences.keys()) {
    std::optional<std::string> value = preferences.getString(key);
    planOneValue(changes, std::move(key), std::move(value), scope, actor);
  }
  return changes;
}

// The durable texts of the shops go whether or not the plan names them (a
// key removed twice is removed once).
void addDurableTextRemovals(PurgeChanges& changes, const PurgeScope& scope) {
  for (const std::string& code : scope) {
    for (std::string_view prefix : {pref_keys::kProductPatchesPrefix, pref_keys::kPurchaseTaxesPrefix}) {
      const std::string key = std::string(prefix) + code;
      changes.removals.push_back(key);
      changes.removals.push_back(std::string(pref_keys::kLegacyPrefix) +
                                 key.substr(std::string_view("tamberlo_").size()));
    }
  }
}

}  // namespace

Future<void> AccountDeletionLocalCleanup::purge(std::string actor, std::vector<std::string> storeIds) {
  const PurgeScope scope(storeIds.begin(), storeIds.end());
  requireValidPurgeScope(actor, scope);
  co_await fence_.install(std::vector<std::string>(scope.begin(), scope.end()));
  co_await afterFence_(scope);
  // Read, planned and written as one step of the fence's chain, so no
  // guarded write of another shop falls between the read and the commit.
  co_await fence_.exclusively<void>([this, actor, scope] { return cleanNow(actor, scope); });
  co_await afterApply_(scope);
}

Future<void> AccountDeletionLocalCleanup::cleanNow(std::string actor, std::set<std::string> scope) {
  preferences_.reload();
  PurgeChanges changes;
  std::optional<Preferences::KeyScan> otherKeys = preferences_.keysOfOtherTypesScan();
  if (!otherKeys) planNonTextValues(changes, preferences_.keysOfOtherTypes(), scope, actor);
  std::vector<Preferences::TextScan> scans = preferences_.textScans("", 0, std::min(usableCores(), kPurgeScanParts));
  if (scans.empty()) changes.append(planInPlace(preferences_, scope, actor));
  // Parts travel by pointer: a future hands its value over by copy, and a
  // shop's rows copied one by one would hold the loop.
  using SharedChanges = std::shared_ptr<PurgeChanges>;
  std::vector<Future<SharedChanges>> parts;
  // Finding the other values reads every row of the file: on a worker.
  if (otherKeys) {
    parts.push_back(runInBackground(scheduler_, [scan = std::move(*otherKeys), scope, actor] {
      return std::make_shared<PurgeChanges>(planOtherKeys(scan, scope, actor));
    }));
  }
  for (Preferences::TextScan& scan : scans) {
    parts.push_back(runInBackground(scheduler_, [scan = std::move(scan), scope, actor] {
      return std::make_shared<PurgeChanges>(planScan(scan, scope, actor));
    }));
  }
  std::vector<SharedChanges> planned;
  planned.push_back(std::make_shared<PurgeChanges>(std::move(changes)));
  for (Future<SharedChanges>& part : parts) planned.push_back(co_await part);
  parts.clear();
  // Joined on a worker, and its parts freed there.
  const SharedChanges joined = co_await runInBackground(scheduler_, [planned = std::move(planned), scope]() mutable {
    auto whole = std::make_shared<PurgeChanges>();
    for (SharedChanges& part : planned) whole->append(std::move(*part));
    planned.clear();
    addDurableTextRemovals(*whole, scope);
    return whole;
  });
  changes = std::move(*joined);
  const bool committed =
      co_await preferences_.commitStrings(scheduler_, std::move(changes.rewrites), std::move(changes.removals));
  if (!committed) throw AccountDeletionException(std::string(kPurgeNotComplete));
}

}  // namespace tamberlo
