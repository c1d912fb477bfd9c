/*
 * Tests the fence that keeps a deleted shop's data from being written to the device again. A
 * guarded write asks the fence about the shops its key or value concerns; it is then refused,
 * stripped of rows in a shared list, or passed on to the preferences. Installs and guarded writes
 * share one chain, so they take effect in the order they were started. Marker answers wait on a
 * manual loop: a test starts its work, runs the loop and only then reads the futures.
 */
#include "core/storage/account_deletion_local_fence.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/shell_errors.hpp"
#include "core/storage/account_deletion_exception.hpp"
#include "core/storage/deletion_guarded_strings.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFenced = "0891234567";
constexpr const char* kOtherFencedShop = "0612345678";

// Marker files whose answers arrive on a later turn of the loop, as a slow
// disk would give them.
class DeferredStorage : public AccountDeletionFenceStorage {
 public:
  DeferredStorage(Scheduler& loop, const fs::path& root, MarkerKind kind)
      : loop_(loop), files_(AppSupportDirectory(root), kind, secureRandomBytes) {}
  // The file call is made at once; only its answer waits for the loop.
  Future<std::optional<std::string>> read(const std::string& key) override { return later(files_.read(key)); }
  Future<void> write(const std::string& key, const std::string& value) override {
    return later(files_.write(key, value));
  }
  Future<std::set<std::string>> keys() override { return later(files_.keys()); }

 private:
  template <class T>
  Future<T> later(Future<T> done) {
    Promise<T> out;
    // Captures the future and the promise by value, since later() has returned by the time the
    // loop runs this.
    loop_.post([done, out] { done.forwardTo(out); });
    return out.future();
  }
  Scheduler& loop_;
  FileAccountDeletionFenceStorage files_;
};

// Turns a future's state into one comparable text: pending, no failure, the code of a deletion
// failure, or the message of another exception.
template <class T>
std::string failureOf(const Future<T>& future) {
  if (!future.isDone()) return "pending";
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

// Starts each test with kFenced already fenced and known to fence_, while kOtherFencedShop is open
// until a test changes that.
class FenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fence_.install({kFenced});
    loop_.runUntilIdle();
  }
  Future<bool> write(const std::string& key, const std::string& value) {
    return deletionGuardedSetString(fence_, prefs_, key, value);
  }
  fs::path fenceFile(const std::string& code) const {
    return temp_.path() / "tamberlo-account-deletion-fences-v2" / (code + ".marker");
  }

  // Member order matters: later members hold on to earlier ones, so the loop and folder come
  // before the storages, and the storages before scope and fence. Destruction runs the other way.
  ManualScheduler loop_;
  TempFolder temp_;
  MemoryPreferences prefs_;
  DeferredStorage fenceStorage_{loop_, temp_.path(), kAccountDeletionFenceMarkers};
  DeferredStorage scopeStorage_{loop_, temp_.path(), kLocalShopScopeMarkers};
  LocalShopCloudScope scope_{scopeStorage_};
  AccountDeletionLocalFence fence_{fenceStorage_, scope_};
};

TEST_F(FenceTest, FencedShopsKeyIsRefusedAndOldValueStays) {
  const std::string fenced = kFenced;
  for (const std::string& key : std::vector<std::string>{
           "tamberlo_promotions_v1_" + fenced, "marquel_promotions_v1_" + fenced,
           "tamberlo_receipt_seq_v1_" + fenced + "_1", "tamberlo_product_patches_v1_" + fenced + "_deleted_p_9"}) {
    prefs_.setString(key, "old");
    const Future<bool> written = write(key, "new");
    loop_.runUntilIdle();
    // A refusal is a failed future and not false, which is the answer when the preferences could
    // not write.
    EXPECT_EQ(failureOf(written), "store_deleted") << key;
    EXPECT_EQ(prefs_.getString(key), "old") << key;
  }
}

TEST_F(FenceTest, KeysOfOtherShopsAndDeviceKeysAreWrittenUnchanged) {
  const std::string fenced = kFenced;
  // The last key names the fenced shop but lacks the underscore a receipt sequence needs after the
  // code, so it is not taken as that shop's key.
  for (const std::string& key :
       std::vector<std::string>{"tamberlo_promotions_v1_" + std::string(kOtherFencedShop), "tamberlo_device_printer_v1",
                                "tamberlo_receipt_seq_v1_" + fenced}) {
    const Future<bool> written = write(key, "v");
    loop_.runUntilIdle();
    EXPECT_TRUE(written.get()) << key;
    EXPECT_EQ(prefs_.getString(key), "v") << key;
  }
}

TEST_F(FenceTest, SharedKeysAreWrittenWithoutTheFencedShopsRows) {
  // A shared list is not refused for holding a fenced row; the row is dropped and the write still
  // answers true.
  const Future<bool> written =
      write("tamberlo_members_v1", R"([{"id":"m_1","storeId":"0891234567"},{"id":"m_2","storeId":"0612345678"}])");
  loop_.runUntilIdle();
  EXPECT_TRUE(written.get());
  EXPECT_EQ(prefs_.getString("tamberlo_members_v1"), R"([{"id":"m_2","storeId":"0612345678"}])");

  // The caller hears the store's own answer.
  prefs_.failWrites(true);
  const Future<bool> refusedByStore = write("tamberlo_members_v1", R"([{"storeId":"0891234567"}])");
  loop_.runUntilIdle();
  EXPECT_FALSE(refusedByStore.get());
}

TEST_F(FenceTest, SingleRecordOfAFencedShopIsRefused) {
  // A single record cannot be shortened like a list, so it is refused whole; its owner is given by
  // shopId here.
  const Future<bool> written = write("tamberlo_shop_session_v1", R"({"shopId":"0891234567","name":"x"})");
  loop_.runUntilIdle();
  EXPECT_EQ(failureOf(written), "store_deleted");
  EXPECT_FALSE(prefs_.containsKey("tamberlo_shop_session_v1"));
}

TEST_F(FenceTest, UnreadableSharedValueIsNotWritten) {
  // Whose rows are inside cannot be told without parsing, so the write fails and the text is not
  // stored unchecked.
  const Future<bool> written = write("tamberlo_members_v1", "[{not json");
  loop_.runUntilIdle();
  EXPECT_EQ(failureOf(written), "local_cleanup_data_unreadable");
  EXPECT_FALSE(prefs_.containsKey("tamberlo_members_v1"));
}

TEST_F(FenceTest, GuardedWritesCompleteInTheOrderStartedEvenAfterAFailure) {
  std::vector<std::string> finished;
  auto note = [&finished](const char* name) {
    return [&finished, name](const Future<bool>&) { finished.push_back(name); };
  };
  const std::string fenced = kFenced;
  // This write has to read a marker for a shop the fence does not know yet, so without the chain
  // the two after it could finish first.
  write("tamberlo_promotions_v1_" + std::string(kOtherFencedShop), "b").onComplete(note("other shop"));
  write("tamberlo_promotions_v1_" + fenced, "a").onComplete(note("refused"));
  write("tamberlo_device_printer_v1", "c").onComplete(note("device"));
  // The later writes need no marker read (the fenced shop is known), yet
  // wait for the one before them.
  EXPECT_TRUE(finished.empty());
  loop_.runUntilIdle();
  EXPECT_EQ(finished, (std::vector<std::string>{"other shop", "refused", "device"}));
  // The refused write leaves no key, and the one queued behind it is still stored: a failure does
  // not break the chain.
  EXPECT_EQ(prefs_.keys(),
            (std::vector<std::string>{"tamberlo_promotions_v1_0612345678", "tamberlo_device_printer_v1"}));
}

TEST_F(FenceTest, WritesQueuedBeforeAnInstallLandAndLaterOnesAreRefused) {
  const std::string key = "tamberlo_promotions_v1_" + std::string(kOtherFencedShop);
  const Future<bool> before = write(key, "before");
  // Queued between two writes to one key. The loop has not run yet, so queue order alone decides:
  // the first write lands, the second meets the fence.
  const Future<void> installed = fence_.install({kOtherFencedShop});
  const Future<bool> after = write(key, "after");
  loop_.runUntilIdle();
  EXPECT_TRUE(before.get());
  EXPECT_EQ(failureOf(installed), "no failure");
  EXPECT_EQ(failureOf(after), "store_deleted");
  EXPECT_EQ(prefs_.getString(key), "before");
  EXPECT_TRUE(fence_.isKnownFenced(kOtherFencedShop));
}

TEST_F(FenceTest, InstallWithAnInvalidIdWritesNoMarker) {
  // One good id and one with nine digits: a bad id fails the whole set, so the good one must not
  // be fenced on its own.
  const Future<void> installed = fence_.install({kOtherFencedShop, "089123456"});
  loop_.runUntilIdle();
  EXPECT_EQ(failureOf(installed), "invalid_local_cleanup_scope");
  EXPECT_FALSE(fs::exists(fenceFile(kOtherFencedShop)));
}

TEST_F(FenceTest, UnreadableMarkerFailsClosed) {
  // The folder exists because SetUp installed a marker in it. The temporary stream closes at the
  // end of this statement, so the file is complete before the fence reads it.
  std::ofstream(fenceFile(kOtherFencedShop), std::ios::binary) << "permanent_v2\n";
  const Future<bool> written = write("tamberlo_promotions_v1_" + std::string(kOtherFencedShop), "x");
  // The shop appears only inside the list, so its marker has to be read for shared values too.
  const Future<bool> shared = write("tamberlo_members_v1", R"([{"storeId":"0612345678"}])");
  const Future<void> asserted = fence_.assertLocalWritable(kOtherFencedShop);
  loop_.runUntilIdle();
  EXPECT_EQ(failureOf(written), "local_fence_unreadable");
  EXPECT_EQ(failureOf(shared), "local_fence_unreadable");
  EXPECT_EQ(failureOf(asserted), "local_fence_unreadable");
  EXPECT_TRUE(prefs_.keys().empty());
}

TEST_F(FenceTest, AssertionsForFencedDeviceOnlyAndInvalidIds) {
  const Future<void> fencedLocal = fence_.assertLocalWritable(kFenced);
  const Future<void> fencedCloud = fence_.assertCloudWritable(kFenced);
  const Future<void> openShop = fence_.assertCloudWritable(kOtherFencedShop);
  const Future<void> invalid = fence_.assertLocalWritable("store_demo");
  loop_.runUntilIdle();
  EXPECT_EQ(failureOf(fencedLocal), "store_deleted");
  EXPECT_EQ(failureOf(fencedCloud), "store_deleted");
  EXPECT_EQ(failureOf(openShop), "no failure");
  EXPECT_EQ(failureOf(invalid), "FormatException: Invalid fence key");

  // The same shop passed the cloud check above. Once the scope holds it, cloud use must fail with
  // a message of its own. The loop runs before the question is asked, so the marker is in place.
  scope_.installForNewAccount(kOtherFencedShop);
  loop_.runUntilIdle();
  const Future<void> deviceOnly = fence_.assertCloudWritable(kOtherFencedShop);
  loop_.runUntilIdle();
  EXPECT_EQ(failureOf(deviceOnly), "ร้านนี้ยังใช้บนเครื่องนี้ กรุณายืนยันเจ้าของร้านก่อนใช้บริการคลาวด์");
}

TEST_F(FenceTest, FencedStoresLoadsMarkersOfEarlierRuns) {
  // A second fence on the same folder stands for the next start of the app: it has the files but
  // nothing in memory.
  DeferredStorage storage{loop_, temp_.path(), kAccountDeletionFenceMarkers};
  AccountDeletionLocalFence nextRun{storage, scope_};
  // isKnownFenced answers from memory, so the shop is unknown until fencedStores has loaded the
  // markers.
  EXPECT_FALSE(nextRun.isKnownFenced(kFenced));
  const Future<std::set<std::string>> fenced = nextRun.fencedStores();
  loop_.runUntilIdle();
  EXPECT_EQ(fenced.get(), std::set<std::string>{kFenced});
  EXPECT_TRUE(nextRun.isKnownFenced(kFenced));
}

TEST_F(FenceTest, ManyTextsCommitTogetherWithoutTheRefusedOnes) {
  const std::string other = "tamberlo_promotions_v1_" + std::string(kOtherFencedShop);
  const std::string fenced = "tamberlo_promotions_v1_" + std::string(kFenced);
  // The refused entry comes last: the others go round again, their texts whole.
  const Future<std::vector<bool>> written =
      deletionGuardedSetStrings(fence_, prefs_,
                                {{other, "kept"},
                                 {"tamberlo_members_v1", R"([{"storeId":"0891234567"},{"storeId":"0612345678"}])"},
                                 {fenced, "refused"}},
                                "not stored");
  loop_.runUntilIdle();
  // One flag per entry in the given order, true meaning refused. The members list is false because
  // it was stored, though shortened.
  EXPECT_EQ(written.get(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(prefs_.getString(other), "kept");
  EXPECT_EQ(prefs_.getString("tamberlo_members_v1"), R"([{"storeId":"0612345678"}])");
  EXPECT_FALSE(prefs_.containsKey(fenced));

  prefs_.failWrites(true);
  // Unlike the single write, a store failure here fails the future with the text passed in, and
  // the old value stays.
  const Future<std::vector<bool>> failed = deletionGuardedSetStrings(fence_, prefs_, {{other, "new"}}, "not stored");
  loop_.runUntilIdle();
  EXPECT_EQ(failureOf(failed), "not stored");
  EXPECT_EQ(prefs_.getString(other), "kept");
}

// Large texts are read on a worker thread; the fence keeps its word at any
// size.
class LargeValueFenceTest : public FenceTest {
 protected:
  // Rows of the open shop, padded past what the fence reads on the loop.
  static std::string openRows() {
    // 4000 rows of more than 70 bytes each come to about 300,000 bytes. Each row ends in a comma,
    // so a caller must add a last row or cut the comma off.
    std::string rows;
    for (int i = 0; i < 4000; ++i) {
      rows += R"({"id":"m_)" + std::to_string(i) + R"(","name":"สมชาย ใจดี","storeId":"0612345678"},)";
    }
    return rows;
  }
  Future<bool> writeLarge(const std::string& key, const std::string& value) {
    Future<bool> written = deletionGuardedSetString(largeFence_, prefs_, key, value);
    // runUntilIdle would not do: the loop can be idle while the worker is still reading. The time
    // limit keeps a lost answer from hanging the test.
    loop_.runUntil([&written] { return written.isDone(); }, std::chrono::seconds(30));
    return written;
  }
  // Built with the loop, unlike fence_. No install goes through it, so it learns of the fenced
  // shop from the marker file SetUp left.
  AccountDeletionLocalFence largeFence_{fenceStorage_, scope_, loop_};
};

TEST_F(LargeValueFenceTest, RowsOfAFencedShopAreStrippedAndTheRestWrittenAsItIs) {
  const std::string open = openRows();
  const std::string fencedRow = R"({"id":"m_x","storeId":"0891234567"})";
  // A row naming its owner twice belongs to the last one, as the parser reads it.
  const std::string namedTwice = R"({"id":"m_y","storeId":"0612345678","storeId":"0891234567"})";
  struct Case {
    const char* name;
    std::string value;
    std::string stored;
  };
  // Stored texts are compared exactly, so the rows that stay must keep their spelling. Removing a
  // row takes one comma with it, also for the last row, where the comma before it has to go.
  const std::vector<Case> cases = {
      {"open shop only", "[" + open + R"({"id":"end"}])", "[" + open + R"({"id":"end"}])"},
      {"fenced row in the middle", "[" + open + fencedRow + "," + open + R"({"id":"end"}])",
       "[" + open + open + R"({"id":"end"}])"},
      {"owner named twice", "[" + open + namedTwice + "]", "[" + open.substr(0, open.size() - 1) + "]"},
  };
  for (const auto& c : cases) {
    // Guards the test data: a shorter text might be read on the loop and miss the worker.
    ASSERT_GT(c.value.size(), 100'000u);
    const Future<bool> written = writeLarge("tamberlo_members_v1", c.value);
    ASSERT_FALSE(written.hasError()) << c.name << ": " << failureOf(written);
    EXPECT_TRUE(written.get()) << c.name;
    EXPECT_EQ(prefs_.getString("tamberlo_members_v1"), c.stored) << c.name;
  }
}

TEST_F(LargeValueFenceTest, AFencedShopsLargeRecordAndAnUnreadableListAreNotWritten) {
  const std::string padding(100'000, 'x');
  const Future<bool> record =
      writeLarge("tamberlo_sale_row_v1_a", R"({"storeId":"0891234567","note":")" + padding + "\"}");
  EXPECT_EQ(failureOf(record), "store_deleted");
  // The damage sits after 4000 good rows, none of which may be stored.
  const Future<bool> unreadable = writeLarge("tamberlo_members_v1", "[" + openRows() + "{not json");
  EXPECT_EQ(failureOf(unreadable), "local_cleanup_data_unreadable");
  EXPECT_TRUE(prefs_.keys().empty());
}

// Many small texts, as an import writes, are read on a worker in one step
// of the chain; the fenced shop's record among them is refused, and a list
// loses only its rows.
TEST_F(LargeValueFenceTest, ManyTextsAreCheckedTogetherAndOnlyTheFencedShopsAreKeptOut) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i < 300; ++i) {
    entries.emplace_back("tamberlo_sale_row_v1_open_" + std::to_string(i),
                         R"({"id":"s_)" + std::to_string(i) + R"(","storeId":"0612345678"})");
  }
  entries.emplace_back("tamberlo_sale_row_v1_fenced", R"({"id":"s_x","storeId":"0891234567"})");
  entries.emplace_back("tamberlo_members_v1", R"([{"storeId":"0891234567"},{"storeId":"0612345678"}])");
  const Future<std::vector<bool>> written = deletionGuardedSetStrings(largeFence_, prefs_, entries, "not stored");
  loop_.runUntil([&written] { return written.isDone(); }, std::chrono::seconds(30));
  ASSERT_FALSE(written.hasError()) << failureOf(written);
  std::vector<bool> refused(entries.size(), false);
  // The open records take indexes 0 to 299, the fenced one 300 and the list 301. The list stays
  // false because it is stored without the fenced row.
  refused[300] = true;
  EXPECT_EQ(written.get(), refused);
  EXPECT_EQ(prefs_.getString("tamberlo_sale_row_v1_open_299"), entries[299].second);
  EXPECT_FALSE(prefs_.containsKey("tamberlo_sale_row_v1_fenced"));
  EXPECT_EQ(prefs_.getString("tamberlo_members_v1"), R"([{"storeId":"0612345678"}])");
}

}  // namespace
}  // namespace tamberlo
