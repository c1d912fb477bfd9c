/*
 * Joins local member writes to the cloud push and pull. A write goes through the inherited local
 * store first, and the push starts after it, so a failed local write starts no push. Push and pull
 * report into one lastSyncResult_, where a later report replaces the earlier.
 */
#include "services/members/member_store.hpp"

namespace tamberlo {

// Fields are built in declaration order, so cloud_ and push_ must stay declared ahead of the
// fields that receive them.
MemberStore::MemberStore(Preferences& preferences, AccountDeletionLocalFence& fence, Scheduler& scheduler, Clock& clock,
                         Logger& logger, MemberCloudOperations cloud, MemberWriteTail& tail)
    : MemberLocalStore(preferences, fence, scheduler, clock, logger, tail),
      cloud_(std::move(cloud)),
      push_(*this, scheduler, cloud_, [this](MemberSyncResult failed) { lastSyncResult_ = std::move(failed); }),
      pull_(*this, push_, scheduler, cloud_, [this](MemberSyncResult result) { lastSyncResult_ = std::move(result); }) {
}

Future<void> MemberStore::upsertMember(Member member, std::optional<MemberPointsEvent> pointsEvent,
                                       std::optional<MemberCreditEvent> creditEvent) {
  // Taken before the member is moved into storeMember.
  const std::string code = normalizeStoreId(member.storeId);
  co_await storeMember(std::move(member), std::move(pointsEvent), std::move(creditEvent));
  co_await push_.pushStoreToCloud(code);
}

Future<void> MemberStore::upsertMembers(std::vector<Member> members, std::vector<MemberPointsEvent> pointsEvents) {
  const std::set<std::string> touched = co_await storeMembers(std::move(members), std::move(pointsEvents));
  // Answered once stored: a slow or absent cloud holds no caller. The
  // pushes run on by themselves and report their own failures.
  for (const std::string& code : touched) push_.pushStoreToCloud(code);
}

}  // namespace tamberlo
