/*
 * Copies receipt counters from a set-aside preferences file into its replacement, committing them
 * together or logging that they were not carried.
 */
#include "app/receipt_counter_carry.hpp"

#include <filesystem>

#include "core/pref_keys.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "platform/storage/sqlite_preferences_salvage.hpp"

namespace tamberlo {

void carryReceiptCountersAfterSetAside(const std::string& kept, const std::string& file, Logger& logger) {
  if (std::filesystem::path(file).filename() != "preferences.sqlite") return;
  const auto counters = salvageIntPreferences(kept, pref_keys::kReceiptSeqPrefix);
  if (counters.empty()) return;
  SqlitePreferences fresh(file, logger);
  for (const auto& [key, last] : counters) {
    // Counters only move forward: a kept 57 replaces a missing value, read as 0, but leaves a
    // fresh 60 alone.
    if (last > fresh.getInt(key).value_or(0)) fresh.stage(key, last);
  }
  // One transaction for them all.
  if (!fresh.commitStaged()) {
    logger.debug("Receipt counters not carried into " + file);
    return;
  }
  logger.debug("Receipt counters carried from " + kept + ": " + std::to_string(counters.size()));
}

}  // namespace tamberlo
