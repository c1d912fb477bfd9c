/*
 * Checks the report a till sends about itself: counts of waiting sales, a lasting device id and
 * the answer to a remote command. The fixture runs DeviceReport over a fake cloud and a queue with
 * one waiting sale, and steers it through callbacks that read its members. A first report makes
 * the device id, which is part of the cloud keys, so tests that place a command or a document
 * report once beforehand.
 */
#include "services/system/device_report.hpp"

#include <gtest/gtest.h>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "tests/support/cloud_documents.hpp"
#include "tests/support/cloud_sync_world.hpp"
#include "tests/support/sale_queue_world.hpp"

namespace tamberlo {
namespace {

using testing::cloudDocument;
using testing::putCloudDocument;
using Json = nlohmann::ordered_json;

constexpr const char* kReportShop = "0891112222";

SaleRow saleRow(bool synced, bool stockApplied, SaleStatus status, std::string shop = kReportShop) {
  Sale sale = testing::sampleSale("s", shop);
  sale.cloudSynced = synced;
  sale.stockApplied = stockApplied;
  sale.status = status;
  return std::make_shared<const Sale>(sale);
}

// Rows 1, 2 and 5 are not synced, which gives 3 sales. For stock, rows 1, 3 and 5 are active
// without stock applied, which also gives 3. The voided row 2 drops out there, and row 6 belongs
// to another shop.
TEST(DeviceReportCountsTest, VoidedSalesWaitForUploadButNotForStock) {
  const PendingSaleCounts counts = countPendingSales(
      {
          saleRow(false, false, SaleStatus::active),
          saleRow(false, false, SaleStatus::voided),
          saleRow(true, false, SaleStatus::active),
          saleRow(true, true, SaleStatus::active),
          saleRow(false, false, SaleStatus::active, "089-111-2222"),
          saleRow(false, false, SaleStatus::active, "0893334444"),
      },
      kReportShop);
  EXPECT_EQ(counts.sales, 3) << "the shop's code in another form counts, another shop does not";
  EXPECT_EQ(counts.stock, 3);
}

class DeviceReportTest : public ::testing::Test {
 protected:
  // Stores one sale that is neither synced nor applied to stock, the source of the 1 that tests
  // expect in pendingSales and pendingStock. The callbacks read shop_ and shown_ when called, so a
  // test can sign out in the middle of a report.
  void SetUp() override {
    queue_ = sales_.queue(prefs_, w_.loop, w_.logger);
    w_.settle(queue_->hydrate(""));
    Sale waiting = testing::sampleSale("s1", kReportShop);
    w_.settle(queue_->enqueue(waiting));
    report_ =
        std::make_unique<DeviceReport>(DeviceReportSources{.preferences = prefs_,
                                                           .documents = w_.till.client.documents(),
                                                           .scope = w_.till.scope,
                                                           .scheduler = w_.loop,
                                                           .sales = [this]() -> MemorySaleQueue& { return *queue_; },
                                                           .signedInShop = [this] { return shop_; },
                                                           .shown = [this] { return shown_; },
                                                           .clearImageCache = [this] { ++cleared_; },
                                                           .version = "v1.1.3"});
  }
  void report() { w_.settle(report_->run()); }
  // Empty until a report has stored an id, so key() is of use only after the first report.
  std::string deviceId() const { return prefs_.getString(pref_keys::kDiagnosticsDeviceId).value_or(""); }
  std::string key() const { return std::string(kReportShop) + "_" + deviceId(); }
  Json health() const { return cloudDocument(w_.store, "deviceHealth/" + key()); }
  void command(const Json& data) { putCloudDocument(w_.store, "deviceCommands/" + key(), data); }

  // The queue and the report refer to the members above them. The report is declared last and so
  // is destroyed first.
  testing::CloudSyncWorld w_;
  MemoryPreferences prefs_;
  testing::SaleQueueWorld sales_{w_.temp.path() / "queue"};
  std::unique_ptr<MemorySaleQueue> queue_;
  std::string shop_ = kReportShop;
  bool shown_ = true;
  int cleared_ = 0;
  std::unique_ptr<DeviceReport> report_;
};

TEST_F(DeviceReportTest, WritesTheWholeHealthDocumentUnderAStableDeviceId) {
  report();
  const std::string first = deviceId();
  EXPECT_EQ(first.size(), 36u);
  const Json doc = health();
  EXPECT_EQ(doc["storeId"], kReportShop);
  EXPECT_EQ(doc["deviceId"], first);
  EXPECT_EQ(doc["platform"], "windows");
  EXPECT_EQ(doc["version"], "v1.1.3");
  EXPECT_EQ(doc["pendingSales"], 1);
  EXPECT_EQ(doc["pendingStock"], 1);
  EXPECT_EQ(doc["lastImageCacheCommand"], "");
  EXPECT_FALSE(doc["reportedAt"].is_null());
  // The id is read back from the preferences, so a second report must go to the same document and
  // not start a new one.
  report();
  EXPECT_EQ(deviceId(), first);
}

// The cases run in order against one device, and clearedAfter is a running total. The same nonce
// twice leaves it at 1, and a new nonce takes it to 2.
TEST_F(DeviceReportTest, AClearImageCacheCommandRunsOncePerNewTextNonce) {
  report();
  struct Case {
    Json command;
    int clearedAfter;
    const char* lastCommand;
  };
  // A missing nonce and the number 7 are both passed over, as just a text counts. The reboot row
  // must not use up n1, because the row after it runs its command with that same nonce.
  const std::vector<Case> cases = {
      {{{"operation", "clear_image_cache"}}, 0, ""},
      {{{"operation", "clear_image_cache"}, {"nonce", 7}}, 0, ""},
      {{{"operation", "reboot"}, {"nonce", "n1"}}, 0, ""},
      {{{"operation", "clear_image_cache"}, {"nonce", "n1"}}, 1, "n1"},
      {{{"operation", "clear_image_cache"}, {"nonce", "n1"}}, 1, "n1"},
      {{{"operation", "clear_image_cache"}, {"nonce", "n2"}}, 2, "n2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.dump());
    command(c.command);
    report();
    EXPECT_EQ(cleared_, c.clearedAfter);
    EXPECT_EQ(health()["lastImageCacheCommand"], c.lastCommand);
  }
}

// The demo shop and an empty shop code are tried first. Then the shop that reports in the other
// tests is made device-only and must fall silent as well.
TEST_F(DeviceReportTest, DemoDeviceOnlyAndSignedOutShopsNeverReport) {
  for (const std::string& shop : {std::string(DemoShop::kShopCode), std::string()}) {
    shop_ = shop;
    report();
  }
  EXPECT_TRUE(cloudDocument(w_.store, "deviceHealth/" + std::string(DemoShop::kShopCode) + "_" + deviceId()).is_null());
  shop_ = kReportShop;
  w_.settle(w_.till.scope.installForNewAccount(kReportShop));
  report();
  EXPECT_TRUE(health().is_null());
  EXPECT_EQ(cleared_, 0);
}

// The hung read has to end the report quietly: no error, no write, and no block on the report
// after it.
TEST_F(DeviceReportTest, ACommandReadThatNeverAnswersEndsAtSixSecondsWithoutAHealthWrite) {
  report();  // makes the device id
  // The marker serves twice: while it is there no report has written, and its absence later shows
  // a full replacement and not a merge.
  putCloudDocument(w_.store, "deviceHealth/" + key(), {{"marker", true}});
  w_.till.client.faults().hangNext(1);
  // Not settled through report(), because that would advance the clock past the moments checked
  // below.
  Future<void> hung = report_->run();
  // 5900 ms stays just under the limit of six seconds, and the 200 ms added below make 6100 and
  // cross it.
  w_.loop.advance(std::chrono::milliseconds(5900));
  EXPECT_FALSE(hung.isDone());
  EXPECT_TRUE(report_->reporting());
  Future<void> overlapping = report_->run();
  EXPECT_TRUE(overlapping.isDone()) << "a tick during a report does nothing";
  w_.loop.advance(std::chrono::milliseconds(200));
  EXPECT_TRUE(hung.isDone());
  EXPECT_FALSE(hung.hasError());
  EXPECT_EQ(health()["marker"], true);
  report();
  EXPECT_TRUE(health()["marker"].is_null()) << "the next tick reports again, replacing the whole document";
  EXPECT_EQ(health()["pendingSales"], 1);
}

// The shop is signed in when the report starts and gone when the command arrives, so it has to be
// checked again after the read.
TEST_F(DeviceReportTest, ASignOutDuringTheCommandReadRunsNoCommand) {
  report();
  command({{"operation", "clear_image_cache"}, {"nonce", "n1"}});
  // The delay keeps the read open long enough for the sign-out on the line after the start to fall
  // inside it.
  w_.till.client.faults().setDelay(std::chrono::milliseconds(500));
  Future<void> running = report_->run();
  shop_ = "";
  w_.settle(running);
  EXPECT_EQ(cleared_, 0);
  // The nonce is not stored either, so the command is not recorded as done.
  EXPECT_EQ(
      prefs_.getString(std::string(pref_keys::kImageCacheCommandPrefix) + std::string(kReportShop) + "_" + deviceId()),
      std::nullopt);
}

}  // namespace
}  // namespace tamberlo
