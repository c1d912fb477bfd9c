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
  // As above, removing the keys in the same commit (see
  // Preferences::commitStrings): both are stored or neither. A store on a
  // file commits on a worker, so a text of megabytes does not hold the loop.
  Future<void> writeDurableText(Scheduler& scheduler, std::string key, std::string value,
                                std::vector<std::string> removals);
  // As writeDurableText, the text going to storage with the store's next
  // write (see Preferences::stage); the store's commitStaged() stores it
  // sooner. Reads see it at once.
  Future<void> stageDurableText(std::string key, std::string value);
  // Not fenced: removing a deleted shop's data is always allowed.
  Future<void> removeDurableText(const std::string& key);
  // As readDurableText, after re-reading what another process stored.
  Future<std::optional<std::string>> peekDurableText(const std::string& key);

 private:
  Preferences& preferences_;
  AccountDeletionLocalFence& fence_;
};

}  // namespace tamberlo
