/*
 * Checks the two things the coupon store keeps, issued coupons and the shop's coupon rule, both on
 * the device and in the cloud. The fixture puts two stores over device a's preferences: store_
 * reaches the cloud and noApp_ does not, so reading through noApp_ shows what store_ left on the
 * device. In the cloud each coupon is a document of its own, named by its code, while the rule is
 * one field of the shop's profile document. Futures are settled through the world, and some tests
 * run the loop for another minute before they look at the cloud, because a write may outlast the
 * future that started it.
 */
#include "services/promo/receipt_coupon_store.hpp"

#include <gtest/gtest.h>

#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "tests/support/store_world.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using std::chrono::hours;
using std::chrono::minutes;
constexpr const char* kCouponShop = "0812223333";
constexpr const char* kProfile = "shopProfiles/0812223333";
const std::string kIssuedKey = std::string(pref_keys::kReceiptCouponsPrefix) + kCouponShop;
const std::string kRuleKey = std::string(pref_keys::kReceiptCouponSettingsPrefix) + kCouponShop;

// The tests lean on these numbers: 500 is the spending limit tried at 499.99 and at 500, and 30
// days is why a coupon issued 40 days ago has expired.
const ReceiptCouponSettings kRule{
    .enabled = true, .earnMinSpend = 300, .discountAmount = 20, .redeemMinSpend = 500, .validDays = 30};

// Works on a copy, so the device's own cloud keeps its appExists and store_ is not affected.
StoreCloud withoutApp(StoreCloud cloud) {
  cloud.appExists = [] { return false; };
  return cloud;
}

// Builds a coupon without any store, for planting on the device or in the cloud. It expires
// exactly 720 hours after its issue, not at the end of a day as issued coupons do.
IssuedCoupon couponOf(const std::string& code, DateTime issuedAt) {
  return {.code = code,
          .storeId = kCouponShop,
          .discountAmount = 20,
          .redeemMinSpend = 500,
          .issuedAt = issuedAt,
          .expiresAt = issuedAt.add(hours(24 * 30))};
}

// Pads to ten digits after the 98, so 7 becomes 980000000007 and 398 becomes 980000000398. n must
// not be negative, or the minus sign would land among the digits.
std::string codeNumber(int n) {
  std::string digits = std::to_string(n);
  return "98" + std::string(10 - digits.size(), '0') + digits;
}

// Keeps the list's order, so comparisons also check how the store sorts.
std::vector<std::string> codesOf(const std::vector<IssuedCoupon>& coupons) {
  std::vector<std::string> codes;
  for (const auto& coupon : coupons) codes.push_back(coupon.code);
  return codes;
}

// A future that is still running gives "no failure" as well, which is why the callers first run
// the loop for a minute.
template <class T>
std::string couponFailureOf(const Future<T>& future) {
  return future.hasError() ? errorText(future.exception()) : "no failure";
}

class ReceiptCouponStoreTest : public ::testing::Test {
 protected:
  // Issues without a member and waits for the coupon. A past time for "at" yields one that is
  // already expired.
  IssuedCoupon issue(ReceiptCouponStore& store, DateTime at, const ReceiptCouponSettings& rule = kRule) {
    return world_.settle(store.issue(at, std::nullopt, "R-0001", "sale-1", rule, kCouponShop));
  }
  // Replaces the device's whole list with these rows in the given order, going round the store's
  // own issuing and trimming.
  void storeOnDevice(const std::vector<IssuedCoupon>& coupons) {
    Json rows = Json::array();
    for (const auto& coupon : coupons) rows.push_back(coupon.toJson());
    world_.a.preferences.setString(kIssuedKey, rows.dump());
  }
  // The code is the document's name, so putting the same code again replaces the earlier copy.
  void putInCloud(const IssuedCoupon& coupon) {
    world_.putDocument(std::string("shopCoupons/") + kCouponShop + "/issued/" + coupon.code, coupon.toJson());
  }
  // Every attempt of the next cloud call fails.
  void failCloudCalls() { world_.a.client.faults().failNext(3, "unavailable"); }
  DateTime now() const { return world_.clock.now(); }

  // Must stay the first member: both stores are built from its preferences and cloud, and they are
  // destroyed before it.
  testing::StoreWorld world_;
  ReceiptCouponStore store_{world_.a.preferences, world_.a.cloud};
  // The same device as if it had no cloud client.
  ReceiptCouponStore noApp_{world_.a.preferences, withoutApp(world_.a.cloud)};
};

TEST_F(ReceiptCouponStoreTest, ValidateForRedeemAnswersInTheTablesOrder) {
  const auto atFive = issue(store_, now());
  // A minimum with a fraction, to show that the message prints 99.50 here but plain 500 for a
  // whole amount.
  const auto atHalf = issue(store_, now(), ReceiptCouponSettings{.enabled = true, .redeemMinSpend = 99.5});
  const auto members =
      issue(store_, now(), ReceiptCouponSettings{.enabled = true, .audience = CouponAudience::membersOnly});
  const auto expired = issue(store_, now().subtract(hours(24 * 40)));
  // Both used and expired, so the answer shows which check comes first. Marking it works although
  // its date has passed; otherwise the answer would be that it has expired.
  const auto usedAndExpired = issue(store_, now().subtract(hours(24 * 40)));
  world_.settle(store_.markRedeemed(now(), usedAndExpired.code, "sale-2", kCouponShop));

  // An answer of nullopt means that the coupon may be redeemed. The shop comes last so that most
  // rows can leave it at its default.
  struct Case {
    const char* label;
    std::string code;
    bool member;
    double amount;
    std::optional<std::string> answer;
    std::string shop = kCouponShop;
  };
  const Case cases[] = {
      {"just short", atFive.code, false, 499.99, "ซื้อสินค้าครบ 500 บาท จึงใช้คูปองนี้ได้"},
      {"the minimum", atFive.code, false, 500, std::nullopt},
      {"typed with spaces", atFive.code.substr(0, 4) + " " + atFive.code.substr(4), false, 600, std::nullopt},
      {"half baht", atHalf.code, true, 50, "ซื้อสินค้าครบ 99.50 บาท จึงใช้คูปองนี้ได้"},
      {"no member", members.code, false, 1000, "คูปองนี้ใช้ได้เฉพาะสมาชิก — เลือกลูกค้าสมาชิกก่อน"},
      {"a member", members.code, true, 1000, std::nullopt},
      {"expired", expired.code, true, 1000, "คูปองหมดอายุแล้ว"},
      {"used before expired", usedAndExpired.code, true, 1000, "คูปองนี้ถูกใช้ไปแล้ว"},
      {"unknown", "981111111111", true, 1000, "ไม่พบรหัสคูปอง"},
      {"no shop", atFive.code, true, 1000, "ไม่พบรหัสคูปอง", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(world_.settle(store_.validateForRedeem(c.code, c.member, c.shop, c.amount)), c.answer) << c.label;
  }
}

TEST_F(ReceiptCouponStoreTest, ACouponIsIssuedToTheDeviceAndTheCloudAndRedeemedOnce) {
  // The shop is given as an international number and the member id with blanks around it; the
  // coupon must carry the local form 0812223333 and the trimmed m-7.
  const auto coupon =
      world_.settle(store_.issue(now(), std::string("  m-7 "), "R-0009", "sale-1", kRule, "+66 81 222 3333"));
  EXPECT_EQ(coupon.storeId, kCouponShop);
  EXPECT_EQ(coupon.memberId, "m-7");
  EXPECT_EQ(coupon.discountAmount, 20);
  // The expiry is the last second of a local day, so a coupon stays valid through its final day
  // whatever the hour of issue.
  EXPECT_EQ(coupon.expiresAt, DateTime::local(2026, 4, 9, 23, 59, 59));
  world_.loop.advance(minutes(1));
  const std::string path = std::string("shopCoupons/") + kCouponShop + "/issued/" + coupon.code;
  EXPECT_EQ(world_.document(path)["issuedReceiptNo"], "R-0009");

  world_.settle(store_.markRedeemed(now(), coupon.code, "sale-2", kCouponShop));
  // A second redemption by sale-3 does not fail and does not replace sale-2 either, in the cloud
  // or on the device.
  world_.settle(store_.markRedeemed(now(), coupon.code, "sale-3", kCouponShop));
  world_.loop.advance(minutes(1));
  EXPECT_EQ(world_.document(path)["redeemedSaleId"], "sale-2");
  const auto listed = world_.settle(noApp_.listIssued(kCouponShop));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].redeemedSaleId, "sale-2") << "a coupon is used once";
}

TEST_F(ReceiptCouponStoreTest, TheDeviceKeepsTheNewest400AndTheyOutliveARestart) {
  std::vector<IssuedCoupon> full;
  // Number 0 is one minute old and number 399 is 400 minutes old, so the list is full and runs
  // from newest to oldest. One more coupon pushes out 399 and leaves 398 at the end.
  for (int i = 0; i < 400; ++i) full.push_back(couponOf(codeNumber(i), now().subtract(minutes(i + 1))));
  storeOnDevice(full);
  const auto newest = issue(noApp_, now());

  const auto listed = world_.settle(noApp_.listIssued(kCouponShop));
  ASSERT_EQ(listed.size(), 400u);
  EXPECT_EQ(listed.front().code, newest.code);
  EXPECT_EQ(listed.back().code, codeNumber(398));
  EXPECT_FALSE(world_.settle(noApp_.lookup(kCouponShop, codeNumber(399)))) << "the oldest was pushed out";

  // A new store has nothing in memory, so an equal list must have come from the preferences.
  ReceiptCouponStore restarted(world_.a.preferences, withoutApp(world_.a.cloud));
  EXPECT_EQ(codesOf(world_.settle(restarted.listIssued(kCouponShop))), codesOf(listed));
}

// The list reads the cloud page by page: a shop with more coupons than the
// device keeps sees every one of them, oldest included.
TEST_F(ReceiptCouponStoreTest, ListIssuedReadsEveryCloudCouponBeyondTheDevicesCap) {
  // With a cap of 400 this makes 850 coupons, more than twice what the device keeps, and it
  // follows the cap if that changes.
  const int issued = static_cast<int>(IssuedCouponList::kCap) * 2 + 50;
  for (int i = 0; i < issued; ++i) putInCloud(couponOf(codeNumber(i), now().subtract(minutes(i + 1))));
  const auto listed = world_.settle(store_.listIssued(kCouponShop));
  ASSERT_EQ(listed.size(), static_cast<size_t>(issued));
  EXPECT_EQ(listed.front().code, codeNumber(0));
  EXPECT_EQ(listed.back().code, codeNumber(issued - 1));
  // Read after the full listing, so the 850 coupons have been through the device's list and were
  // cut down to the cap.
  EXPECT_EQ(world_.settle(noApp_.listIssued(kCouponShop)).size(), IssuedCouponList::kCap)
      << "the device keeps its newest";
}

TEST_F(ReceiptCouponStoreTest, WithoutACloudAppOnlyTheDevicesCodesAreFound) {
  const auto onDevice = issue(noApp_, now());
  const auto inCloud = couponOf("981234567890", now());
  putInCloud(inCloud);
  EXPECT_TRUE(world_.settle(noApp_.lookup(kCouponShop, onDevice.code)));
  // Has to run before store_ looks the code up, because that lookup saves the coupon on the device
  // and the same question is then answered with yes.
  EXPECT_FALSE(world_.settle(noApp_.lookup(kCouponShop, inCloud.code)));
  EXPECT_TRUE(world_.settle(store_.lookup(kCouponShop, inCloud.code))) << "found in the cloud";
  EXPECT_TRUE(world_.settle(noApp_.lookup(kCouponShop, inCloud.code))) << "and kept on the device";
  EXPECT_EQ(world_.cloud.list(CollectionPath(std::string("shopCoupons/") + kCouponShop + "/issued")).size(), 1u)
      << "a coupon issued without a cloud app stays on the device";
}

// Four cases meet here: a coupon on the device alone, one redeemed in the cloud, one whose cloud
// copy is no newer, and one in the cloud alone. The result runs from newest to oldest: t0 plus two
// hours, t0 plus one hour, then the two issued at t0.
TEST_F(ReceiptCouponStoreTest, ListIssuedMergesTheCloudIntoTheDevicesList) {
  const DateTime t0 = now().subtract(hours(5));
  auto localOnly = couponOf("980000000001", t0.add(hours(1)));
  auto usedElsewhere = couponOf("980000000002", t0);
  auto keptHere = couponOf("980000000003", t0);
  // Set on the device's copy alone, so the member id tells afterwards which of the two copies
  // survived.
  keptHere.memberId = "m-local";
  storeOnDevice({localOnly, usedElsewhere, keptHere});
  putInCloud(usedElsewhere.copyWith({.redeemedAt = now(), .redeemedSaleId = "sale-9"}));
  putInCloud(couponOf(keptHere.code, t0));
  const auto cloudOnly = couponOf("980000000004", t0.add(hours(2)));
  putInCloud(cloudOnly);

  const auto listed = world_.settle(store_.listIssued(kCouponShop));
  EXPECT_EQ(codesOf(listed),
            (std::vector<std::string>{cloudOnly.code, localOnly.code, usedElsewhere.code, keptHere.code}));
  EXPECT_TRUE(listed[2].redeemed) << "a redeemed cloud copy wins";
  EXPECT_EQ(listed[3].memberId, "m-local") << "a cloud copy issued no later does not";
  EXPECT_EQ(codesOf(world_.settle(noApp_.listIssued(kCouponShop))), codesOf(listed))
      << "the merge is kept on the device";
}

TEST_F(ReceiptCouponStoreTest, CloudTroubleLeavesADebugLineAndTheDevicesData) {
  // Coupon and rule are saved through noApp_, so the cloud holds neither and the answers below can
  // only come from the device.
  const auto coupon = issue(noApp_, now());
  world_.settle(noApp_.saveSettings(kRule, kCouponShop));

  // Armed again before each call, since one call with its repeated attempts uses up the planned
  // failures.
  failCloudCalls();
  EXPECT_EQ(world_.settle(store_.lookup(kCouponShop, coupon.code))->code, coupon.code);
  failCloudCalls();
  EXPECT_EQ(codesOf(world_.settle(store_.listIssued(kCouponShop))), std::vector<std::string>{coupon.code});
  failCloudCalls();
  EXPECT_EQ(world_.settle(store_.loadSettings(std::string(kCouponShop))), kRule);
  for (const char* line :
       {"coupon lookup cloud failed: ", "coupon list cloud failed: ", "coupon settings pull failed: "}) {
    EXPECT_TRUE(world_.a.logger.contains(line)) << line;
  }
  // The device's rule is enabled and the profile lacks it, which after a successful pull would
  // lead to a push. A failed pull must not be taken for a missing rule.
  EXPECT_TRUE(world_.document(kProfile).is_null()) << "a failed pull pushes nothing";
}

TEST_F(ReceiptCouponStoreTest, SaveSettingsMergesItsFieldsIntoTheProfileAlone) {
  // Holds fields that the coupon store does not own; replacing the document instead of merging
  // into it would lose the shop's name and delivery rates.
  world_.putDocument(kProfile, {{"storeId", kCouponShop},
                                {"shopName", "ร้านป้าแดง"},
                                {"deliveryRates", {{"baseFee", 20}}},
                                {"updatedAt", "2026-01-01T00:00:00.000"}});
  world_.settle(store_.saveSettings(kRule, std::string("081-222-3333")));
  const auto profile = world_.document(kProfile);
  EXPECT_EQ(profile["shopName"], "ร้านป้าแดง");
  EXPECT_EQ(profile["deliveryRates"], Json({{"baseFee", 20}}));
  EXPECT_EQ(ReceiptCouponSettings::fromJson(profile["receiptCoupon"]), kRule);
  EXPECT_EQ(profile["updatedAt"], now().toIso8601String()) << "local time without a zone";
  EXPECT_EQ(world_.settle(store_.loadSettingsLocal(kCouponShop)), kRule);

  // Device b has preferences of its own, so the rule can reach this store only through the cloud.
  // It must then also be saved on b.
  ReceiptCouponStore other(world_.b.preferences, world_.b.cloud);
  EXPECT_EQ(world_.settle(other.loadSettings(std::string(kCouponShop))), kRule)
      << "another device takes the cloud's rule";
  EXPECT_EQ(ReceiptCouponSettings::fromJson(Json::parse(*world_.b.preferences.getString(kRuleKey))), kRule);
}

TEST_F(ReceiptCouponStoreTest, LoadSettingsPushesOnlyAnEnabledRuleTheProfileLacks) {
  for (bool enabled : {false, true}) {
    // The amount of 7 sets this rule apart from kRule.
    const ReceiptCouponSettings onDevice{.enabled = enabled, .discountAmount = 7};
    // Puts back a profile without a coupon rule in each round, so the second round does not start
    // from the result of the first.
    world_.putDocument(kProfile, {{"storeId", kCouponShop}, {"shopName", "ร้านป้าแดง"}});
    // Written past the store, which works in both rounds because loadSettings reads the device
    // again and not the cached rule.
    world_.a.preferences.setString(kRuleKey, onDevice.toJson().dump());
    EXPECT_EQ(world_.settle(store_.loadSettings(std::string(kCouponShop))), onDevice);
    const auto profile = world_.document(kProfile);
    EXPECT_EQ(profile.contains("receiptCoupon"), enabled) << enabled;
    EXPECT_EQ(profile["shopName"], "ร้านป้าแดง");
  }
}

TEST_F(ReceiptCouponStoreTest, ARefusedLocalSaveFailsPushesNothingAndKeepsTheCachedRule) {
  // Puts a good rule in the cache, on the device and in the cloud, so that any trace of the
  // refused one would show.
  world_.settle(store_.saveSettings(kRule, std::string(kCouponShop)));
  world_.a.preferences.failWrites(true);
  const ReceiptCouponSettings next{.enabled = true, .discountAmount = 50};
  // The future is kept instead of settled, so that its error can be read as text.
  auto saved = store_.saveSettings(next, std::string(kCouponShop));
  world_.loop.advance(minutes(1));
  ASSERT_TRUE(saved.isDone());
  EXPECT_EQ(couponFailureOf(saved), "บันทึกข้อมูลในเครื่องไม่สำเร็จ");
  EXPECT_EQ(world_.settle(store_.loadSettingsLocal(kCouponShop)), kRule);
  EXPECT_EQ(ReceiptCouponSettings::fromJson(world_.document(kProfile)["receiptCoupon"]), kRule);

  // Writes are still refused here. Saving the rule reports this as an error, but issuing a coupon
  // still succeeds, so a sale's coupon does not depend on the local save.
  auto issued = store_.issue(now(), std::nullopt, "R-0002", "sale-2", kRule, kCouponShop);
  world_.loop.advance(minutes(1));
  EXPECT_EQ(couponFailureOf(issued), "no failure") << "a refused coupon list stays silent";
}

TEST_F(ReceiptCouponStoreTest, LocalReadsTakeTheCacheAndLoadSettingsTheDevice) {
  world_.settle(noApp_.saveSettings(kRule, std::string(kCouponShop)));
  const ReceiptCouponSettings written{.enabled = false, .discountAmount = 9};
  // Changes the preference behind the store's back, so the cached rule and the stored one differ
  // and each read shows which of them it uses.
  world_.a.preferences.setString(kRuleKey, written.toJson().dump());
  EXPECT_EQ(world_.settle(noApp_.loadSettingsLocal(kCouponShop)), kRule);
  EXPECT_EQ(world_.settle(noApp_.loadSettings(std::string(kCouponShop))), written);
  EXPECT_EQ(world_.settle(noApp_.loadSettingsLocal(kCouponShop)), written) << "the read refilled the cache";
  // Valid JSON, but a list where the settings need an object, so it cannot be read as a rule.
  world_.a.preferences.setString(kRuleKey, "[1]");
  EXPECT_EQ(world_.settle(noApp_.loadSettings(std::string(kCouponShop))), written) << "unreadable: the cached rule";
  EXPECT_EQ(world_.settle(noApp_.loadSettings(std::nullopt)), ReceiptCouponSettings{}) << "no shop: the defaults";
}

TEST_F(ReceiptCouponStoreTest, TheDemoShopStaysOnTheDevice) {
  // The demo shop's id depends on the date, so it is taken once and used for the whole test.
  const std::string demo = DemoShop::dailyStoreId(now());
  const auto coupon = world_.settle(store_.issue(now(), std::nullopt, "R-0001", "sale-1", kRule, demo));
  world_.settle(store_.saveSettings(kRule, demo));
  EXPECT_EQ(world_.settle(store_.loadSettings(demo)), kRule);
  EXPECT_TRUE(world_.settle(store_.lookup(demo, coupon.code)));
  EXPECT_EQ(world_.settle(store_.listIssued(demo)).size(), 1u);
  // Gives a stray background write time to show up before the usage is counted.
  world_.loop.advance(minutes(1));
  EXPECT_EQ(world_.a.client.usage().reads + world_.a.client.usage().writes, 0);
}

}  // namespace
}  // namespace tamberlo
