#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/async/future.hpp"
#include "services/members/member_join_cloud.hpp"

namespace tamberlo {

// The cloud steps of the member store, set once at construction.
struct MemberCloudOperations {
  // Fails when no push of the shop can follow (no cloud, a shop kept on
  // this device only); asked before a push's payload is built. Unset: every
  // shop may push.
  std::function<Future<void>(std::string storeId)> ready;
  std::function<Future<nlohmann::ordered_json>(std::string storeId)> pull;
  std::function<Future<nlohmann::ordered_json>(std::string storeId, nlohmann::ordered_json payload)> push;
  std::function<Future<std::vector<PendingMemberJoin>>(std::string storeId)> pullPending;
  std::function<Future<void>(std::vector<std::string> docIds)> markConsumed;
};

}  // namespace tamberlo
