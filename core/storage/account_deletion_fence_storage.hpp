#pragma once

#include <optional>
#include <set>
#include <string>

#include "platform/async/future.hpp"

namespace tamberlo {

// Permanent per-shop facts of this device, kept outside the preferences
// store so that they survive a purge of the shop's data. A key is the
// instance's prefix followed by a shop code.
class AccountDeletionFenceStorage {
 public:
  virtual ~AccountDeletionFenceStorage() = default;

  // The stored text, or nullopt when there is none.
  virtual Future<std::optional<std::string>> read(const std::string& key) = 0;
  // Records the instance's marker; nothing ever removes it.
  virtual Future<void> write(const std::string& key, const std::string& value) = 0;
  // One key per recorded shop.
  virtual Future<std::set<std::string>> keys() = 0;
};

}  // namespace tamberlo
