#pragma once

#include "features/hub/member_store_holder.hpp"
#include "platform/storage/preferences.hpp"
#include "services/members/member_cloud_sync.hpp"
#include "services/members/member_join_cloud.hpp"
#include "services/members/member_point_card_access.hpp"

namespace tamberlo {

// The members' cloud of the program: the shop member document, the point
// card keys and the sign-ups, handed to the hub's member store.
class MemberCloudComposition {
 public:
  MemberCloudComposition(MemberCloudEnvironment environment, Preferences& preferences);

  MemberCloudHookup hookup();
  MemberPointCardAccess& pointCards() { return pointCards_; }
  MemberJoinCloud& joins() { return joins_; }

 private:
  MemberCloudSync sync_;
  MemberPointCardAccess pointCards_;
  MemberJoinCloud joins_;
};

}  // namespace tamberlo
