#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "domain/models/shop/shop_settings.hpp"

namespace tamberlo {

// The profile JSON of a shop: the persistent part of ShopSettings, in its
// fixed key order. The devices (printers, reader) and the colour are not
// part of it.
//
// The messaging-channel access token is a secret of the owner's: the local
// form never holds it, and the cloud form always carries it empty so that
// copies written by older versions are wiped.
class ShopProfileCodec {
 public:
  static constexpr const char* kTokenKey = "lineChannelAccessToken";
  static constexpr const char* kLogoKey = "logoBase64";
  static constexpr const char* kMemberLogoKey = "memberLogoBase64";

  // The local form: every key but the token.
  static nlohmann::ordered_json encodeProfile(const ShopSettings& settings);
  // The `profile` object of the cloud document: the token empty, and the
  // logo keys only when the logo changed.
  static nlohmann::ordered_json encodeCloudProfile(const ShopSettings& settings, bool logoChanged);
  // Over the base (the default profile of the id when none is given).
  // Throws JsonTypeError for a value of the wrong kind.
  static ShopSettings decodeProfile(const nlohmann::ordered_json& json, const std::string& storeId,
                                    const std::optional<ShopSettings>& base = std::nullopt);
};

}  // namespace tamberlo
