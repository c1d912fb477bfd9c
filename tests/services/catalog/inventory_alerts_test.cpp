/*
 * Tests stock, expiry and new-product alerts against in-memory preferences, a recording log and a
 * settable clock. A test fills the index and the ledger with load, starts a scan, lets run drive
 * the loop until the future is done, and reads the entries, newest first. Repeats are held back by
 * a claim record in the preferences, keyed by kind, product and day, so tests that scan more than
 * once depend on the clock and on what earlier scans claimed. The static helpers for expiry days
 * and quantity labels are checked on their own.
 */
#include "services/catalog/inventory_alerts.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/async/manual_scheduler.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "tests/support/fence_world.hpp"
#include "tests/support/recording_notification_log.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kAlertsShop = "0812223333";
// The record is kept per shop: the key ends in the shop's id, so this must change together with
// kAlertsShop.
const std::string kClaimsKey = "tamberlo_inv_alert_dedupe_v1_0812223333";

// Both switches start on, so a test turns off the one it wants to see respected. With an empty
// unit the alert text falls back to ชิ้น.
Product tracked(const std::string& id, const std::string& name, std::string unit = "") {
  Product p;
  p.id = id;
  p.storeId = kAlertsShop;
  p.name = name;
  p.unit = std::move(unit);
  p.trackStock = true;
  p.lowStockAlert = true;
  return p;
}

class InventoryAlertsTest : public ::testing::Test {
 protected:
  void SetUp() override { session_.storeId = kAlertsShop; }

  // Products left out of levels get no ledger entry, which is how a test sets up a product the
  // ledger has never heard of.
  void load(std::vector<Product> products, std::map<std::string, double> levels) {
    index_.replaceAll(products);
    for (auto& [id, level] : levels) ledger_.set(id, level);
  }
  // The ASSERT lines end just this helper, not the calling test, which goes on with its own checks
  // after a failure here.
  void run(Future<void> future) {
    loop_.runUntilIdle();
    ASSERT_TRUE(future.isDone());
    ASSERT_FALSE(future.hasError());
  }
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (const auto& n : log_.entries()) out.push_back(n.title);
    return out;
  }

  // alerts_ comes last because it is built from the members above it: its references must already
  // be alive, and it is destroyed before them. Its lambdas read session_, index_ and ledger_ at
  // each call, so a test may change these after construction.
  ManualScheduler loop_;
  TempFolder temp_;
  testing::FenceWorld shell_{temp_.path()};
  LocalShopCloudScope& scope_ = shell_.scope;
  AccountDeletionLocalFence& fence_ = shell_.fence;
  MemoryPreferences prefs_;
  MemoryLogger logger_;
  FixedClock clock_{DateTime::local(2026, 3, 10, 9, 0, 0)};
  StoreSession session_;
  CatalogIndex index_;
  StockLedger ledger_;
  testing::RecordingNotificationLog log_;
  InventoryAlerts alerts_{InventoryAlertContext{
      .session = [this] { return std::optional<StoreSession>(session_); },
      .catalog = [this] { return &index_; },
      .stock = [this] { return &ledger_; },
      .notifications = log_,
      .preferences = prefs_,
      .fence = fence_,
      .clock = clock_,
      .logger = logger_,
  }};
};

TEST_F(InventoryAlertsTest, LowStockAlertsFollowTheThresholdAndTheProductsSwitches) {
  Product untracked = tracked("p_off", "ปิดสต็อก");
  untracked.trackStock = false;
  Product quiet = tracked("p_quiet", "ไม่เตือน");
  quiet.lowStockAlert = false;
  // The threshold includes 5: level 5 alerts as running low and 5.5 does not. Zero, a negative
  // level and a missing ledger entry, which counts as 0, alert as out of stock. The two products
  // with a switch off stay silent even at 0, so seven products give four entries.
  load({tracked("p_five", "น้ำดื่ม"), tracked("p_over", "นม"), tracked("p_zero", "ไข่", "ฟอง"), tracked("p_neg", "ขนม"),
        tracked("p_none", "ไม่มีในบัญชี"), untracked, quiet},
       {{"p_five", 5}, {"p_over", 5.5}, {"p_zero", 0}, {"p_neg", -2}, {"p_off", 0}, {"p_quiet", 0}});

  run(alerts_.scanInventoryAlerts(kAlertsShop));
  ASSERT_EQ(log_.entries().size(), 4u);
  struct Expected {
    const char* title;
    const char* body;
    double amount;
  };
  // Newest first.
  const Expected expected[] = {
      {"สินค้าหมดสต็อก", "ไม่มีในบัญชี · คงเหลือ 0 ชิ้น", 0},
      {"สินค้าหมดสต็อก", "ขนม · คงเหลือ -2 ชิ้น", -2},
      {"สินค้าหมดสต็อก", "ไข่ · คงเหลือ 0 ฟอง", 0},
      {"สินค้าใกล้หมดสต็อก", "น้ำดื่ม · คงเหลือ 5 ชิ้น", 5},
  };
  for (size_t i = 0; i < 4; ++i) {
    const auto& entry = log_.entries()[i];
    EXPECT_EQ(entry.title, expected[i].title) << i;
    EXPECT_EQ(entry.body, expected[i].body) << i;
    EXPECT_EQ(entry.type, ShopNotificationType::lowStock);
    EXPECT_EQ(entry.storeId, kAlertsShop);
    // Checked with ASSERT because the next line dereferences the optional.
    ASSERT_TRUE(entry.amount.has_value());
    EXPECT_DOUBLE_EQ(*entry.amount, expected[i].amount);
  }
}

TEST_F(InventoryAlertsTest, EachAlertIsWrittenOncePerDeviceDay) {
  Product milk = tracked("p_milk", "นม");
  // Two days before expiry and with a level of 1, this one product raises both kinds of alert, and
  // each kind is claimed separately.
  milk.expiresAt = DateTime::local(2026, 3, 12);
  load({milk}, {{"p_milk", 1}});

  run(alerts_.scanInventoryAlerts(kAlertsShop));
  EXPECT_EQ(titles(), (std::vector<std::string>{"สินค้าใกล้หมดอายุ", "สินค้าใกล้หมดสต็อก"}));
  clock_.set(DateTime::local(2026, 3, 10, 23, 59, 0));
  run(alerts_.scanInventoryAlerts(""));  // the session's shop
  EXPECT_EQ(log_.entries().size(), 2u) << "nothing new on the same day";

  // Two minutes after the scan at 23:59, but on a new date: the claim follows the calendar day,
  // not 24 hours passed.
  clock_.set(DateTime::local(2026, 3, 11, 0, 1, 0));
  run(alerts_.scanInventoryAlerts(kAlertsShop));
  EXPECT_EQ(log_.entries().size(), 4u) << "after midnight the alerts come again";
  EXPECT_EQ(log_.entries()[0].body, "นม · เหลือ 1 วัน · 12 มี.ค. 2026");
}

TEST_F(InventoryAlertsTest, NearExpiryCountsCalendarDays) {
  struct Case {
    DateTime expiry;
    const char* body;  // empty: no alert
  };
  // Now is 10 March, 09:00. The window includes day 30: 9 April is 21 + 9 = 30 days off and
  // alerts, 10 April is 31 and does not. An expiry at 01:00 today is past by the clock but still
  // counts as today, and 7 March 23:59 is 3 days ago by date though less than 60 hours have gone
  // by.
  const Case cases[] = {
      {DateTime::local(2026, 4, 9, 23, 0, 0), "สินค้า · เหลือ 30 วัน · 9 เม.ย. 2026"},
      {DateTime::local(2026, 4, 10), ""},
      {DateTime::local(2026, 3, 10, 1, 0, 0), "สินค้า · หมดอายุวันนี้ · 10 มี.ค. 2026"},
      {DateTime::local(2026, 3, 7, 23, 59, 0), "สินค้า · หมดอายุแล้ว 3 วัน · 7 มี.ค. 2026"},
  };
  for (const auto& c : cases) {
    // Each case needs its own preferences and log: the product id and the day are the same
    // throughout, so a shared claim record would silence the cases after the first alert.
    MemoryPreferences fresh;
    testing::RecordingNotificationLog log;
    Product product = tracked("p_x", "สินค้า");
    product.lowStockAlert = false;
    product.expiresAt = c.expiry;
    CatalogIndex index;
    index.replaceAll({product});
    // The near-expiry scan works without a session or a ledger, since the shop is passed in and
    // stock plays no part.
    InventoryAlerts alerts({.session = nullptr,
                            .catalog = [&] { return &index; },
                            .stock = nullptr,
                            .notifications = log,
                            .preferences = fresh,
                            .fence = fence_,
                            .clock = clock_,
                            .logger = logger_});
    run(alerts.scanAndLogNearExpiry(kAlertsShop));
    if (std::string(c.body).empty()) {
      EXPECT_TRUE(log.entries().empty()) << c.expiry.toIso8601String();
    } else {
      ASSERT_EQ(log.entries().size(), 1u) << c.body;
      EXPECT_EQ(log.entries()[0].body, c.body);
      EXPECT_EQ(log.entries()[0].type, ShopNotificationType::nearExpiry);
      EXPECT_FALSE(log.entries()[0].amount.has_value());
    }
  }
  Product none = tracked("p_y", "ไม่มีวันหมดอายุ");
  EXPECT_FALSE(InventoryAlerts::productDaysUntilExpiry(none, clock_.now()).has_value());
  EXPECT_FALSE(InventoryAlerts::productIsNearExpiry(none, clock_.now()));
}

TEST_F(InventoryAlertsTest, ClaimRecordDropsOldAndMalformedEntries) {
  // On 10 March the entry of 7 March is kept and that of 6 March is dropped, along with one that
  // has no date part and one whose date cannot be read.
  prefs_.setString(kClaimsKey, Json{{"lowStock:p_a:20260307", true},
                                    {"lowStock:p_b:20260306", true},
                                    {"nearExpiry:p_c", true},
                                    {"lowStock:p_d:garbage", true}}
                                   .dump());
  // Blanks around the product and shop ids are trimmed before the key is formed; otherwise this
  // claim would miss the one for plain p_e below.
  auto granted = alerts_.claimDedupe("lowStock", " p_e ", " 0812223333 ");
  loop_.runUntilIdle();
  ASSERT_TRUE(granted.get());
  EXPECT_EQ(Json::parse(*prefs_.getString(kClaimsKey)),
            (Json{{"lowStock:p_a:20260307", true}, {"lowStock:p_e:20260310", true}}));

  auto again = alerts_.claimDedupe("lowStock", "p_e", kAlertsShop);
  loop_.runUntilIdle();
  EXPECT_FALSE(again.get());
  auto otherKind = alerts_.claimDedupe("nearExpiry", "p_e", kAlertsShop);
  loop_.runUntilIdle();
  EXPECT_TRUE(otherKind.get());
  // A blank product or shop is refused at once: the future is read without running the loop.
  EXPECT_FALSE(alerts_.claimDedupe("lowStock", "  ", kAlertsShop).get());
  EXPECT_FALSE(alerts_.claimDedupe("lowStock", "p_e", "").get());
}

TEST_F(InventoryAlertsTest, UnreadableClaimRecordGrantsEveryClaimAndStays) {
  prefs_.setString(kClaimsKey, "{not json");
  // The second round proves that nothing was stored: had the first claim been recorded, this one
  // would be refused. A damaged record therefore repeats alerts rather than losing them, and logs
  // one line per attempt.
  for (int i = 0; i < 2; ++i) {
    auto granted = alerts_.claimDedupe("lowStock", "p_a", kAlertsShop);
    loop_.runUntilIdle();
    EXPECT_TRUE(granted.get());
  }
  EXPECT_EQ(*prefs_.getString(kClaimsKey), "{not json");
  int lines = 0;
  for (const auto& line : logger_.lines()) lines += line.starts_with("inv alert dedupe failed: ") ? 1 : 0;
  EXPECT_EQ(lines, 2);

  // Valid JSON that is not an object counts as empty and is replaced.
  prefs_.setString(kClaimsKey, "[1,2]");
  auto granted = alerts_.claimDedupe("lowStock", "p_a", kAlertsShop);
  loop_.runUntilIdle();
  EXPECT_TRUE(granted.get());
  EXPECT_EQ(Json::parse(*prefs_.getString(kClaimsKey)), (Json{{"lowStock:p_a:20260310", true}}));
}

TEST_F(InventoryAlertsTest, NoShopWritesNothing) {
  session_.storeId = "";
  load({tracked("p_a", "น้ำ")}, {{"p_a", 0}});
  // A blank argument falls back to the session's shop, which is blank too. The low-stock check
  // below takes no shop and relies on the session alone.
  run(alerts_.scanInventoryAlerts("  "));
  run(alerts_.checkAndLogLowStock({"p_a"}));
  EXPECT_TRUE(log_.entries().empty());
  EXPECT_FALSE(prefs_.containsKey(kClaimsKey));
}

TEST_F(InventoryAlertsTest, NewProductAlertWordsThePrice) {
  struct Case {
    double price;
    const char* body;
  };
  // A whole price is printed bare, without separator or decimals, while a fractional one gets
  // both.
  const Case cases[] = {{1200, "กาแฟ · ราคา 1200 บาท"}, {1200.5, "กาแฟ · ราคา 1,200.50 บาท"}};
  for (const auto& c : cases) {
    Product product = tracked("p_new", "กาแฟ");
    product.price = c.price;
    // Needs no loop run, as the entry is there when the call returns. It is not limited per day
    // either: the same id is logged again in the second round, and front() is then the newer
    // entry.
    alerts_.logNewProductNotification(product);
    const auto& entry = log_.entries().front();
    EXPECT_EQ(entry.title, "เพิ่มสินค้าใหม่");
    EXPECT_EQ(entry.body, c.body);
    EXPECT_EQ(entry.type, ShopNotificationType::newProduct);
    EXPECT_DOUBLE_EQ(*entry.amount, c.price);
  }
}

// A device whose zone moves its clocks still counts whole calendar days.
TEST(InventoryAlertExpiryTest, DaysAcrossAClockChange) {
  const char* saved = std::getenv("TZ");
  // Copied before setenv, which may overwrite the memory getenv points to.
  const std::string previous = saved ? saved : "";
  ::setenv("TZ", "America/New_York", 1);
  ::tzset();
  Product product;
  product.expiresAt = DateTime::local(2026, 3, 7, 12, 0, 0);
  // New York skips an hour on 8 March 2026, so noon on the 7th to 00:30 on the 10th is 59.5 hours,
  // which whole-day division would call 2 days; by date it is 3. The second pair runs from 23:00
  // on the 1st to noon on the 7th: 6 dates apart, but under 6 × 24 hours.
  const auto days = InventoryAlerts::productDaysUntilExpiry(product, DateTime::local(2026, 3, 10, 0, 30, 0));
  const auto ahead = InventoryAlerts::productDaysUntilExpiry(product, DateTime::local(2026, 3, 1, 23, 0, 0));
  // Puts the zone back before the checks, for the tests that follow in this process. A variable
  // that was unset is removed again, because an empty TZ does not mean the same as none.
  if (saved) {
    ::setenv("TZ", previous.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
  EXPECT_EQ(days, -3);
  EXPECT_EQ(ahead, 6);
}

TEST(InventoryAlertFormatTest, QuantityLabels) {
  // Whole numbers are printed without decimals and others with two. The unit is trimmed, and a
  // blank one becomes ชิ้น.
  EXPECT_EQ(InventoryAlerts::quantityLabel(3, " ขวด "), "3 ขวด");
  EXPECT_EQ(InventoryAlerts::quantityLabel(2.5, ""), "2.50 ชิ้น");
  EXPECT_EQ(InventoryAlerts::quantityLabel(1234, "  "), "1234 ชิ้น");
}

}  // namespace
}  // namespace tamberlo
