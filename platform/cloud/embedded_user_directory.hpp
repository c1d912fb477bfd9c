#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/cloud_value.hpp"

namespace tamberlo {

// One account of the embedded authentication.
struct EmbeddedUserRecord {
  std::string uid;
  bool isAnonymous = false;
  std::string email{};
  std::string displayName{};
  std::vector<std::string> providerIds{};
  bool emailVerified = false;
};

// What a custom token signs in as.
struct CustomTokenGrant {
  std::string uid;
  CloudMap claims{};
};

// The accounts and custom tokens of the embedded authentication: the part a
// server holds. Tests mint custom tokens here as a server function would.
class EmbeddedUserDirectory {
 public:
  void put(EmbeddedUserRecord user);
  std::optional<EmbeddedUserRecord> find(const std::string& uid) const;
  void remove(const std::string& uid);

  // A token that signs in as `uid` with `claims` in its ID tokens.
  std::string mintCustomToken(const std::string& uid, CloudMap claims = {});
  std::optional<CustomTokenGrant> redeem(const std::string& token) const;

  // A fresh ID token text.
  std::string issueIdToken(const std::string& uid);

 private:
  std::map<std::string, EmbeddedUserRecord> users_;
  std::map<std::string, CustomTokenGrant> customTokens_;
  uint64_t issued_ = 0;
};

}  // namespace tamberlo
