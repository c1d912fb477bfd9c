#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/async/future.hpp"
#include "services/members/member_cloud_environment.hpp"

namespace tamberlo {

// The shop's member document `shopMembers/{storeId}`: read from the server,
// and changed only inside a transaction that merges the till's payload
// into it. Shop codes are given normalised.
class MemberCloudSync {
 public:
  static constexpr const char* kCollection = "shopMembers";

  explicit MemberCloudSync(MemberCloudEnvironment environment) : env_(std::move(environment)) {}

  // Merges the payload into the document and answers the merged payload.
  // The demo shop's payload comes back unchanged.
  Future<nlohmann::ordered_json> push(std::string storeId, nlohmann::ordered_json payload);
  // The document's data; an empty object when there is none (and for the
  // demo shop).
  Future<nlohmann::ordered_json> pull(std::string storeId);
  // Fails as push and pull do when the shop cannot reach the document: no
  // cloud client, or a shop kept on this device only.
  Future<void> requireReady(std::string storeId);

 private:
  Future<CloudValue> mergeInTransaction(Transaction& transaction, std::string storeId,
                                        std::shared_ptr<const nlohmann::ordered_json> payload,
                                        std::shared_ptr<nlohmann::ordered_json> merged);

  MemberCloudEnvironment env_;
};

}  // namespace tamberlo
