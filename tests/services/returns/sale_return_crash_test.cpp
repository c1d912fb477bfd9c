#include <gtest/gtest.h>

#include <cstdlib>

#include "core/pref_keys.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "tests/services/returns/return_flow_world.hpp"
#include "tests/support/cloud_documents.hpp"
#include "tests/support/cloud_sync_world.hpp"
#include "tests/support/crash_child.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

using testing::kReturnShop;

// Set in the environment of the child process.
constexpr const char* kReturnChildVariable = "TAMBERLO_SALE_RETURN_CRASH_CHILD";
constexpr const char* kRecordedLine = "recorded";
constexpr double kSharedStock = 10;

std::filesystem::path returnPrefsIn(const std::filesystem::path& folder) { return folder / "prefs.sqlite"; }
std::string returnCloudIn(const std::filesystem::path& folder) { return (folder / "cloud.sqlite").string(); }

std::vector<std::string> returnRowPrefixes() { return {std::string(pref_keys::kSaleRowPrefix)}; }

// Preferences that mark each write as a step, numbered, so that kills land
// between every two writes of the recording.
class ReturnReportingPreferences : public SqlitePreferences {
 public:
  ReturnReportingPreferences(const std::filesystem::path& folder, Logger& logger, testing::CrashChild& child)
      : SqlitePreferences(returnPrefsIn(folder).string(), logger, std::chrono::seconds(5), returnRowPrefixes()),
        child_(child) {}
  bool setString(std::string_view key, std::string_view value) override {
    return told(SqlitePreferences::setString(key, value));
  }
  bool setStrings(const std::vector<std::pair<std::string, std::string>>& entries) override {
    return told(SqlitePreferences::setStrings(entries));
  }
  bool remove(std::string_view key) override { return told(SqlitePreferences::remove(key)); }
  Future<bool> commitStrings(Scheduler& scheduler, std::vector<std::pair<std::string, std::string>> entries,
                             std::vector<std::string> removals) override {
    const bool stored = co_await SqlitePreferences::commitStrings(scheduler, std::move(entries), std::move(removals));
    co_return told(stored);
  }

 private:
  bool told(bool stored) {
    child_.step("#write" + std::to_string(++writes_));
    return stored;
  }
  testing::CrashChild& child_;
  int writes_ = 0;
};

// One device of the shop on files: the cloud, its markers and preferences.
struct ReturnCrashDevice {
  ReturnCrashDevice(const std::filesystem::path& folder, Preferences& preferences)
      : cloud(loop, returnCloudIn(folder)),
        till(loop, cloud, clock, logger, folder / "till"),
        device(preferences, till.fence, till.scope, till, loop, clock) {
    settle(device.queue.hydrate(kReturnShop));
    device.stock({testing::stockProduct("p_a", kSharedStock)});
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

  ManualScheduler loop;
  MemoryLogger logger;
  FixedClock clock{DateTime::local(2026, 3, 10, 9, 0, 0)};
  EmbeddedCloudStore cloud;
  testing::CloudTill till;
  testing::ReturnFlowDevice device;
};

// The child: records one restocked return of one unit, marking every write
// and the moment the cloud holds the credit note as a step.
TEST(SaleReturnCrashChild, RecordsAReturnUntilKilled) {
  const auto child = testing::CrashChild::fromEnvironment(kReturnChildVariable);
  if (!child) GTEST_SKIP() << "runs only as the child of the return crash test";
  MemoryLogger logger;
  ReturnReportingPreferences prefs(child->folder(), logger, *child);
  ReturnCrashDevice d(child->folder(), prefs);
  auto checked = d.settle(
      d.device.flow.check(testing::returnDraft(testing::returnSource(), {{"a", 1}}, {"a"}), testing::returnRights()));
  ASSERT_FALSE(checked.hasError());
  const ReturnRequest request = checked.get().request;
  const std::string notePath = SaleReturnStore::receiptPath(kReturnShop, request.id);
  bool inCloud = false;
  auto recorded = d.settle(d.device.flow.record(request, testing::returnRights()), [&] {
    if (!inCloud && !testing::cloudDocument(d.cloud, notePath).is_null()) {
      inCloud = true;
      child->step("#cloud");
    }
  });
  ASSERT_TRUE(recorded.isDone() && !recorded.hasError());
  child->step(kRecordedLine);
}

// What the cloud holds of the return: all of it or none.
struct CloudReturn {
  size_t creditNotes = 0;
  bool whole = false;
  bool none = false;
};

CloudReturn cloudReturnOf(const EmbeddedCloudStore& cloud) {
  CloudReturn found;
  for (const auto& [path, doc] : cloud.list(CollectionPath(std::string("shopSales/") + kReturnShop + "/receipts"))) {
    if (path.id() != "s1") ++found.creditNotes;
  }
  const auto sales = testing::cloudDocument(cloud, std::string("shopSales/") + kReturnShop);
  const auto source = testing::cloudDocument(cloud, SaleReturnStore::receiptPath(kReturnShop, "s1"));
  const auto patches = testing::cloudDocument(cloud, std::string("shopProductPatches/") + kReturnShop);
  const bool counted = !sales.is_null() && sales["creditNoteCounters"]["2026"] == 1;
  const bool returned = source.contains("returnedQuantities") && source["returnedQuantities"]["a"] == 1.0;
  const bool raised = !patches.is_null() && patches["patches"]["p_a"]["stock"] == kSharedStock + 1;
  found.whole = found.creditNotes == 1 && counted && returned && raised;
  found.none = found.creditNotes == 0 && sales.is_null() && !returned && patches.is_null();
  return found;
}

// Every local effect of the recording: the credit note and the marked bill
// in the history, the committed stock in the patches, catalogue and ledger.
bool deviceHoldsTheReturn(ReturnCrashDevice& d) {
  size_t notes = 0;
  for (const SaleRow& sale : d.device.queue.forStore(kReturnShop)) notes += sale->returnInfo ? 1 : 0;
  const SaleRow source = d.device.queue.get("s1", kReturnShop);
  const ProductPatchSet patches = d.settle(d.device.patches.loadAll(kReturnShop)).get();
  const ProductPatch* patch = patches.find("p_a");
  return notes == 1 && source && source->returnedQuantities.contains("a") && patch &&
         (*patch)["stock"] == kSharedStock + 1;
}

void prepareRound(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  ManualScheduler loop;
  EmbeddedCloudStore cloud(loop, returnCloudIn(folder));
  testing::putCloudDocument(cloud, SaleReturnStore::receiptPath(kReturnShop, "s1"), testing::returnSource().toJson());
}

// After the kill: the cloud holds the whole return or none of it, the device
// every local effect or the pending request, and recording that request
// again leaves one credit note and the stock raised once.
void expectWholeAfterRestart(const std::filesystem::path& folder, const testing::CrashChildEnd& end) {
  MemoryLogger logger;
  SqlitePreferences prefs(returnPrefsIn(folder).string(), logger, std::chrono::seconds(5), returnRowPrefixes());
  ReturnCrashDevice d(folder, prefs);
  const CloudReturn cloud = cloudReturnOf(d.cloud);
  ASSERT_TRUE(cloud.whole || cloud.none) << "half a return in the cloud";
  if (end.passed("#cloud")) ASSERT_TRUE(cloud.whole);
  const std::optional<ReturnRequest> pending = d.device.store.pending(kReturnShop);
  if (!pending) {
    ASSERT_EQ(deviceHoldsTheReturn(d), cloud.whole) << "the device is out of step with nothing to finish it";
    return;
  }
  auto again = d.settle(d.device.flow.record(*pending, testing::returnRights()));
  ASSERT_TRUE(again.isDone() && !again.hasError());
  EXPECT_FALSE(again.get().localFailure);
  const CloudReturn after = cloudReturnOf(d.cloud);
  EXPECT_TRUE(after.whole) << "one credit note, the stock raised once";
  EXPECT_EQ(after.creditNotes, 1u);
  EXPECT_TRUE(deviceHoldsTheReturn(d));
  EXPECT_FALSE(d.device.store.pending(kReturnShop));
}

// Kills a child recording the return at its `number`th step; answers
// whether it got through the whole recording first.
bool killRound(const std::filesystem::path& folder, size_t number) {
  prepareRound(folder);
  const testing::CrashChildRun run{kReturnChildVariable, "SaleReturnCrashChild.RecordsAReturnUntilKilled"};
  testing::CrashChildEnd end;
  [&] {
    ASSERT_NO_FATAL_FAILURE(end = testing::runCrashChild(run, folder, static_cast<int>(number), {.number = number}));
    ASSERT_NO_FATAL_FAILURE(expectWholeAfterRestart(folder, end));
  }();
  return end.passed(kRecordedLine);
}

TEST(SaleReturnCrashTest, AReturnKilledAtAnyStepIsWholeOrFinishedByRecordingItAgain) {
  if (std::getenv(kReturnChildVariable) != nullptr) GTEST_SKIP();
  TempFolder temp;
  // Each step in turn, until the child got through the whole recording.
  size_t number = 0;
  for (bool through = false; !through;) {
    ++number;
    SCOPED_TRACE("killed at step " + std::to_string(number));
    ASSERT_NO_FATAL_FAILURE(through = killRound(temp.path() / ("step" + std::to_string(number)), number));
    ASSERT_LT(number, 60u);
  }
  EXPECT_GE(number, 5u) << "the pending write, the cloud, the history, the patches and the forget";
}

}  // namespace
}  // namespace tamberlo
