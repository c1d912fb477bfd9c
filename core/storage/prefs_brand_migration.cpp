/*
 * Walks the stored preference keys, copies each one that has the legacy prefix and no counterpart
 * yet, and finally sets a flag that makes later runs return at once. copyValue does one key and
 * throws when its write is refused, which ends the walk before the flag is reached. The start-up
 * form runs the same walk and swallows its failure.
 */
#include "core/storage/prefs_brand_migration.hpp"

#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"

namespace tamberlo {

Future<void> PrefsBrandMigration::migrateIfNeeded() {
  if (preferences_.getBool(pref_keys::kPrefsMigrated) == true) co_return;
  // A snapshot: keys written on the way are not visited.
  const std::vector<std::string> keys = preferences_.keys();
  for (const std::string& key : keys) {
    if (!key.starts_with(pref_keys::kLegacyPrefix)) continue;
    std::string newKey = pref_keys::withCurrentPrefix(key);
    if (preferences_.containsKey(newKey)) continue;
    co_await copyValue(key, std::move(newKey));
  }
  if (!preferences_.setBool(pref_keys::kPrefsMigrated, true)) {
    throw StateError("prefs migration: flag not saved");
  }
}

Future<void> PrefsBrandMigration::migrateAtStartup() {
  try {
    co_await migrateIfNeeded();
  } catch (...) {
    logger_.debug("prefs migration failed: " + errorText(std::current_exception()));
  }
}

// Writes the old value under the new key with its own type; values of any
// other type are not copied.
Future<void> PrefsBrandMigration::copyValue(std::string oldKey, std::string newKey) {
  // Stays true when no getter matches, so a value of another type is passed over and the migration
  // still completes.
  bool saved = true;
  if (auto text = preferences_.getString(oldKey)) {
    // Text is the one type written through the deletion fence, and so the one branch that awaits;
    // the others write to the preferences directly.
    saved = co_await deletionGuardedSetString(fence_, preferences_, newKey, *text);
  } else if (auto flag = preferences_.getBool(oldKey)) {
    saved = preferences_.setBool(newKey, *flag);
  } else if (auto integer = preferences_.getInt(oldKey)) {
    saved = preferences_.setInt(newKey, *integer);
  } else if (auto real = preferences_.getDouble(oldKey)) {
    saved = preferences_.setDouble(newKey, *real);
  } else if (auto list = preferences_.getStringList(oldKey)) {
    saved = preferences_.setStringList(newKey, *list);
  }
  if (!saved) throw StateError("prefs migration: write failed for " + newKey);
}

}  // namespace tamberlo
