/*
 * Checks how tills of one shop get, keep and publish distinct station numbers. A shared cloud
 * document lists each device's number, while the device stores its id, number and claimed shop in
 * preferences. ensureForStore answers from a stored claim and refreshes it in the background;
 * without one it claims a number in the cloud, or falls back to an offline number derived from the
 * device id. Tests therefore call world.idle() before they look at what background work left
 * behind, and switch simulated cloud faults between calls.
 */
#include "services/settings/till_station_store.hpp"

#include <gtest/gtest.h>

#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "tests/services/settings/settings_world.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;
using testing::SettingsDevice;
using testing::SettingsWorld;

constexpr const char* kStationShop = "0891112222";
const std::string kTills = std::string("shopTills/") + kStationShop;

class TillStationStoreTest : public ::testing::Test {
 protected:
  // Seeds the shop's list, with entries keyed by device id.
  void listTills(const ordered_json& devices) {
    world.putDocument(kTills,
                      {{"storeId", kStationShop}, {"updatedAt", "2026-03-01T08:00:00.000"}, {"devices", devices}});
  }
  ordered_json devices() { return world.document(kTills)["devices"]; }
  // Waits for the answer only. A publication started by the call may still be pending when this
  // returns.
  int ensure(SettingsDevice& device, const std::string& shop = kStationShop) {
    return world.settle(device.stations.ensureForStore(shop));
  }
  std::string idOf(SettingsDevice& device) { return world.settle(device.stations.deviceId()); }
  // Makes the device's id "dev_fallback", whose offline number is 57.
  void useFallbackId(SettingsDevice& device) {
    // The blanks around the id check trimming: tests later find the device's entry under the bare
    // id.
    device.preferences->setString(pref_keys::kTillDeviceId, " dev_fallback ");
  }

  SettingsWorld world;
};

TEST(TillStationRulesTest, NumbersAreClampedAndShownWithTwoDigits) {
  // Numbers stay within 1 to 99, so 0 is shown as 01 and 150 as 99.
  EXPECT_EQ(TillStationStore::twoDigits(0), "01");
  EXPECT_EQ(TillStationStore::twoDigits(7), "07");
  EXPECT_EQ(TillStationStore::twoDigits(150), "99");
  EXPECT_EQ(TillStationStore::offlineStableCode(""), 1);
  EXPECT_EQ(TillStationStore::offlineStableCode("dev_fallback"), 57);
  // Counted in UTF-16 code units: a character outside the BMP is two.
  EXPECT_EQ(TillStationStore::offlineStableCode("\xF0\x9F\x98\x80"), 8);
  // The title trims the platform, and a device without one gets a label saying that it is unknown.
  const TillDeviceInfo known{.deviceId = "dev_a", .code = 2, .platform = " Windows "};
  EXPECT_EQ(known.title(), "เครื่องขาย 02 · Windows");
  EXPECT_EQ(TillDeviceInfo{.code = 12}.title(), "เครื่องขาย 12 · ไม่ทราบแพลตฟอร์ม");
}

TEST_F(TillStationStoreTest, TheDeviceIdIsMadeOnceAndKept) {
  const std::string id = idOf(*world.a);
  EXPECT_TRUE(id.starts_with("dev_"));
  // The four characters of the prefix plus 32 lowercase hex digits.
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef", 4), std::string::npos);
  EXPECT_EQ(world.a->preferences->getString(pref_keys::kTillDeviceId), id);
  EXPECT_EQ(idOf(*world.a), id);
  EXPECT_NE(idOf(*world.b), id);
}

TEST_F(TillStationStoreTest, AnUnstorableDeviceIdFallsBackWithoutStoringAnything) {
  // These preferences refuse to store the device id. The store then answers with a fixed id
  // instead of a random one that would differ on the next start.
  auto device =
      world.device("refusing", std::make_unique<testing::RefusingPreferences>(std::string(pref_keys::kTillDeviceId)));
  EXPECT_EQ(idOf(*device), "dev_fallback");
  EXPECT_FALSE(device->preferences->containsKey(pref_keys::kTillDeviceId));
}

TEST_F(TillStationStoreTest, ClaimsTheLowestFreeNumberAndKeepsIt) {
  // Number 2 is the lowest one free: dev_one holds 1, and neither the fractional code, the zero
  // nor the entry that is no object takes 2 or stops the claim.
  listTills({{"dev_one", {{"code", 1}, {"platform", "Windows"}, {"note", "x"}}},
             {"dev_three", {{"code", 3.7}}},
             {"dev_bad", {{"code", 0}}},
             {"dev_junk", "not an entry"}});
  EXPECT_EQ(ensure(*world.a), 2);
  EXPECT_EQ(world.a->preferences->getInt(pref_keys::kTillStationCode), 2);
  EXPECT_EQ(world.a->preferences->getString(pref_keys::kTillClaimedStore), kStationShop);
  const ordered_json listed = devices();
  EXPECT_EQ(listed[idOf(*world.a)]["code"], 2);
  EXPECT_EQ(listed[idOf(*world.a)]["platform"], "Windows");
  // Claiming rewrites the shared document, yet fields it does not know, such as this note, survive
  // in other tills' entries. The entry that is no object is dropped.
  EXPECT_EQ(listed["dev_one"]["note"], "x");
  EXPECT_FALSE(listed.contains("dev_junk"));
  // Later calls answer from the device and refresh in the background.
  world.a->till.client.faults().setOffline(true);
  EXPECT_EQ(ensure(*world.a), 2);
}

TEST_F(TillStationStoreTest, TwoTillsClaimingAtOnceGetDifferentNumbers) {
  // Both claims start before either is settled, so they compete for the same number.
  auto first = world.a->stations.ensureForStore(kStationShop);
  auto second = world.b->stations.ensureForStore(kStationShop);
  const int a = world.settle(first);
  const int b = world.settle(second);
  EXPECT_NE(a, b);
  // Either till may win number 1, so the pair is compared as a set. The device count below shows
  // that neither claim overwrote the other's entry.
  EXPECT_EQ(std::set<int>({a, b}), std::set<int>({1, 2}));
  world.idle();
  EXPECT_EQ(devices().size(), 2u);
}

TEST_F(TillStationStoreTest, AnOfflineFirstStartThenTheCloudAnsweringEvictsNobody) {
  useFallbackId(*world.a);
  // Another till already holds 57, the very number this device falls back to while offline.
  listTills({{"dev_other", {{"code", 57}}}});
  world.a->till.client.faults().setOffline(true);
  EXPECT_EQ(ensure(*world.a), 57);
  // Runs the background work out while the cloud is still unreachable, so nothing gets published
  // before the next call.
  world.idle();
  world.a->till.client.faults().setOffline(false);
  // The stored claim answers at once; its refresh finds the device unlisted.
  EXPECT_EQ(ensure(*world.a), 57);
  world.idle();
  // The refresh drops the claim instead of taking 57 from dev_other. The next call claims afresh
  // and gets 1, the lowest free number.
  EXPECT_FALSE(world.a->preferences->containsKey(pref_keys::kTillClaimedStore));
  EXPECT_EQ(ensure(*world.a), 1);
  world.idle();
  EXPECT_EQ(devices()["dev_other"]["code"], 57);
  EXPECT_EQ(devices()["dev_fallback"]["code"], 1);
}

TEST_F(TillStationStoreTest, AnOfflineNumberPublishedLateMovesToAFreeNumber) {
  useFallbackId(*world.a);
  listTills({{"dev_other", {{"code", 57}}}, {"dev_first", {{"code", 1}}}});
  // The claim's three attempts fail; the publication that follows lands.
  world.a->till.client.faults().failNext(3, "unavailable");
  // The caller already has 57 when the publication finds it taken. With 1 and 57 held, the device
  // moves to 2, and callers see that from their next call on.
  EXPECT_EQ(ensure(*world.a), 57);
  world.idle();
  EXPECT_EQ(devices()["dev_other"]["code"], 57);
  EXPECT_EQ(devices()["dev_fallback"]["code"], 2);
  // The move is written back to the device as well, so its stored number and the cloud list agree.
  EXPECT_EQ(world.a->preferences->getInt(pref_keys::kTillStationCode), 2);
  EXPECT_EQ(ensure(*world.a), 2);
}

TEST_F(TillStationStoreTest, WithEveryNumberHeldTheDeviceKeepsItsOfflineNumberAndLogsTheClash) {
  useFallbackId(*world.a);
  ordered_json full = ordered_json::object();
  // Fills 1 to 99, including dev_57 with number 57, so no free number is left to move to.
  for (int code = 1; code <= 99; ++code) full["dev_" + std::to_string(code)] = {{"code", code}};
  listTills(full);
  EXPECT_EQ(ensure(*world.a), 57);
  world.idle();
  EXPECT_EQ(devices()["dev_57"]["code"], 57);
  // The background publication of the stored claim keeps the number, and says so.
  EXPECT_EQ(ensure(*world.a), 57);
  world.idle();
  EXPECT_TRUE(world.a->logger.contains("every station number is held, keeping 57"));
  // The 99 seeded entries plus this device: it is listed beside dev_57 under the same number, and
  // nobody is evicted.
  EXPECT_EQ(devices().size(), 100u);
}

TEST_F(TillStationStoreTest, AHandTypedNumberHeldByAnotherTillIsRefused) {
  listTills({{"dev_other", {{"code", 3}}}});
  EXPECT_EQ(ensure(*world.a), 1);
  // Uses try and catch because the message itself is checked; it shows the number with two digits,
  // 3 as 03.
  try {
    world.settle(world.a->stations.save(3, std::string(kStationShop)));
    FAIL() << "a held number was accepted";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "เลขเครื่องขาย 03 มีเครื่องอื่นในร้านใช้อยู่แล้ว — เลือกเลขอื่น");
  }
  // The refusal changes nothing: this device keeps 1 and the other till keeps 3. A free number, 5,
  // is then accepted and reaches both preferences and cloud.
  EXPECT_EQ(world.a->preferences->getInt(pref_keys::kTillStationCode), 1);
  EXPECT_EQ(devices()["dev_other"]["code"], 3);
  world.settle(world.a->stations.save(5, std::string(kStationShop)));
  EXPECT_EQ(world.a->preferences->getInt(pref_keys::kTillStationCode), 5);
  EXPECT_EQ(devices()[idOf(*world.a)]["code"], 5);
}

// A bill keeps the number its till held when it was made: the device
// remembers each number it changed to and since when.
TEST_F(TillStationStoreTest, TheTimelineKeepsEveryNumberTheDeviceHeldAndSinceWhen) {
  EXPECT_EQ(world.a->stations.timeline().stationAt(world.clock.now()), 1) << "nothing stored yet";
  EXPECT_EQ(ensure(*world.a), 1);
  const DateTime first = world.clock.now();
  world.clock.advance(std::chrono::hours(1));
  world.settle(world.a->stations.save(5, std::string(kStationShop)));
  // Taken after the save of 5, so the lookup at this time must already give 5: a number counts
  // from the moment it was stored.
  const DateTime second = world.clock.now();
  world.clock.advance(std::chrono::hours(1));
  // Repeating 5 adds no entry, which leaves three changes: 1, 5 and 7.
  world.settle(world.a->stations.save(5, std::string(kStationShop)));
  world.settle(world.a->stations.save(7, std::string(kStationShop)));
  const TillStationTimeline timeline = world.a->stations.timeline();
  // A time before the first recorded change gets the earliest known number.
  EXPECT_EQ(timeline.stationAt(first.subtract(std::chrono::hours(24))), 1);
  EXPECT_EQ(timeline.stationAt(first), 1);
  EXPECT_EQ(timeline.stationAt(second), 5);
  EXPECT_EQ(timeline.stationAt(world.clock.now()), 7);
  EXPECT_EQ(timeline.changes().size(), 3u) << "storing the same number again is no change";

  std::vector<TillStationTimeline::Change> many;
  // Records 30 changes, from 1 to 2 up to 30 to 31. The list is cut to kKeptChanges and must still
  // end with the newest, 31.
  for (int n = 1; n <= 30; ++n) many = TillStationTimeline::recorded(many, n, n + 1, first.add(std::chrono::hours(n)));
  EXPECT_EQ(many.size(), TillStationTimeline::kKeptChanges);
  EXPECT_EQ(many.back().station, 31);
  EXPECT_EQ(TillStationTimeline::parse(TillStationTimeline::write(many)).size(), many.size());
  // Empty text, broken JSON, an object in place of a list, and a list whose items are a bare
  // number and a station given as text all yield an empty timeline instead of an error.
  for (const char* unreadable : {"", "{", "{}", "[1, {\"station\": \"2\"}]"}) {
    EXPECT_TRUE(TillStationTimeline::parse(unreadable).empty()) << unreadable;
  }
}

TEST_F(TillStationStoreTest, AHandTypedNumberOfflineIsKeptAndMovedByTheNextPublication) {
  listTills({{"dev_other", {{"code", 3}}}});
  EXPECT_EQ(ensure(*world.a), 1);
  world.idle();
  world.a->till.client.faults().setOffline(true);
  // Offline, the clash with dev_other cannot be seen, so the same number that is refused online is
  // stored here.
  world.settle(world.a->stations.save(3, std::string(kStationShop)));
  EXPECT_EQ(world.a->preferences->getInt(pref_keys::kTillStationCode), 3);
  world.a->till.client.faults().setOffline(false);
  EXPECT_EQ(ensure(*world.a), 3);
  world.idle();
  EXPECT_EQ(devices()["dev_other"]["code"], 3);
  // The publication finds 3 held and picks the lowest free number. That is 1, which this device
  // was listed under itself, so its own entry does not block it.
  EXPECT_EQ(devices()[idOf(*world.a)]["code"], 1);
  EXPECT_EQ(ensure(*world.a), 1);
}

TEST_F(TillStationStoreTest, AFailingSecondWriteLeavesTheDeviceUnclaimed) {
  auto device = world.device("refusing",
                             std::make_unique<testing::RefusingPreferences>(std::string(pref_keys::kTillClaimedStore)));
  // A number is stored without a claimed shop, so it does not count as a claim: the answer is 1
  // and not 9. As the shop cannot be stored, the device stays unclaimed.
  device->preferences->setInt(pref_keys::kTillStationCode, 9);
  EXPECT_EQ(ensure(*device), 1);
  EXPECT_FALSE(device->preferences->containsKey(pref_keys::kTillClaimedStore));
  EXPECT_TRUE(device->logger.contains("till ensureForStore failed: "));
}

TEST_F(TillStationStoreTest, StoredNumbersAreClampedWhenRead) {
  // Written around the store, so the limits of 1 and 99 have to be applied on reading.
  world.a->preferences->setInt(pref_keys::kTillStationCode, 0);
  EXPECT_EQ(world.settle(world.a->stations.load()), 1);
  world.a->preferences->setInt(pref_keys::kTillStationCode, 120);
  EXPECT_EQ(world.settle(world.a->stations.load()), 99);
}

TEST_F(TillStationStoreTest, TheDemoShopKeepsItsOwnNumberOffTheCloud) {
  const std::string demo = "store_demo";
  EXPECT_EQ(ensure(*world.a, demo), 1);
  // 150 is clamped to 99 and kept for the demo shop on the device. The list then has a single
  // local row, and no cloud document is ever created.
  world.settle(world.a->stations.save(150, demo));
  EXPECT_EQ(ensure(*world.a, demo), 99);
  const auto rows = world.settle(world.a->stations.listDevices(demo));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].deviceId, "demo-local");
  EXPECT_EQ(rows[0].code, 99);
  EXPECT_TRUE(world.document("shopTills/store_demo").is_null());
}

TEST_F(TillStationStoreTest, ListsNumberedTillsNewestFirst) {
  // Covers the uneven entries: a numeric platform becomes text, an entry without a time sorts
  // last, and one without a code is left out, so four entries give three rows.
  listTills({{"dev_old", {{"code", 4}, {"updatedAt", "2026-03-01T08:00:00.000"}, {"platform", 7}}},
             {"dev_none", {{"code", 5}}},
             {"dev_new", {{"code", 6}, {"updatedAt", "2026-03-09T08:00:00.000"}, {"platform", "Windows"}}},
             {"dev_nocode", {{"platform", "Windows"}}}});
  const auto rows = world.settle(world.a->stations.listDevices(kStationShop));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].deviceId, "dev_new");
  EXPECT_EQ(rows[1].deviceId, "dev_old");
  EXPECT_EQ(rows[1].platform, "7");
  EXPECT_EQ(rows[2].deviceId, "dev_none");
  EXPECT_FALSE(rows[2].updatedAt);
}

TEST_F(TillStationStoreTest, RemovingThisDeviceForgetsItsClaim) {
  EXPECT_EQ(ensure(*world.a), 1);
  // Lets the claim's background work finish first, so that no late publication can list the device
  // again after its removal.
  world.idle();
  world.settle(world.a->stations.removeDevice(idOf(*world.a), kStationShop));
  EXPECT_TRUE(devices().empty());
  // A claim left behind would let the next ensureForStore answer with the removed number.
  EXPECT_FALSE(world.a->preferences->containsKey(pref_keys::kTillClaimedStore));
  EXPECT_THROW(world.settle(world.a->stations.removeDevice(" ", kStationShop)), StateError);
}

}  // namespace
}  // namespace tamberlo
