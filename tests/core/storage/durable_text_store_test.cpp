/*
 * Checks a store of text values that sits on the preferences and on the account deletion fence.
 * Each test builds its own folder, fence and preferences, so no state passes between tests. A
 * failed operation comes back inside its future, and the tests turn it into text to compare. The
 * fence stops writes for a deleted shop, while reads and removals of its keys still work.
 */
#include "core/storage/durable_text_store.hpp"

#include <gtest/gtest.h>

#include "core/shell_errors.hpp"
#include "core/storage/account_deletion_exception.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

// The first handler gives the bare code, such as "store_deleted". Failures of other types fall to
// the second, whose what() carries the message of an unconfirmed write or removal.
template <class T>
std::string storeFailureOf(const Future<T>& future) {
  if (!future.hasError()) return "no failure";
  try {
    future.get();
  } catch (const AccountDeletionException& e) {
    return e.code();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "unknown";
}

// Members are built in the order of declaration: both storages, then the scope over scopeStorage,
// then the fence over both. Moving the scope or the fence up would hand it objects that are not
// constructed yet.
struct FenceWorld {
  explicit FenceWorld(const std::filesystem::path& root)
      : fenceStorage(AppSupportDirectory(root), kAccountDeletionFenceMarkers, secureRandomBytes),
        scopeStorage(AppSupportDirectory(root), kLocalShopScopeMarkers, secureRandomBytes) {}
  FileAccountDeletionFenceStorage fenceStorage;
  FileAccountDeletionFenceStorage scopeStorage;
  LocalShopCloudScope scope{scopeStorage};
  AccountDeletionLocalFence fence{fenceStorage, scope};
};

TEST(DurableTextStore, ReadsWhatWasWrittenAndNothingForUnknownKeys) {
  TempFolder temp;
  FenceWorld world(temp.path());
  MemoryPreferences prefs;
  DurableTextStore store(prefs, world.fence);
  EXPECT_EQ(store.readDurableText("tamberlo_x_v1").get(), std::nullopt);
  store.writeDurableText("tamberlo_x_v1", "").get();
  // An empty text is a stored value and must not be confused with nullopt, which means the key is
  // absent.
  EXPECT_EQ(store.readDurableText("tamberlo_x_v1").get(), "");
  store.removeDurableText("tamberlo_x_v1").get();
  EXPECT_EQ(store.readDurableText("tamberlo_x_v1").get(), std::nullopt);
}

TEST(DurableTextStore, UnconfirmedWritesAndRemovalsFailWithTheirMessages) {
  TempFolder temp;
  FenceWorld world(temp.path());
  MemoryPreferences prefs;
  DurableTextStore store(prefs, world.fence);
  prefs.failWrites(true);
  EXPECT_EQ(storeFailureOf(store.writeDurableText("tamberlo_x_v1", "v")), "บันทึกข้อมูลในเครื่องไม่สำเร็จ");
  EXPECT_EQ(storeFailureOf(store.removeDurableText("tamberlo_x_v1")), "ลบข้อมูลในเครื่องไม่สำเร็จ");
}

TEST(DurableTextStore, FencedShopKeyIsRefusedButMayBeRemoved) {
  TempFolder temp;
  FenceWorld world(temp.path());
  MemoryPreferences prefs;
  DurableTextStore store(prefs, world.fence);
  const std::string key = "tamberlo_purchaseTaxes_v1_0891234567";
  // The value has to be stored before the fence goes up, because the same write is refused
  // afterwards.
  store.writeDurableText(key, "[1]").get();
  world.fence.install({"0891234567"}).get();
  EXPECT_EQ(storeFailureOf(store.writeDurableText(key, "[2]")), "store_deleted");
  // The refused write left the old "[1]" in place.
  EXPECT_EQ(store.readDurableText(key).get(), "[1]");
  EXPECT_EQ(storeFailureOf(store.removeDurableText(key)), "no failure");
  EXPECT_EQ(store.readDurableText(key).get(), std::nullopt);
}

TEST(DurableTextStore, PeekSeesWhatAnotherProcessWrote) {
  TempFolder temp;
  FenceWorld world(temp.path());
  const std::string file = (temp.path() / "prefs.db").string();
  SqlitePreferences mine(file);
  // Two objects on one database file play the two processes.
  SqlitePreferences theirs(file);
  DurableTextStore store(mine, world.fence);
  EXPECT_EQ(store.readDurableText("tamberlo_shop_auth_v1").get(), std::nullopt);
  ASSERT_TRUE(theirs.setString("tamberlo_shop_auth_v1", "[]"));
  // The plain read still answers from what this object knew before the other one wrote; only the
  // peek finds the new value.
  EXPECT_EQ(store.readDurableText("tamberlo_shop_auth_v1").get(), std::nullopt);
  EXPECT_EQ(store.peekDurableText("tamberlo_shop_auth_v1").get(), "[]");
}

}  // namespace
}  // namespace tamberlo
