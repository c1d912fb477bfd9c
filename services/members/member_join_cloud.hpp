#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/members/member.hpp"
#include "platform/async/future.hpp"
#include "platform/state/subscription.hpp"
#include "services/members/member_cloud_environment.hpp"
#include "services/members/member_point_card_access.hpp"

namespace tamberlo {

// A sign-up filed by a customer and not yet taken by a till.
struct PendingMemberJoin {
  std::string docId;
  Member member;
};

// Self sign-ups through the public page: one `shopMemberJoins/{memberId}`
// document each, read by the shop's tills and marked consumed once the
// members holding them have been pushed.
class MemberJoinCloud {
 public:
  static constexpr const char* kCollection = "shopMemberJoins";
  static constexpr size_t kConsumeChunk = 400;

  MemberJoinCloud(MemberCloudEnvironment environment, MemberPointCardAccess& pointCards, std::string webOrigin);

  // The public sign-up page of the shop. Throws StateError for a shop known
  // to stay on this device.
  std::string joinUrl(std::string_view storeId) const;
  // Files a sign-up; registers this device's card key with it.
  Future<Member> submitJoin(std::optional<std::string> name, std::string phone, std::string storeId);
  // The shop's unconsumed sign-ups, in the order read.
  Future<std::vector<PendingMemberJoin>> pullPending(std::string storeId);
  // Tells whether the shop has unconsumed sign-ups, at once and on every
  // change; the demo shop hears false once.
  Subscription watchPending(const std::string& storeId, std::function<void(bool)> onPending,
                            std::function<void(std::exception_ptr)> onError);
  // Marks sign-ups read by this process as taken, in batches.
  Future<void> markConsumed(std::vector<std::string> docIds);

 private:
  Future<void> commitConsumed(std::vector<std::string> chunk, std::vector<std::string> shops);
  Future<void> requireShops(std::vector<std::string> shops);
  std::optional<PendingMemberJoin> pendingFrom(const DocumentSnapshot& document, const std::string& storeId);

  MemberCloudEnvironment env_;
  MemberPointCardAccess& pointCards_;
  std::string webOrigin_;
  // Sign-up id → the shop under which it was read; only these are marked.
  std::map<std::string, std::string> observedStores_;
};

}  // namespace tamberlo
