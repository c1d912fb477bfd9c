/*
 * Checks how a shop's delivery rates and courier list are kept on a device and mirrored to the
 * cloud. Each test starts store calls on the world's device and settles the returned futures
 * before reading the preferences or the cloud document. A rates save writes the shop's own key,
 * then a shared value with an owner key, and pushes to the cloud last, asking the owner check
 * along the way. Courier edits read the whole list, change it and write it back, so edits started
 * together have to take turns.
 */
#include <gtest/gtest.h>

#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "tests/services/settings/settings_world.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;
using testing::SettingsDevice;
using testing::SettingsWorld;

constexpr const char* kShopA = "0891112222";
constexpr const char* kShopB = "0893334444";

class DeliverySettingsStoreTest : public ::testing::Test {
 protected:
  SettingsDevice& till() { return *world.a; }
  DeliveryMapSettings load(const std::string& shop) { return world.settle(till().delivery.load(shop)); }
  Preferences& prefs() { return *till().preferences; }
  // Sets just the pin and the base fee, so a test that saves rates(45) still expects perKm 10,
  // freeKm 0 and minFee 30 from the defaults.
  static DeliveryMapSettings rates(double baseFee) {
    return DeliveryMapSettings{}.copyWith({.shopLat = 13.7, .shopLng = 100.5, .baseFee = baseFee});
  }
  // Settles the save and returns the text of its StateError. Another exception type is not caught
  // here and fails the test, so it can't pass for a refusal.
  std::string ownerError(const Future<void>& save) {
    try {
      world.settle(save);
    } catch (const StateError& e) {
      return e.what();
    }
    return "";
  }

  SettingsWorld world;
};

TEST_F(DeliverySettingsStoreTest, ANewDeviceLoadsTheDefaultRates) {
  const DeliveryMapSettings settings = load(kShopA);
  EXPECT_DOUBLE_EQ(settings.baseFee, 20);
  EXPECT_DOUBLE_EQ(settings.perKm, 10);
  EXPECT_DOUBLE_EQ(settings.freeKm, 0);
  EXPECT_DOUBLE_EQ(settings.minFee, 30);
  EXPECT_FALSE(settings.shopLat);
}

// Shop A's save also fills the shared value and names A as its owner. B has no key of its own and
// is not the owner, so it loads the default 20 instead of A's 45, and no key is created for B.
TEST_F(DeliverySettingsStoreTest, OneShopsRatesAreNeverReadForAnother) {
  world.settle(till().delivery.save(
      rates(45), [] { return true; }, std::string(kShopA)));
  EXPECT_DOUBLE_EQ(load(kShopB).baseFee, 20);
  EXPECT_FALSE(prefs().containsKey(DeliverySettingsStore::key(kShopB)));
  // The shared value moves to the shop its owner key names.
  prefs().setString(pref_keys::kDeliveryMapOwner, kShopB);
  EXPECT_DOUBLE_EQ(load(kShopB).baseFee, 45);
  world.idle();
  EXPECT_TRUE(prefs().containsKey(DeliverySettingsStore::key(kShopB)));
}

// Cloud rates replace the local ones as a set, not field by field. The document carries just perKm
// 12, so baseFee comes back as the default 20 and not as the saved 45, while the pin keeps its
// local 13.7.
TEST_F(DeliverySettingsStoreTest, CloudRatesLieOverTheLocalOnesAndThePinStaysLocal) {
  world.settle(till().delivery.save(rates(45), nullptr, std::string(kShopA)));
  world.putDocument(std::string("shopProfiles/") + kShopA, {{"storeId", kShopA}, {"deliveryRates", {{"perKm", 12}}}});
  const DeliveryMapSettings settings = load(kShopA);
  EXPECT_DOUBLE_EQ(settings.baseFee, 20);
  EXPECT_DOUBLE_EQ(settings.perKm, 12);
  EXPECT_DOUBLE_EQ(settings.minFee, 30);
  EXPECT_EQ(settings.shopLat, 13.7);
  const ordered_json stored = ordered_json::parse(*prefs().getString(DeliverySettingsStore::key(kShopA)));
  EXPECT_EQ(stored["perKm"], 12);
}

// Other writers keep their own fields in the same shopProfiles document, so the push has to merge
// deliveryRates into it. Replacing the document would lose the other three.
TEST_F(DeliverySettingsStoreTest, SavesPushOnlyTheRatesBesideTheOtherWriters) {
  world.putDocument(std::string("shopProfiles/") + kShopA, {{"storeId", kShopA},
                                                            {"profile", {{"shopName", "ร้าน"}}},
                                                            {"receiptCoupon", {{"enabled", true}}},
                                                            {"edcTerminals", {{"beamBolt", {{"enabled", true}}}}}});
  world.settle(till().delivery.save(
      rates(45), [] { return true; }, std::string(kShopA)));
  const ordered_json doc = world.document(std::string("shopProfiles/") + kShopA);
  EXPECT_EQ(doc["deliveryRates"]["baseFee"], 45);
  EXPECT_EQ(doc["deliveryRates"]["perKm"], 10);
  EXPECT_EQ(doc["deliveryRates"]["freeKm"], 0);
  EXPECT_EQ(doc["deliveryRates"]["minFee"], 30);
  EXPECT_EQ(doc["profile"]["shopName"], "ร้าน");
  EXPECT_EQ(doc["receiptCoupon"]["enabled"], true);
  EXPECT_EQ(doc["edcTerminals"]["beamBolt"]["enabled"], true);
  EXPECT_FALSE(doc.contains("shopLat"));
}

TEST_F(DeliverySettingsStoreTest, OnlyTheOwnerSaves) {
  EXPECT_EQ(ownerError(till().delivery.save(
                rates(45), [] { return false; }, std::string(kShopA))),
            "เจ้าของร้านเท่านั้นที่ตั้งค่าตำแหน่งร้านและเรทค่าส่งได้");
  EXPECT_FALSE(prefs().containsKey(DeliverySettingsStore::key(kShopA)));
  // The owner hands the till over during the save: it stops at the next check.
  auto answers = std::make_shared<int>(0);
  // The counter answers true to checks 1 to 3 and false from the 4th on, and the shared pointer
  // makes copies of the callback count together. The save ends after the shop's own key and before
  // the shared value and the push, so that first local write is not rolled back.
  EXPECT_EQ(ownerError(till().delivery.save(
                rates(45), [answers] { return ++*answers <= 3; }, std::string(kShopA))),
            "เจ้าของร้านเท่านั้นที่ตั้งค่าตำแหน่งร้านและเรทค่าส่งได้");
  EXPECT_TRUE(prefs().containsKey(DeliverySettingsStore::key(kShopA)));
  EXPECT_FALSE(prefs().containsKey(pref_keys::kDeliveryMap));
  EXPECT_TRUE(world.document(std::string("shopProfiles/") + kShopA).is_null());
}

// Refuses the three local keys one at a time, on a new device each round. No round leaves a cloud
// document, so the push has to wait for all three local writes.
TEST_F(DeliverySettingsStoreTest, ARefusedLocalWriteFailsTheSaveAndNothingIsPushed) {
  for (const std::string& refused : {DeliverySettingsStore::key(kShopA), std::string(pref_keys::kDeliveryMap),
                                     std::string(pref_keys::kDeliveryMapOwner)}) {
    SCOPED_TRACE(refused);
    auto device = world.device("refusing", std::make_unique<testing::RefusingPreferences>(refused));
    std::string error;
    try {
      world.settle(device->delivery.save(
          rates(45), [] { return true; }, std::string(kShopA)));
    } catch (const StateError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, DeliverySettingsStore::kNotStored);
    EXPECT_FALSE(device->preferences->containsKey(refused));
    EXPECT_TRUE(world.document(std::string("shopProfiles/") + kShopA).is_null());
  }
}

TEST_F(DeliverySettingsStoreTest, TheDemoShopKeepsItsRatesOnItsOwnKey) {
  const std::string demo = "081234567820260310";
  world.settle(till().delivery.save(rates(45), nullptr, demo));
  EXPECT_TRUE(prefs().containsKey(DeliverySettingsStore::key(demo)));
  EXPECT_FALSE(prefs().containsKey(pref_keys::kDeliveryMap));
  EXPECT_TRUE(world.document("shopProfiles/" + demo).is_null());
}

class DeliveryCourierStoreTest : public ::testing::Test {
 protected:
  DeliveryCourierStore& store() { return world.a->couriers; }
  // Replaces the id that create gave with a fixed one, so a later upsert or remove can name the
  // same row.
  DeliveryCourier courier(const std::string& id, const std::string& name) {
    DeliveryCourier c = store().create(CourierCommissionKind::percent, 30, name, "", kShopA);
    c.id = id;
    return c;
  }
  std::vector<std::string> names(const std::vector<DeliveryCourier>& list) {
    std::vector<std::string> out;
    for (const auto& c : list) out.push_back(c.name);
    return out;
  }

  SettingsWorld world;
};

// Three of the seven rows survive. A blank name, an unusable id, a numeric name and a bare number
// each cost their own row and not the whole list.
TEST_F(DeliveryCourierStoreTest, LoadsSortedByNameWithoutNamelessRows) {
  world.a->preferences->setString(DeliveryCourierStore::key(kShopA), R"([{"id":"1","name":"b"},{"id":"2","name":"A"},
      {"id":"3","name":"c"},{"id":"4","name":" "},{"id":"","name":"x"},{"id":"5","name":5},7])");
  EXPECT_EQ(names(world.settle(store().load(kShopA))), (std::vector<std::string>{"A", "b", "c"}));
  EXPECT_TRUE(world.settle(store().load("")).empty());
}

// Upsert matches by id: 9 is unknown and goes to the end, 1 is known and is replaced where it
// stands. The returned list is not sorted again, so "0 first" comes last in one answer and first
// in the next.
TEST_F(DeliveryCourierStoreTest, UpsertReplacesInPlaceOrAppends) {
  world.settle(store().save(kShopA, {courier("1", "b"), courier("2", "a")}));
  const auto appended = world.settle(store().upsert(kShopA, courier("9", "0 first")));
  EXPECT_EQ(names(appended), (std::vector<std::string>{"a", "b", "0 first"}));
  // Each edit starts from the sorted list.
  const auto replaced = world.settle(store().upsert(kShopA, courier("1", "บี")));
  EXPECT_EQ(names(replaced), (std::vector<std::string>{"0 first", "a", "บี"}));
  const auto removed = world.settle(store().remove(kShopA, "2"));
  EXPECT_EQ(names(removed), (std::vector<std::string>{"0 first", "บี"}));
  const ordered_json cloud = world.document(std::string("shopCouriers/") + kShopA);
  EXPECT_EQ(cloud["schema"], "couriers_v1");
  EXPECT_EQ(cloud["couriers"].size(), 2u);
  EXPECT_EQ(cloud["couriers"][0]["storeId"], kShopA);
}

TEST_F(DeliveryCourierStoreTest, TwoUpsertsStartedTogetherAreBothStored) {
  // Another write holds the device's write fence, so neither edit's local
  // write lands at once.
  Promise<bool> held;
  auto other = world.a->till.fence.guardedText<bool>("tamberlo_other_v1", "x",
                                                     [held](const std::string&) { return held.future(); });
  auto first = store().upsert(kShopA, courier("1", "ก"));
  auto second = store().upsert(kShopA, courier("2", "ข"));
  auto third = store().remove(kShopA, "missing");
  // Lets the three edits run as far as they can while the fence is held, so they overlap. If the
  // second upsert built its list before the first was stored, its write would drop courier 1 and
  // leave one row instead of two.
  world.idle();
  held.setValue(true);
  world.settle(other);
  world.settle(first);
  world.settle(second);
  world.settle(third);
  EXPECT_EQ(world.settle(store().load(kShopA)).size(), 2u);
  EXPECT_EQ(world.document(std::string("shopCouriers/") + kShopA)["couriers"].size(), 2u);
}

// The pull merges by row: courier 2 comes in, courier 3 is dropped for its name, and courier 1
// stays although the cloud does not list it.
TEST_F(DeliveryCourierStoreTest, APullTakesTheCloudsRowsAndKeepsLocalOnes) {
  world.settle(store().save(kShopA, {courier("1", "ก")}));
  world.putDocument(std::string("shopCouriers/") + kShopA,
                    {{"storeId", kShopA},
                     {"schema", "couriers_v1"},
                     {"couriers", {courier("2", "ข").toJson(), courier("3", "").toJson()}}});
  world.a->preferences->setString(DeliveryCourierStore::key(kShopA),
                                  ordered_json::array({courier("1", "ก").toJson()}).dump());
  const ShopCloudSyncResult result = world.settle(store().pullFromCloud(kShopA));
  EXPECT_TRUE(result.ok) << result.message;
  EXPECT_EQ(names(world.settle(store().load(kShopA))), (std::vector<std::string>{"ก", "ข"}));
}

}  // namespace
}  // namespace tamberlo
