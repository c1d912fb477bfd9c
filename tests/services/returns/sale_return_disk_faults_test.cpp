#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "tests/services/returns/return_flow_world.hpp"
#include "tests/support/cloud_documents.hpp"
#include "tests/support/cloud_sync_world.hpp"
#include "tests/support/sqlite_file_faults.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

using testing::kReturnShop;

std::vector<std::string> faultRowPrefixes() { return {std::string(pref_keys::kSaleRowPrefix)}; }

// One device of the shop whose preferences file sits on a disk the test
// makes fail; its cloud is a file of its own that never fails.
struct ReturnDiskDevice {
  ReturnDiskDevice(const std::filesystem::path& folder, const std::string& prefsPath)
      : prefs(prefsPath, logger, std::chrono::seconds(5), faultRowPrefixes()),
        cloud(loop, (folder / "cloud.sqlite").string()),
        till(loop, cloud, clock, logger, folder / "till"),
        device(prefs, till.fence, till.scope, till, loop, clock) {
    settle(device.queue.hydrate(kReturnShop));
    device.stock({testing::stockProduct("p_a", 10)});
  }
  template <class T>
  Future<T> settle(Future<T> future, const std::function<void()>& afterEachTask = {}) {
    const auto done = [&] {
      if (afterEachTask) afterEachTask();
      return future.isDone();
    };
    for (int i = 0; i < 4000 && !done(); ++i) {
      loop.runUntil(done, std::chrono::milliseconds(20));
      loop.advance(std::chrono::milliseconds(50));
    }
    return future;
  }
  size_t creditNotesInCloud() const {
    size_t notes = 0;
    for (const auto& [path, doc] : cloud.list(CollectionPath(std::string("shopSales/") + kReturnShop + "/receipts"))) {
      if (path.id() != "s1") ++notes;
    }
    return notes;
  }
  double cloudStock() const {
    return testing::cloudDocument(cloud, std::string("shopProductPatches/") + kReturnShop)["patches"]["p_a"]["stock"]
        .get<double>();
  }
  // The credit note and the marked bill in the history, the stock raised
  // once in the patches.
  bool holdsTheReturn() {
    size_t notes = 0;
    for (const SaleRow& sale : device.queue.forStore(kReturnShop)) notes += sale->returnInfo ? 1 : 0;
    const SaleRow source = device.queue.get("s1", kReturnShop);
    const ProductPatchSet patches = settle(device.patches.loadAll(kReturnShop)).get();
    const ProductPatch* patch = patches.find("p_a");
    return notes == 1 && source && source->returnedQuantities.contains("a") && patch && (*patch)["stock"] == 11;
  }

  ManualScheduler loop;
  MemoryLogger logger;
  FixedClock clock{DateTime::local(2026, 3, 10, 9, 0, 0)};
  SqlitePreferences prefs;
  EmbeddedCloudStore cloud;
  testing::CloudTill till;
  testing::ReturnFlowDevice device;
};

// A return recorded from the page while the device's disk refuses writes:
// each refusal is told with the store's message and lost nowhere, and once
// the disk heals the same request is recorded once, one credit note and
// the stock raised once, on the device as after a restart.
class SaleReturnDiskFaultsTest : public ::testing::Test {
 protected:
  void TearDown() override { faults.heal(); }

  // A device of its own in a folder of its own, the bill in the cloud.
  void useFolder(const std::string& name) {
    folder = temp.path() / name;
    std::filesystem::create_directories(folder);
    path = (folder / "prefs.sqlite").string();
    ManualScheduler loop;
    EmbeddedCloudStore cloud(loop, (folder / "cloud.sqlite").string());
    testing::putCloudDocument(cloud, SaleReturnStore::receiptPath(kReturnShop, "s1"), testing::returnSource().toJson());
  }
  std::unique_ptr<ReturnDiskDevice> start() { return std::make_unique<ReturnDiskDevice>(folder, path); }
  ReturnRequest checked(ReturnDiskDevice& d) {
    auto request = d.settle(
        d.device.flow.check(testing::returnDraft(testing::returnSource(), {{"a", 1}}, {"a"}), testing::returnRights()));
    EXPECT_FALSE(request.hasError());
    return request.get().request;
  }
  // The request found pending after a restart, recorded again.
  void expectFinishedOnceAfterRestart() {
    auto d = start();
    const std::optional<ReturnRequest> pending = d->device.store.pending(kReturnShop);
    ASSERT_TRUE(pending) << "nothing left to finish the return";
    auto again = d->settle(d->device.flow.record(*pending, testing::returnRights()));
    ASSERT_TRUE(again.isDone());
    ASSERT_FALSE(again.hasError()) << errorText(again.exception());
    EXPECT_FALSE(again.get().localFailure);
    EXPECT_EQ(d->creditNotesInCloud(), 1u);
    EXPECT_EQ(d->cloudStock(), 11.0);
    EXPECT_FALSE(d->device.store.pending(kReturnShop));
    d = start();
    EXPECT_TRUE(d->holdsTheReturn());
  }

  testing::SqliteFileFaults& faults = testing::SqliteFileFaults::installed();
  testing::HealSqliteFilesOnExit heal;
  TempFolder temp;
  std::filesystem::path folder;
  std::string path;
};

TEST_F(SaleReturnDiskFaultsTest, ARefusedPendingRequestIsToldAndNothingReachesTheCloud) {
  useFolder("pending");
  auto d = start();
  const ReturnRequest request = checked(*d);
  faults.failEveryWrite(path, SQLITE_FULL);
  auto refused = d->settle(d->device.flow.record(request, testing::returnRights()));
  faults.heal();
  ASSERT_TRUE(refused.isDone());
  ASSERT_TRUE(refused.hasError());
  EXPECT_EQ(errorText(refused.exception()), "บันทึกรายการรอตรวจสอบไม่ได้ กรุณาลองใหม่");
  EXPECT_EQ(d->creditNotesInCloud(), 0u);
  EXPECT_FALSE(d->device.store.pending(kReturnShop));

  auto recorded = d->settle(d->device.flow.record(request, testing::returnRights()));
  ASSERT_TRUE(recorded.isDone());
  ASSERT_FALSE(recorded.hasError()) << errorText(recorded.exception());
  EXPECT_FALSE(recorded.get().localFailure);
  EXPECT_EQ(d->creditNotesInCloud(), 1u);
  d = start();
  EXPECT_TRUE(d->holdsTheReturn());
  EXPECT_FALSE(d->device.store.pending(kReturnShop));
}

// The cloud took the return but the device's history write is refused: the
// page is told, and the request stays pending so that recording it again
// brings the device in line.
TEST_F(SaleReturnDiskFaultsTest, AHistoryWriteRefusedAfterTheCloudKeepsTheRequestToFinish) {
  for (const bool everyWrite : {false, true}) {
    SCOPED_TRACE(everyWrite ? "every write refused" : "one write refused");
    useFolder(everyWrite ? "every" : "one");
    auto d = start();
    const ReturnRequest request = checked(*d);
    // The disk refuses from the moment the history takes the credit note,
    // which the cloud has recorded by then.
    bool refusing = false;
    const Subscription refuse = d->device.queue.listen([&] {
      if (refusing || !d->device.queue.get(request.id, kReturnShop)) return;
      refusing = true;
      if (everyWrite) {
        faults.failEveryWrite(path, SQLITE_FULL);
      } else {
        faults.failNextWrite(path, SQLITE_FULL);
      }
    });
    auto recorded = d->settle(d->device.flow.record(request, testing::returnRights()));
    ASSERT_TRUE(refusing);
    EXPECT_EQ(d->creditNotesInCloud(), 1u);
    ASSERT_TRUE(recorded.isDone());
    ASSERT_FALSE(recorded.hasError()) << errorText(recorded.exception());
    EXPECT_TRUE(recorded.get().localFailure) << "the page is told";
    faults.heal();
    d.reset();
    ASSERT_NO_FATAL_FAILURE(expectFinishedOnceAfterRestart());
  }
}

}  // namespace
}  // namespace tamberlo
