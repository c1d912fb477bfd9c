#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/storage/account_deletion_local_fence.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/storage/preferences.hpp"

namespace tamberlo {

// Preference values by key, in store order; nullopt marks a value that is
// not a text (a flag, a number, a list).
using PreferenceSnapshot = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The keys whose value must change: each with its new text, or with nullopt
// when the key is to be removed. A key not listed stays as it is.
class CleanupPlan {
 public:
  struct Entry {
    std::string key;
    std::optional<std::string> newText;
  };

  void set(std::string key, std::optional<std::string> newText);
  void erase(std::string_view key);
  const Entry* find(std::string_view key) const;
  const std::vector<Entry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<Entry> entries_;
};

// Works out what leaves the device when shops are deleted: their per-shop
// keys, their rows in the shared lists and their single records (plan), and
// takes it off the device for good (purge).
class AccountDeletionLocalCleanup {
 public:
  // Called with the scope: `afterFence` once the shops are fenced and before
  // their data is read, `afterApply` once it is gone.
  using ScopeStep = std::function<Future<void>(const std::set<std::string>&)>;

  AccountDeletionLocalCleanup(AccountDeletionLocalFence& fence, Preferences& preferences, Scheduler& scheduler,
                              ScopeStep afterFence, ScopeStep afterApply)
      : fence_(fence),
        preferences_(preferences),
        scheduler_(scheduler),
        afterFence_(std::move(afterFence)),
        afterApply_(std::move(afterApply)) {}

  // Fences the shops, then reads, plans and removes their data as one step
  // of the fence's chain, committed at once: a kill or a refused commit
  // leaves the data whole or gone. Fails with the fence's codes,
  // "local_cleanup_data_unreadable" or "local_cleanup_not_complete".
  Future<void> purge(std::string actor, std::vector<std::string> storeIds);

  // Throws AccountDeletionException "invalid_local_cleanup_scope" for an
  // empty actor or a store id that is not a shop code, and
  // "local_cleanup_data_unreadable" for a shared value of the wrong shape.
  static CleanupPlan plan(const PreferenceSnapshot& values, const std::set<std::string>& storeIds,
                          std::string_view actor);

 private:
  Future<void> cleanNow(std::string actor, std::set<std::string> scope);

  AccountDeletionLocalFence& fence_;
  Preferences& preferences_;
  Scheduler& scheduler_;
  ScopeStep afterFence_;
  ScopeStep afterApply_;
};

}  // namespace tamberlo
