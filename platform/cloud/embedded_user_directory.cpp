/*
 * Accounts and custom token grants sit in two in-memory maps, keyed by uid and by token text.
 * Lookups return copies, or nullopt for an unknown key.
 */
#include "platform/cloud/embedded_user_directory.hpp"

namespace tamberlo {

void EmbeddedUserDirectory::put(EmbeddedUserRecord user) {
  // The key is copied before the record is moved from, so it does not depend on when the move
  // empties user.uid.
  const std::string uid = user.uid;
  users_.insert_or_assign(uid, std::move(user));
}

std::optional<EmbeddedUserRecord> EmbeddedUserDirectory::find(const std::string& uid) const {
  auto it = users_.find(uid);
  if (it == users_.end()) return std::nullopt;
  return it->second;
}

void EmbeddedUserDirectory::remove(const std::string& uid) { users_.erase(uid); }

std::string EmbeddedUserDirectory::mintCustomToken(const std::string& uid, CloudMap claims) {
  std::string token = "embedded-custom-token-" + std::to_string(++issued_);
  customTokens_.insert_or_assign(token, CustomTokenGrant{uid, std::move(claims)});
  return token;
}

// The grant stays in the map, so the same token can be redeemed again.
std::optional<CustomTokenGrant> EmbeddedUserDirectory::redeem(const std::string& token) const {
  auto it = customTokens_.find(token);
  if (it == customTokens_.end()) return std::nullopt;
  return it->second;
}

// Shares its counter with mintCustomToken: a custom token numbered 1 is followed by an ID token
// numbered 2.
std::string EmbeddedUserDirectory::issueIdToken(const std::string& uid) {
  return "embedded-id-token-" + uid + "-" + std::to_string(++issued_);
}

}  // namespace tamberlo
