#pragma once

#include <string>

#include "core/storage/account_deletion_local_fence.hpp"
#include "platform/async/future.hpp"
#include "platform/log/logger.hpp"
#include "platform/storage/preferences.hpp"
#include "services/auth/secret_protector.hpp"

namespace tamberlo {

// The shop's messaging-channel access token, kept on this device only and
// only encrypted under the device key. No debug line or error text here
// holds the token.
class LineTokenVault {
 public:
  LineTokenVault(Preferences& preferences, AccountDeletionLocalFence& fence, SecretProtector& protector, Logger& logger)
      : preferences_(preferences), fence_(fence), protector_(protector), logger_(logger) {}

  // The stored token of the normalised shop code; "" when none is stored or
  // it cannot be read.
  std::string read(const std::string& storeId);
  // An empty token removes the stored one. False when it was not stored.
  Future<bool> write(std::string storeId, std::string token);

 private:
  Preferences& preferences_;
  AccountDeletionLocalFence& fence_;
  SecretProtector& protector_;
  Logger& logger_;
};

}  // namespace tamberlo
