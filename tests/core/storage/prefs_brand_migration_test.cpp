/*
 * Checks the move of preferences from the "marquel_" key prefix to "tamberlo_". Each legacy key is
 * copied with its type to the new name, unless the new key already exists, and the old key stays.
 * A flag is set once a run has got through them all, and later runs then copy nothing. Copies
 * respect the deletion fence, so a key of a deleted shop ends the run with an error and without
 * the flag.
 */
#include "core/storage/prefs_brand_migration.hpp"

#include <gtest/gtest.h>

#include "core/storage/account_deletion_exception.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "tests/support/fence_world.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

class PrefsBrandMigrationTest : public ::testing::Test {
 protected:
  TempFolder temp_;
  MemoryPreferences prefs_;
  MemoryLogger logger_;
  // Has to come before scope_ and fence_, which refer to its members, and before migration_, which
  // is built on the fence.
  testing::FenceWorld shell_{temp_.path()};
  LocalShopCloudScope& scope_ = shell_.scope;
  AccountDeletionLocalFence& fence_ = shell_.fence;
  PrefsBrandMigration migration_{prefs_, fence_, logger_};
};

TEST_F(PrefsBrandMigrationTest, CopiesEveryTypeOnceAndKeepsOldKeys) {
  prefs_.setString("marquel_members_v1", "[]");
  prefs_.setBool("marquel_sound_on", true);
  prefs_.setInt("marquel_station", 3);
  prefs_.setDouble("marquel_scale", 1.25);
  prefs_.setStringList("marquel_recent", {"a", "b"});
  // Edge cases of the prefix: the bare prefix is itself a legacy key and becomes "tamberlo_",
  // while a key that merely contains it further in is left alone.
  prefs_.setString("marquel_", "bare");
  prefs_.setString("old_marquel_x", "inside");
  // The new key is there before the run, so its value must win over the legacy one.
  prefs_.setString("tamberlo_kept", "new");
  prefs_.setString("marquel_kept", "old");

  migration_.migrateIfNeeded().get();

  EXPECT_EQ(prefs_.getString("tamberlo_members_v1"), "[]");
  EXPECT_EQ(prefs_.getBool("tamberlo_sound_on"), true);
  EXPECT_EQ(prefs_.getInt("tamberlo_station"), 3);
  EXPECT_EQ(prefs_.getDouble("tamberlo_scale"), 1.25);
  EXPECT_EQ(prefs_.getStringList("tamberlo_recent"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(prefs_.getString("tamberlo_"), "bare");
  EXPECT_FALSE(prefs_.containsKey("old_tamberlo_x"));
  EXPECT_EQ(prefs_.getString("tamberlo_kept"), "new");
  EXPECT_EQ(prefs_.getString("marquel_members_v1"), "[]");
  EXPECT_EQ(prefs_.getBool("tamberlo_prefs_migrated_v1"), true);

  // Once the flag is set, later legacy keys are left alone.
  prefs_.setString("marquel_late", "x");
  migration_.migrateIfNeeded().get();
  EXPECT_FALSE(prefs_.containsKey("tamberlo_late"));
}

TEST_F(PrefsBrandMigrationTest, RefusedKeyEndsTheRunWithoutFlagAndTheNextRunGoesOn) {
  fence_.install({"0891234567"}).get();
  // The order of these three lines matters. The checks expect the first key copied and the last
  // not reached, so the run must visit keys as they were added. Sorted by name, marquel_b_v1 would
  // come before the refused key and be copied.
  prefs_.setString("marquel_a_v1", "1");
  prefs_.setString("marquel_promotions_v1_0891234567", "[]");
  prefs_.setString("marquel_b_v1", "2");

  const Future<void> run = migration_.migrateIfNeeded();
  ASSERT_TRUE(run.hasError());
  EXPECT_THROW(run.get(), AccountDeletionException);
  EXPECT_EQ(prefs_.getString("tamberlo_a_v1"), "1");
  EXPECT_FALSE(prefs_.containsKey("tamberlo_b_v1"));
  EXPECT_FALSE(prefs_.containsKey("tamberlo_prefs_migrated_v1"));

  // The start-up form logs the failure and completes.
  const Future<void> atStartup = migration_.migrateAtStartup();
  // The refused key is still there, so this run fails in the same way, yet its future completes
  // without an error.
  EXPECT_TRUE(atStartup.isDone());
  EXPECT_FALSE(atStartup.hasError());
  EXPECT_TRUE(logger_.contains("prefs migration failed: AccountDeletionException(store_deleted)"));
}

TEST_F(PrefsBrandMigrationTest, StoreRefusingAWriteLeavesTheFlagUnset) {
  prefs_.setInt("marquel_station", 3);
  prefs_.failWrites(true);
  EXPECT_TRUE(migration_.migrateIfNeeded().hasError());
  prefs_.failWrites(false);
  EXPECT_FALSE(prefs_.containsKey("tamberlo_prefs_migrated_v1"));
  // With no flag left by the failed run, this one starts over, copies the number and sets the
  // flag.
  migration_.migrateIfNeeded().get();
  EXPECT_EQ(prefs_.getInt("tamberlo_station"), 3);
  EXPECT_EQ(prefs_.getBool("tamberlo_prefs_migrated_v1"), true);
}

}  // namespace
}  // namespace tamberlo
