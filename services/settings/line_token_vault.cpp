/*
 * Seals a shop's token before it reaches the preferences and unseals it on the way out, with one
 * key per shop id. write calls read first to see whether anything changes, and read turns each
 * failure into an empty text, so callers cannot tell a missing token from an unreadable one.
 */
#include "services/settings/line_token_vault.hpp"

#include "core/pref_keys.hpp"

namespace tamberlo {
namespace {

std::string lineTokenKey(const std::string& storeId) {
  return pref_keys::perShop(pref_keys::kLineTokenPrefix, storeId);
}

}  // namespace

std::string LineTokenVault::read(const std::string& storeId) {
  if (storeId.empty()) return {};
  const auto stored = preferences_.getString(lineTokenKey(storeId));
  if (!stored || stored->empty()) return {};
  // A value kept in the clear is not a value this vault wrote.
  if (!SecretProtector::isProtected(*stored)) return {};
  try {
    return protector_.reveal(*stored);
  } catch (const std::exception&) {
    logger_.debug("line token read failed (" + storeId + ")");
  }
  return {};
}

Future<bool> LineTokenVault::write(std::string storeId, std::string token) {
  if (storeId.empty()) co_return false;
  const std::string key = lineTokenKey(storeId);
  if (token.empty()) co_return !preferences_.containsKey(key) || preferences_.remove(key);
  // Spares a new sealing and write when the same token is already stored. An unreadable stored
  // value reads as empty, never equals the non-empty token here, and so gets replaced.
  if (read(storeId) == token) co_return true;
  try {
    const std::string sealed = protector_.protect(token);
    const bool stored = co_await deletionGuardedSetString(fence_, preferences_, key, sealed);
    if (!stored) logger_.debug("line token save failed (" + storeId + ")");
    co_return stored;
  } catch (const std::exception&) {
    logger_.debug("line token save failed (" + storeId + ")");
  }
  co_return false;
}

}  // namespace tamberlo
