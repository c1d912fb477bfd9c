/*
 * Merges the cloud's copy of a shop into the local store, saves it, pushes when the merge asks for
 * it, and then imports waiting sign-ups. Concurrent pulls of one shop share a single future held
 * in `pulls_`. Errors inside the cloud steps are gathered into the result, which goes to
 * `finished_` before the store's listeners are notified.
 */
#include "services/members/member_cloud_pull.hpp"

#include "core/demo_shop.hpp"
#include "platform/async/off_loop.hpp"

namespace tamberlo {
namespace {

constexpr const char* kMemberPullNoShop = "ไม่พบรหัสร้าน";

}  // namespace

Future<MemberSyncResult> MemberCloudPull::pullFromCloud(std::string storeId) {
  const std::string code = MemberLocalStore::normalizeStoreId(storeId);
  // Keyed by the normalised id, so different spellings of one shop join the same pull.
  if (auto running = pulls_.find(code); running != pulls_.end()) return running->second;
  Future<MemberSyncResult> pull = doPull(code);
  // A pull that is already done is never entered in the map, which holds only running ones.
  if (pull.isDone()) return pull;
  pulls_.insert_or_assign(code, pull);
  // The callback uses `this`, so this object must outlive its pulls.
  pull.onComplete([this, code](const Future<MemberSyncResult>&) { pulls_.erase(code); });
  return pull;
}

Future<MemberSyncResult> MemberCloudPull::doPull(std::string storeId) {
  co_await local_.ensureHydrated();
  const std::string code = MemberLocalStore::normalizeStoreId(storeId);
  MemberSyncResult result;
  if (DemoShop::isDemo(code)) {
    result = {.ok = true, .message = "โหมดเดโม่ · บันทึกข้อมูลในเครื่องนี้ ไม่ส่งข้อมูลทดลองขึ้นคลาวด์"};
  } else if (code.empty()) {
    result = {.ok = false, .message = kMemberPullNoShop};
  } else {
    std::exception_ptr error;
    try {
      nlohmann::ordered_json remote = co_await cloud_.pull(code);
      const auto merged =
          co_await local_.mergeOffLoop(code, freedOffLoop(scheduler_, std::move(remote)), false, std::nullopt);
      const auto [count, needsPush] = *merged;
      local_.notify();
      co_await local_.persistLocalOnly({code});
      if (needsPush) co_await push_.pushStoreToCloud(code, true);
      result = {.ok = true, .count = count};
    } catch (...) {
      error = std::current_exception();
    }
    // Sign-ups are imported only after a successful merge.
    if (!error) {
      try {
        result.count += co_await importPendingJoins(code);
      } catch (...) {
        error = std::current_exception();
      }
    }
    // A failure in either stage replaces the whole result, including the count from a merge that
    // had succeeded.
    if (error) result = memberSyncFailure(error);
  }
  if (finished_) finished_(result);
  local_.notify();
  co_return result;
}

Future<int> MemberCloudPull::importPendingJoins(std::string storeId) {
  if (DemoShop::isDemo(storeId)) co_return 0;
  co_await local_.ensureHydrated();
  const std::string code = MemberLocalStore::normalizeStoreId(storeId);
  const std::vector<PendingMemberJoin> pending = co_await cloud_.pullPending(code);
  if (pending.empty()) co_return 0;
  int added = 0;
  std::vector<std::string> consumed;
  for (const PendingMemberJoin& join : pending) {
    // A sign-up naming another shop is neither added nor marked consumed.
    if (MemberLocalStore::normalizeStoreId(join.member.storeId) != code) continue;
    if (local_.holdJoinedMember(code, join.member)) ++added;
    // Listed even when holdJoinedMember answers false, so it is marked consumed without being
    // counted.
    consumed.push_back(join.docId);
  }
  if (!consumed.empty()) {
    // The order matters: save, push, then mark. If saving or pushing throws, markConsumed is not
    // reached and the sign-ups are not marked as taken.
    local_.noteLocalChange();
    co_await local_.persistLocalOnly({code});
    co_await push_.pushStoreToCloud(code, true);
    co_await cloud_.markConsumed(consumed);
  }
  if (added > 0) local_.notify();
  co_return added;
}

}  // namespace tamberlo
