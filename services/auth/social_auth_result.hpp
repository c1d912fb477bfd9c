#pragma once

#include <optional>
#include <string>

namespace tamberlo {

// Who a social sign-in signed in: provider "google" or "apple", the e-mail
// trimmed and lower-cased (never empty), and what else the provider told.
struct SocialAuthResult {
  std::string provider;
  std::string email;
  std::optional<std::string> displayName;
  std::optional<std::string> uid;

  bool operator==(const SocialAuthResult&) const = default;
};

}  // namespace tamberlo
