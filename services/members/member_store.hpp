#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/storage/account_deletion_local_fence.hpp"
#include "domain/models/members/member.hpp"
#include "domain/models/members/member_balance_event.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/members/member_cloud_operations.hpp"
#include "services/members/member_cloud_pull.hpp"
#include "services/members/member_cloud_push.hpp"
#include "services/members/member_local_store.hpp"
#include "services/members/member_sync_result.hpp"
#include "services/members/member_write_tail.hpp"

namespace tamberlo {

// The members of every shop on this device (the local store, whose reads
// it offers as they are), pushed to the shop's member document after local
// changes and pulled from it with the sign-ups waiting there. Local writes
// go one at a time through `tail`, which every member store of the process
// shares.
class MemberStore : public MemberLocalStore {
 public:
  static constexpr std::chrono::milliseconds kPushDebounce = MemberCloudPush::kPushDebounce;

  MemberStore(Preferences& preferences, AccountDeletionLocalFence& fence, Scheduler& scheduler, Clock& clock,
              Logger& logger, MemberCloudOperations cloud, MemberWriteTail& tail);

  const std::optional<MemberSyncResult>& lastSyncResult() const { return lastSyncResult_; }
  bool pushPending(std::string_view storeId) const { return push_.pushPending(storeId); }

  // Stores the member (and its events, each once) on the device, then tries
  // the push; a failed push does not fail the call.
  Future<void> upsertMember(Member member, std::optional<MemberPointsEvent> pointsEvent = std::nullopt,
                            std::optional<MemberCreditEvent> creditEvent = std::nullopt);
  // Many members and points events (in the order they happened) in one
  // write and one push, as an import stores them. Completes once they are
  // stored on the device, the push started behind it; fails as the device
  // refused the write.
  Future<void> upsertMembers(std::vector<Member> members, std::vector<MemberPointsEvent> pointsEvents = {});

  // One pull per shop at a time; ends with the import of sign-ups. Never
  // fails: a failure is the result's message.
  Future<MemberSyncResult> pullFromCloud(std::string storeId) { return pull_.pullFromCloud(std::move(storeId)); }
  // The number of sign-ups added as members.
  Future<int> importPendingJoins(std::string storeId) { return pull_.importPendingJoins(std::move(storeId)); }

 private:
  MemberCloudOperations cloud_;
  std::optional<MemberSyncResult> lastSyncResult_;
  MemberCloudPush push_;
  MemberCloudPull pull_;
};

}  // namespace tamberlo
