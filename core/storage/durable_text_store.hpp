#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/storage/account_deletion_local_fence.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/storage/preferences.hpp"

namespace tamberlo {

// One text value per key in the preferences store, for the stores that keep
// a single JSON text. Writes pass the account-deletion fence; a store that
// does not confirm fails with the Thai message to show.
class DurableTextStore {
 public:
  DurableTextStore(Preferences& preferences, AccountDeletionLocalFence& fence)
      : preferences_(preferences), fence_(fence) {}

  // nullopt when nothing is stored under the key.
  Future<std::optional<std::string>> readDurableText(const std::string& key);
  // As readDurableText, for texts of many megabytes: the stored text itself,
  // shared, not a copy. Null when nothing is stored.
  Future<std::shared_ptr<const std::string>> readLargeDurableText(const std::string& key);
  // StateError when the store does not confirm; the fence's refusal as it is.
  Future<void> writeDurableText(std::string key, std::string value);
  // As above through Preferences::commitStrings, off the loop where the
  // store commits so, removing the keys in the same commit: both are stored
  // or neither.
  Future<void> writeDurableText(Scheduler& scheduler, std::string key, std::string value,
                                std::vector<std::string> removals);
  // Not fenced: removing a deleted shop's data is always allowed.
  Future<void> removeDurableText(const std::string& key);
  // As readDurableText, after re-reading what another process stored.
  Future<std::optional<std::string>> peekDurableText(const std::string& key);

 private:
  Preferences& preferences_;
  AccountDeletionLocalFence& fence_;
};

}  // namespace tamberlo
