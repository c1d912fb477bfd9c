#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cloud/cloud_value.hpp"

namespace tamberlo {

// A shop's published price check as its public link needs it. The token is
// an access key to the shop's catalogue: never logged.
struct PriceCheckLink {
  std::string storeId;
  std::string token;
  std::string shopName;
  bool enabled = false;
  int64_t productCount = 0;
  std::string catalogSha256;  // empty when absent
  std::string shortCode;      // empty until the endpoint gave one

  // From the price-check document's fields; `enabled` only for the boolean
  // true, `productCount` any number truncated; never a short code.
  static PriceCheckLink fromDocument(const CloudMap& data);
  PriceCheckLink withShortCode(std::string code) const;

  // The public page on `origin` (https, no final "/"): the phone path for a
  // phone shop code, else "/p/" + short code once there is one, else
  // legacyUrl.
  std::string url(std::string_view origin) const;
  // "/price-check/" + shop id with the token as `key`.
  std::string legacyUrl(std::string_view origin) const;
  // Both on the public web host of this build (BuildSettings).
  std::string url() const;
  std::string legacyUrl() const;

  bool operator==(const PriceCheckLink&) const = default;
};

// 16 characters of [A-Za-z0-9_-], as the endpoint issues them.
bool isPriceCheckShortCode(std::string_view code);

}  // namespace tamberlo
