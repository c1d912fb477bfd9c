#include "services/members/member_cloud_push.hpp"

#include "core/demo_shop.hpp"
#include "platform/async/off_loop.hpp"
#include "services/cloud_sync/shop_cloud_sync.hpp"

namespace tamberlo {

MemberSyncResult memberSyncFailure(std::exception_ptr error) {
  return MemberSyncResult{.ok = false, .message = ShopCloudSync::cloudErrorMessage(error), .count = 0};
}

Future<void> MemberCloudPush::pushStoreToCloud(std::string storeId, bool throwOnFailure) {
  const std::string code = MemberLocalStore::normalizeStoreId(storeId);
  if (DemoShop::isDemo(code)) co_return;
  std::exception_ptr error;
  try {
    // Nothing is copied or encoded for a push that cannot follow; a change
    // that joins a waiting push was asked about with its first change.
    if (!waiting_.contains(code)) {
      if (cloud_.ready) co_await cloud_.ready(code);
      local_.ensureShopFits(code);
    }
    co_await joinPush(code);
  } catch (...) {
    error = std::current_exception();
  }
  if (!error) co_return;
  if (failed_) failed_(memberSyncFailure(error));
  if (throwOnFailure) std::rethrow_exception(error);
}

Future<void> MemberCloudPush::joinPush(const std::string& code) {
  if (auto waiting = waiting_.find(code); waiting != waiting_.end()) return waiting->second.run;
  std::optional<Future<void>> previous;
  if (auto running = pushes_.find(code); running != pushes_.end()) previous = running->second.run;
  const uint64_t id = ++nextPushId_;
  Future<void> push = runPush(code, id, previous);
  waiting_.insert_or_assign(code, InFlight{id, push});
  pushes_.insert_or_assign(code, InFlight{id, push});
  push.onComplete([this, code, id](const Future<void>&) {
    if (auto entry = pushes_.find(code); entry != pushes_.end() && entry->second.id == id) pushes_.erase(entry);
  });
  return push;
}

bool MemberCloudPush::pushPending(std::string_view storeId) const {
  return pushes_.contains(MemberLocalStore::normalizeStoreId(storeId));
}

Future<void> MemberCloudPush::runPush(std::string code, uint64_t id, std::optional<Future<void>> previous) {
  co_await delayFor(scheduler_, kPushDebounce);
  if (previous) {
    try {
      co_await *previous;
    } catch (...) {
      // Each push reports its own failure.
    }
  }
  // Begun: a change from here on goes with the next push.
  if (auto waiting = waiting_.find(code); waiting != waiting_.end() && waiting->second.id == id)
    waiting_.erase(waiting);
  // Events added during the debounce may have made the shop too large.
  local_.ensureShopFits(code);
  const uint64_t revision = local_.revision();
  std::shared_ptr<MemberHeldRows> rows = co_await local_.copyHeld(code, revision);
  if (!rows) co_return;  // a change made meanwhile has queued its own push
  const bool large = local_.largeShop(code, 0);
  // The copy goes with the work, so a worker frees it too.
  const std::shared_ptr<nlohmann::ordered_json> payload = co_await offLoopWhen(
      large, scheduler_,
      [code, rows = std::move(rows)]() mutable { return memberShopPayload(code, std::move(*rows)); });
  if (payload->empty()) co_return;
  nlohmann::ordered_json merged = co_await cloud_.push(code, std::move(*payload));
  // A change made meanwhile has queued its own push behind this one.
  if (local_.revision() != revision) co_return;
  const auto applied = co_await local_.mergeOffLoop(code, freedOffLoop(scheduler_, std::move(merged)), true, revision);
  if (!applied) co_return;
  co_await local_.persistLocalOnly({code});
  local_.notify();
}

}  // namespace tamberlo
