#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "services/members/member_cloud_operations.hpp"
#include "services/members/member_local_store.hpp"
#include "services/members/member_sync_result.hpp"

namespace tamberlo {

// A failed cloud step as the member screens tell it.
MemberSyncResult memberSyncFailure(std::exception_ptr error);

// Pushes a shop's members to its member document after local changes: the
// changes of one debounce make one push, pushes of one shop run one after
// another, and the merged answer is taken into the local store unless a
// local change came meanwhile (its own push follows).
class MemberCloudPush {
 public:
  // A push begins this long after the first change it carries; changes
  // made before it begins go with it.
  static constexpr std::chrono::milliseconds kPushDebounce{400};

  // `failed` hears each push that failed.
  MemberCloudPush(MemberLocalStore& local, Scheduler& scheduler, const MemberCloudOperations& cloud,
                  std::function<void(MemberSyncResult)> failed)
      : local_(local), scheduler_(scheduler), cloud_(cloud), failed_(std::move(failed)) {}
  MemberCloudPush(const MemberCloudPush&) = delete;
  MemberCloudPush& operator=(const MemberCloudPush&) = delete;

  // Joins or starts the shop's push; the demo shop never pushes. A failure
  // is reported, and fails the call only with `throwOnFailure`.
  Future<void> pushStoreToCloud(std::string storeId, bool throwOnFailure = false);
  // Whether a push of the shop waits out its debounce or runs.
  bool pushPending(std::string_view storeId) const;

 private:
  struct InFlight {
    uint64_t id;
    Future<void> run;
  };

  // The shop's push that has not begun, or a new one behind the running one.
  Future<void> joinPush(const std::string& code);
  Future<void> runPush(std::string code, uint64_t id, std::optional<Future<void>> previous);

  MemberLocalStore& local_;
  Scheduler& scheduler_;
  const MemberCloudOperations& cloud_;
  std::function<void(MemberSyncResult)> failed_;
  std::map<std::string, InFlight> pushes_;   // the last push of each shop
  std::map<std::string, InFlight> waiting_;  // pushes not begun: later changes join them
  uint64_t nextPushId_ = 0;
};

}  // namespace tamberlo
