#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "services/members/member_cloud_operations.hpp"
#include "services/members/member_cloud_push.hpp"
#include "services/members/member_local_store.hpp"
#include "services/members/member_sync_result.hpp"

namespace tamberlo {

// Pulls a shop's member document into the local store, pushes back what
// the cloud lacks of this till's, then adds the sign-ups waiting in the
// cloud as members.
class MemberCloudPull {
 public:
  // `finished` hears every pull's result.
  MemberCloudPull(MemberLocalStore& local, MemberCloudPush& push, Scheduler& scheduler,
                  const MemberCloudOperations& cloud, std::function<void(MemberSyncResult)> finished)
      : local_(local), push_(push), scheduler_(scheduler), cloud_(cloud), finished_(std::move(finished)) {}
  MemberCloudPull(const MemberCloudPull&) = delete;
  MemberCloudPull& operator=(const MemberCloudPull&) = delete;

  // One pull per shop at a time; ends with the import of sign-ups. Never
  // fails: a failure is the result's message.
  Future<MemberSyncResult> pullFromCloud(std::string storeId);
  // The number of sign-ups added as members.
  Future<int> importPendingJoins(std::string storeId);

 private:
  Future<MemberSyncResult> doPull(std::string storeId);

  MemberLocalStore& local_;
  MemberCloudPush& push_;
  Scheduler& scheduler_;
  const MemberCloudOperations& cloud_;
  std::function<void(MemberSyncResult)> finished_;
  std::map<std::string, Future<MemberSyncResult>> pulls_;
};

}  // namespace tamberlo
