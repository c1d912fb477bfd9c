#pragma once

#include <string>

#include "core/storage/account_deletion_local_fence.hpp"
#include "platform/log/logger.hpp"
#include "platform/storage/preferences.hpp"

namespace tamberlo {

// Copies the values of an earlier installation from "marquel_" keys to
// "tamberlo_" keys, once per installation, before anything reads them. An
// existing new value always wins; the old keys stay.
class PrefsBrandMigration {
 public:
  PrefsBrandMigration(Preferences& preferences, AccountDeletionLocalFence& fence, Logger& logger)
      : preferences_(preferences), fence_(fence), logger_(logger) {}

  // Fails with the first failed write; the flag is then not set and the next
  // start runs again, skipping what was copied.
  Future<void> migrateIfNeeded();
  // The start-up form: never fails, so a refused key cannot keep the
  // program from opening; a failure becomes one debug line.
  Future<void> migrateAtStartup();

 private:
  Future<void> copyValue(std::string oldKey, std::string newKey);

  Preferences& preferences_;
  AccountDeletionLocalFence& fence_;
  Logger& logger_;
};

}  // namespace tamberlo
