#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/codec/bytes.hpp"
#include "platform/http/http_client.hpp"
#include "platform/log/logger.hpp"

namespace tamberlo {

// Where the public sign-up page reads the branding: the document database's
// REST interface of the cloud project (CloudOptions::projectId), read
// without credentials.
struct MemberJoinBrandingReads {
  std::string restHost = "firestore.googleapis.com";
  std::string projectId;
  Scheduler& scheduler;
  Logger& logger;
  // The page's client; without one, `newClient` makes one for the load alone.
  HttpClient* client = nullptr;
  std::function<std::unique_ptr<HttpClient>()> newClient;
};

// The shop's name and member logo for the public member sign-up page, and
// the public projection `shopMemberBranding/{storeId}` that the page reads
// instead of the whole shop profile.
struct MemberJoinBranding {
  std::string shopName;            // trimmed, never empty
  std::optional<Bytes> logoBytes;  // none without a logo or for bad Base64

  bool operator==(const MemberJoinBranding&) const = default;

  static constexpr std::size_t kMaxNameLength = 200;
  static constexpr std::size_t kMaxLogoLength = 200000;
  static constexpr std::size_t kMaxUpdatedAtLength = 40;

  // {storeId, shopName, memberLogoBase64, updatedAt} from a profile
  // document, when both its storeIds (where present) name the shop and the
  // texts are within their limits; nullopt otherwise. Never fails.
  static std::optional<nlohmann::ordered_json> projectionFromCanonical(std::string_view storeId,
                                                                       const nlohmann::ordered_json& document);

  // The projection's name and logo; only when the projection cannot be read
  // or does not exist, the profile's. None when neither gives a name, or
  // when the projection names another shop or a name outside 1 to 200
  // characters. Never fails; a failed profile read leaves a debug line.
  static Future<std::optional<MemberJoinBranding>> load(std::string storeId, MemberJoinBrandingReads reads);
};

}  // namespace tamberlo
