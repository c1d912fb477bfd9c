#pragma once

#include <map>
#include <memory>

#include "core/storage/account_deletion_local_fence.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/members/member_row_store.hpp"

namespace tamberlo {

// Rows of the former arrays that are not stored as rows yet, by kind; held
// and written again when moving them failed.
struct MemberUnmigratedRows {
  std::map<MemberRowKind, MemberRowStore::Texts> rows;
};

// Moves the former member, points and credit arrays into one row per
// member and per event, once, at hydration.
class MemberLegacyMigration {
 public:
  MemberLegacyMigration(AccountDeletionLocalFence& fence, Scheduler& scheduler, Clock& clock)
      : fence_(fence), scheduler_(scheduler), clock_(clock) {}

  // Runs on the member write tail, with the preferences as reloaded there.
  // The rows found in the arrays go to `unmigrated` and leave it once
  // stored; fails (the arrays kept) when a write was refused.
  Future<void> run(Preferences& preferences, std::shared_ptr<MemberUnmigratedRows> unmigrated);

 private:
  AccountDeletionLocalFence& fence_;
  Scheduler& scheduler_;
  Clock& clock_;
};

}  // namespace tamberlo
