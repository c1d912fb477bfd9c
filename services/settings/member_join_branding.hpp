#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tamberlo {

// The public projection `shopMemberBranding/{storeId}` that the member
// sign-up page reads instead of the whole shop profile.
struct MemberJoinBranding {
  static constexpr std::size_t kMaxNameLength = 200;
  static constexpr std::size_t kMaxLogoLength = 200000;
  static constexpr std::size_t kMaxUpdatedAtLength = 40;

  // {storeId, shopName, memberLogoBase64, updatedAt} from a profile
  // document, when both its storeIds (where present) name the shop and the
  // texts are within their limits; nullopt otherwise. Never fails.
  static std::optional<nlohmann::ordered_json> projectionFromCanonical(std::string_view storeId,
                                                                        const nlohmann::ordered_json& document);
};

}  // namespace tamberlo
