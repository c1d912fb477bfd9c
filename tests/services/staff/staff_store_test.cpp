/*
 * Runs the staff store on two simulated devices that share one roster document in the cloud, and
 * checks that rows, deletions and owners end up the same on both. A change is stored on the device
 * and noted as pending, then pushed; a pull merges the document with the local rows and sends out
 * what is still pending. Deletions travel as ids in a list of their own, so a device that missed
 * one cannot bring the row back. Other tests cover refusals, PIN checks, older or damaged records
 * and a store that goes away early.
 */
#include "services/staff/staff_store.hpp"

#include <gtest/gtest.h>

#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/build_settings.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "tests/support/store_world.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kShop = "0812223333";
constexpr const char* kOtherShop = "0898887777";
constexpr const char* kDemoShop = "0812345678";
const std::string kRosterPath = std::string("shopStaff/") + kShop;

class StaffStoreTest : public ::testing::Test {
 protected:
  // Hands back a store that has already loaded. Passing `preferences` replaces the device's own,
  // which lets a test close a store and open another over the same file. Loop and clock belong to
  // the world, so both devices share one time.
  std::unique_ptr<StaffStore> openStore(testing::StoreDevice& device, Preferences* preferences = nullptr) {
    auto store = std::make_unique<StaffStore>(preferences ? *preferences : device.preferences, device.fence,
                                              world_.loop, world_.clock, device.logger, nullptr, device.cloud);
    world_.settle(store->hydrate());
    return store;
  }
  // Gives no permission set and always uses the main shop. The row returned can differ from what
  // was asked: the owner role comes back as admin.
  ShopStaff create(StaffStore& store, const std::string& name, StaffRole role, const std::string& pin = "1111") {
    return world_.settle(store.create("2", name, std::nullopt, pin, role, kShop));
  }
  // Returns a set, so the checks do not depend on the order of the rows.
  std::set<std::string> ids(const std::vector<ShopStaff>& rows) {
    std::set<std::string> out;
    for (const auto& row : rows) out.insert(row.id);
    return out;
  }
  std::set<std::string> cloudIds(const char* field) {
    std::set<std::string> out;
    const auto doc = world_.document(kRosterPath);
    for (const auto& value : doc[field]) {
      // One reader serves both lists: `staff` holds objects with an id, `deletedStaffIds` holds
      // the bare ids.
      out.insert(value.is_object() ? value["id"].get<std::string>() : value.get<std::string>());
    }
    return out;
  }

  testing::StoreWorld world_;
};

TEST_F(StaffStoreTest, DeletedOnOneDeviceWhileEditedOfflineOnTheOtherIsGoneEverywhere) {
  auto a = openStore(world_.a);
  auto b = openStore(world_.b);
  world_.settle(a->ensureOwner("สมชาย", "1234", kShop));
  auto cashier = create(*a, "แดง", StaffRole::cashier);
  // The second device must hold the row before it goes offline, or it would have nothing to edit.
  EXPECT_TRUE(world_.settle(b->pullFromCloud(kShop)).ok);
  ASSERT_TRUE(b->byId(cashier.id, kShop));

  world_.b.client.faults().setOffline(true);
  // Stays pending on this device while the deletion reaches the cloud. At the next pull the
  // deletion wins over the edit, although the edit was never sent.
  world_.settle(b->upsert(cashier.copyWith({.name = "แดงแก้"})));
  world_.settle(a->remove(cashier.id, kShop));
  world_.b.client.faults().setOffline(false);
  EXPECT_TRUE(world_.settle(b->pullFromCloud(kShop)).ok);
  world_.settle(a->pullFromCloud(kShop));

  EXPECT_FALSE(b->byId(cashier.id, kShop));
  EXPECT_FALSE(a->byId(cashier.id, kShop));
  EXPECT_FALSE(cloudIds("staff").contains(cashier.id));
  EXPECT_TRUE(cloudIds("deletedStaffIds").contains(cashier.id));
}

TEST_F(StaffStoreTest, DuplicateOwnersCollapseIntoOneWithATombstoneOnBothDevices) {
  auto a = openStore(world_.a);
  auto b = openStore(world_.b);
  // Offline, the second device cannot see the owner made by the first and so creates one of its
  // own.
  world_.b.client.faults().setOffline(true);
  auto first = world_.settle(a->ensureOwner("เจ้าของ ก", "1234", kShop));
  // Puts a minute between the two owners, so that one of them is clearly the older.
  world_.clock.advance(std::chrono::minutes(1));
  auto second = world_.settle(b->ensureOwner("เจ้าของ ข", "1234", kShop));
  world_.b.client.faults().setOffline(false);

  // The order matters for the log check at the end: this device pulls first, meets both owners,
  // keeps the older and sends out the other's id as deleted. The first device then just receives
  // the result.
  world_.settle(b->pullFromCloud(kShop));
  world_.settle(a->pullFromCloud(kShop));
  for (auto* store : {a.get(), b.get()}) {
    const auto owners = store->forStore(kShop);
    ASSERT_EQ(owners.size(), 1u);
    EXPECT_EQ(owners[0].id, first.id) << "the older one stays";
  }
  EXPECT_EQ(cloudIds("staff"), std::set<std::string>{first.id});
  EXPECT_TRUE(cloudIds("deletedStaffIds").contains(second.id));
  EXPECT_TRUE(world_.b.logger.contains("staff collapseDuplicateOwners(" + std::string(kShop) + "): keep " + first.id));
}

TEST_F(StaffStoreTest, OwnersAndRefusals) {
  auto a = openStore(world_.a);
  // Blank name and PIN are filled in with defaults. The next call replaces the default name on the
  // same row, but a name once given is not replaced by the third.
  auto owner = world_.settle(a->ensureOwner("", "", kShop));
  EXPECT_EQ(owner.name, "เจ้าของร้าน");
  EXPECT_TRUE(ShopAuthStore::verifySecret(buildSettings().defaultOwnerPin, owner.pinHash)) << "the default owner PIN";
  auto renamed = world_.settle(a->ensureOwner("สมชาย", "", kShop));
  EXPECT_EQ(renamed.id, owner.id);
  EXPECT_EQ(renamed.name, "สมชาย");
  EXPECT_EQ(world_.settle(a->ensureOwner("อื่น", "", kShop)).name, "สมชาย") << "a real name stays";
  EXPECT_EQ(create(*a, "ผู้จัดการ", StaffRole::owner).role, StaffRole::admin);

  struct Case {
    const char* name;
    // The futures start while the array is being built, so all five attempts are under way before
    // the loop below looks at the first one.
    Future<void> attempt;
    const char* message;
  };
  const ShopStaff demoOwner = *a->byId("st_demo_owner", kDemoShop);
  Case cases[] = {
      {"last active owner", a->remove(owner.id, kShop), "ลบเจ้าของร้านคนสุดท้ายไม่ได้ — ปิดการใช้งานแทน"},
      {"demo edit", a->upsert(demoOwner.copyWith({.name = "x"})).then([](const ShopStaff&) {}),
       "บัญชีพนักงานร้านเดโม่ใช้ PIN 7052 คงที่ ไม่สามารถแก้ไขได้"},
      {"demo pin", a->updatePin("st_demo_owner", "0000", kDemoShop), "บัญชีพนักงานร้านเดโม่ใช้ PIN 7052 คงที่ ไม่สามารถแก้ไขได้"},
      {"demo delete", a->remove("st_demo_cashier", kDemoShop), "ไม่สามารถลบบัญชีพนักงานร้านเดโม่ได้"},
      {"no shop", a->upsert(ShopStaff{.id = "st_x"}).then([](const ShopStaff&) {}), "ไม่พบรหัสร้าน — ออกแล้วเข้าสู่ระบบใหม่"},
  };
  for (auto& c : cases) {
    // Lets the refusals arrive. `hasError` is then asserted before `get`, so a change that was
    // wrongly accepted stops the test instead of passing unseen.
    world_.loop.runUntilIdle();
    ASSERT_TRUE(c.attempt.hasError()) << c.name;
    try {
      c.attempt.get();
    } catch (const StateError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
  }
  EXPECT_TRUE(a->byId(owner.id, kShop));
  // The demo shop answers with success and its three rows but sends nothing to the cloud.
  // `ensureOwner` likewise returns its fixed owner row and makes no new one.
  EXPECT_EQ(world_.settle(a->reloadForSync(kDemoShop)),
            (StaffCloudSyncResult{true, "โหมดเดโม่ · บันทึกข้อมูลในเครื่องนี้ ไม่ส่งข้อมูลทดลองขึ้นคลาวด์", 3}));
  EXPECT_EQ(world_.settle(a->ensureOwner("x", "", kDemoShop)).id, "st_demo_owner");
}

TEST_F(StaffStoreTest, VerifyPinRefusesInactiveForeignAndWrongPins) {
  auto a = openStore(world_.a);
  auto cashier = create(*a, "แดง", StaffRole::cashier, "2468");
  auto off = create(*a, "ดำ", StaffRole::cashier, "1357");
  world_.settle(a->upsert(off.copyWith({.active = false})));
  // Stores the same id a second time under another shop with another PIN. An id is therefore
  // unique within a shop but not across shops, and a lookup without the shop finds nothing when
  // two match.
  world_.settle(
      a->upsert(cashier.copyWithStoreId(kOtherShop).copyWith({.pinHash = ShopAuthStore::hashPassword("9999")})));
  struct Case {
    const char* name;
    std::string pin, id, shop;
    bool accepted;
  };
  // The last two cases cross the PINs: each is right for this id, but in the other shop.
  const Case cases[] = {
      {"right pin, blanks ignored", " 2468 ", cashier.id, kShop, true},
      {"wrong pin", "2469", cashier.id, kShop, false},
      {"inactive", "1357", off.id, kShop, false},
      {"other shop's pin", "9999", cashier.id, kShop, false},
      {"this pin in the other shop", "2468", cashier.id, kOtherShop, false},
  };
  for (const auto& c : cases) EXPECT_EQ(a->verifyPin(c.pin, c.id, c.shop).has_value(), c.accepted) << c.name;
  EXPECT_FALSE(a->byId(cashier.id)) << "an id used in two shops";
}

TEST_F(StaffStoreTest, AReopenedStoreKeepsItsUnsentChangesAndPushesThemAtTheNextPull) {
  // A file apart from the device's own preferences, so that closing and reopening it stands for a
  // restart.
  const auto file = (world_.temp.path() / "prefs.sqlite").string();
  std::string kept;
  std::string dropped;
  {
    SqlitePreferences prefs(file);
    auto a = openStore(world_.a, &prefs);
    // Keeps the three creations and the deletion from reaching the cloud. Going online again just
    // before the scope ends sends nothing by itself, as the missing document below shows.
    world_.a.client.faults().setOffline(true);
    world_.settle(a->ensureOwner("สมชาย", "1234", kShop));
    kept = create(*a, "แดง", StaffRole::cashier).id;
    dropped = create(*a, "ดำ", StaffRole::cashier).id;
    world_.settle(a->remove(dropped, kShop));
    world_.a.client.faults().setOffline(false);
  }
  EXPECT_TRUE(world_.document(kRosterPath).is_null());
  SqlitePreferences prefs(file);
  const auto pending = Json::parse(*prefs.getString(pref_keys::kStaffPending));
  // Five is the number of keys in the record, not of changes waiting.
  EXPECT_EQ(pending.size(), 5u);
  // The cloud now has an empty roster. Without the pending record, the pull could not tell unsent
  // rows from rows removed elsewhere.
  world_.putDocument(kRosterPath, {{"storeId", kShop}, {"staff", Json::array()}, {"schema", "staff_v2_hashed_pins"}});
  auto reopened = openStore(world_.a, &prefs);
  // The owner and the kept cashier; the deleted one does not return on reopening.
  EXPECT_EQ(ids(reopened->forStore(kShop)).size(), 2u);
  EXPECT_TRUE(world_.settle(reopened->pullFromCloud(kShop)).ok);
  EXPECT_TRUE(cloudIds("staff").contains(kept));
  EXPECT_TRUE(cloudIds("deletedStaffIds").contains(dropped));
  EXPECT_EQ(Json::parse(*prefs.getString(pref_keys::kStaffPending))["dirtyByStore"], Json::object());
}

TEST_F(StaffStoreTest, TheOlderPendingFormIsReadAndRewrittenWithFiveKeys) {
  world_.a.preferences.setString(
      pref_keys::kStaff, Json::array({ShopStaff{.id = "st_1", .storeId = kShop, .name = "แดง"}.toJson()}).dump());
  // The older form has a list of changed ids and a map from deleted id to shop, with nothing
  // grouped by shop. All of this is written before the store opens, because loading reads it.
  world_.a.preferences.setString(pref_keys::kStaffPending,
                                 Json{{"dirty", {"st_1"}}, {"deleted", {{"st_2", kShop}}}}.dump());
  world_.putDocument(
      kRosterPath, {{"storeId", kShop}, {"staff", Json::array({ShopStaff{.id = "st_2", .storeId = kShop}.toJson()})}});
  auto a = openStore(world_.a);
  EXPECT_TRUE(world_.settle(a->pullFromCloud(kShop)).ok);
  EXPECT_EQ(ids(a->forStore(kShop)), std::set<std::string>{"st_1"}) << "st_2's deletion is still to go out";
  EXPECT_TRUE(cloudIds("deletedStaffIds").contains("st_2"));
  EXPECT_TRUE(cloudIds("staff").contains("st_1"));
  const auto pending = Json::parse(*world_.a.preferences.getString(pref_keys::kStaffPending));
  std::vector<std::string> keys;
  for (const auto& [key, value] : pending.items()) keys.push_back(key);
  // The JSON type keeps insertion order, so this checks the order of the keys as well as their
  // names.
  EXPECT_EQ(keys, (std::vector<std::string>{"dirty", "deleted", "dirtyByStore", "deletedByStore", "knownStores"}));
}

TEST_F(StaffStoreTest, AnUnreadableRosterElementIsSkippedAndWrittenBack) {
  world_.putDocument(kRosterPath,
                     {{"storeId", kShop},
                      {"staff", Json::array({ShopStaff{.id = "st_1", .storeId = kShop, .name = "แดง"}.toJson(), 7,
                                             Json{{"name", "ไม่มีรหัส"}}})},
                      {"deletedStaffIds", Json::array()}});
  auto a = openStore(world_.a);
  // Of three elements one is readable, hence the count of 1. The number and the object without an
  // id do not make the pull fail.
  EXPECT_EQ(world_.settle(a->pullFromCloud(kShop)), (StaffCloudSyncResult{true, "", 1}));
  auto added = create(*a, "ดำ", StaffRole::cashier);
  const auto staff = world_.document(kRosterPath)["staff"];
  // Two readable rows come first, then the two unreadable elements unchanged: 2 + 2 = 4. Dropping
  // them here would erase data that another device may understand.
  ASSERT_EQ(staff.size(), 4u);
  EXPECT_EQ(staff[1]["id"], added.id);
  EXPECT_EQ(staff[2], 7);
  EXPECT_EQ(staff[3]["name"], "ไม่มีรหัส");
  EXPECT_EQ(a->forStore(kShop).size(), 2u);

  // A row that names another shop is treated more strictly than an unreadable one: the whole pull
  // fails and the two local rows stay.
  world_.putDocument(kRosterPath,
                     {{"storeId", kShop}, {"staff", Json::array({{{"id", "st_9"}, {"storeId", kOtherShop}}})}});
  auto foreign = world_.settle(a->pullFromCloud(kShop));
  EXPECT_FALSE(foreign.ok);
  EXPECT_EQ(foreign.message, "ดึงรายชื่อพนักงานจากคลาวด์ไม่สำเร็จ กรุณาลองใหม่");
  EXPECT_EQ(a->forStore(kShop).size(), 2u);
}

TEST_F(StaffStoreTest, PullAnswersWithoutADocument) {
  auto a = openStore(world_.a);
  EXPECT_EQ(world_.settle(a->pullFromCloud(kShop)),
            (StaffCloudSyncResult{true, "คลาวด์ยังไม่มีรายชื่อ — เพิ่มพนักงานที่เครื่องหลักก่อน", 0}));
  // With no local rows either, the pull answers without creating a document.
  EXPECT_TRUE(world_.document(kRosterPath).is_null());
  world_.settle(world_.a.scope.installForNewAccount(kOtherShop));
  EXPECT_EQ(world_.settle(a->pullFromCloud(kOtherShop)),
            (StaffCloudSyncResult{true, "ร้านนี้ใช้บนเครื่องนี้ ข้อมูลยังไม่เชื่อมคลาวด์หรือเครื่องอื่น", 0}));
  EXPECT_EQ(world_.settle(a->pullFromCloud(kDemoShop)), (StaffCloudSyncResult{true, "", 3}));
}

TEST_F(StaffStoreTest, AStoreGoneBeforeItsFirstTurnLeavesTheLoadToTheLoop) {
  // Built by hand, since `openStore` would run the loop until the load is finished.
  auto store = std::make_unique<StaffStore>(world_.a.preferences, world_.a.fence, world_.loop, world_.clock,
                                            world_.a.logger, nullptr, world_.a.cloud);
  const Future<void> hydration = store->hydrate();
  store.reset();
  // The load waits on a turn only the loop holds: it goes, unrun, with the
  // loop (the sanitized run reports it if it outlives it).
  EXPECT_FALSE(hydration.isDone());
}

}  // namespace
}  // namespace tamberlo
