/*
 * Saves staff rows through the service on top of a working staff store, then checks the outcome,
 * the message, the stored rows and the session. A test builds its request with `editing`, changes
 * it where the case needs it, and `save` runs the loop until the answer is there. Who is saving
 * comes from the fixture's session, permission set and owner flag, which the service reads while
 * it works, so a test changes them between saves. The owner's own PIN takes a longer path than
 * other edits, as a shop with a cloud must confirm it before the device stores it.
 */
#include "services/staff/staff_save_service.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/services/auth/shop_security_world.hpp"

namespace tamberlo {
namespace {

using auth_test::ShopSecurityWorld;
using Outcome = StaffSaveResult::Outcome;

constexpr const char* kStaffShop = ShopSecurityWorld::kCloudShop;
constexpr const char* kPinNotConfirmed = "ยังยืนยันผลเปลี่ยน PIN ไม่ได้ ตรวจการเชื่อมต่อ หากระบบเปลี่ยนแล้วให้ใช้ PIN ใหม่เข้าร้านอีกครั้ง";

// Tests start with an owner and a cashier in one shop, the owner signed in, every permission held
// and the editor shown.
class StaffSaveServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: the store is loaded before rows are added, and the owner row must exist
    // before its id goes into the session.
    world.settled(staff.hydrate());
    owner = world.settled(staff.ensureOwner("เจ้าของ", "1111", kStaffShop));
    cashier = world.settled(staff.create("", "แคชเชียร์", std::nullopt, "2222", StaffRole::cashier, kStaffShop));
    signIn(owner);
  }
  // Changes the session alone. `mine` and `isOwner` keep their values, so a test that signs in
  // someone with fewer rights sets those as well.
  void signIn(const ShopStaff& row) {
    session.set(StoreSession{.storeId = kStaffShop, .staffId = row.id, .staffName = row.name, .staffRole = row.role});
  }
  // The editor opened on `row` (none: a new one) by whoever is signed in.
  StaffSaveRequest editing(const std::optional<ShopStaff>& row, std::string name, std::string pin) {
    StaffSaveRequest r{.storeId = kStaffShop,
                       .staffId = session.value()->staffId,
                       .existing = row,
                       .name = std::move(name),
                       .pin = std::move(pin),
                       .role = row ? row->role : StaffRole::cashier,
                       .editorOpen = [] { return true; },
                       .editorShown = [this] { return shown; },
                       .askPinFactors =
                           [this] {
                             // Answers with no factors, which stands for a cancelled question, and
                             // counts how often the service asked.
                             ++asked;
                             return Future<std::optional<PinChangeFactors>>::value(std::nullopt);
                           }};
    // Taken from the role and not from the row's own set; a test that needs another set changes
    // the request afterwards.
    r.permissions = defaultStaffPermissions(r.role);
    return r;
  }
  StaffSaveResult save(StaffSaveRequest request) { return world.settled(service.save(std::move(request))); }
  // Returns a copy, so a hash taken before a save can be compared with the one stored after it.
  std::string pinHashOf(const ShopStaff& row) const { return staff.byId(row.id)->pinHash; }

  ShopSecurityWorld world;
  // Built without a cloud, so these tests see the rows of the device alone.
  StaffStore staff{world.device.preferences,
                   world.device.fence,
                   world.loop,
                   world.device.clock,
                   world.logger,
                   nullptr,
                   std::nullopt};
  StateHolder<std::optional<StoreSession>> session{std::nullopt};
  StaffPermissionSet mine = allStaffPermissions();
  bool isOwner = true;
  bool shown = true;
  int asked = 0;
  std::vector<StoreSession> savedSessions;
  // Declared after the store, the session and the flags it uses. The lambdas read `mine` and
  // `isOwner` when called, so later assignments take effect without a new service.
  StaffSaveService service{{.staff = [this]() -> StaffStore& { return staff; },
                            .session = session,
                            .permissions = [this] { return mine; },
                            .isShopOwner = [this] { return isOwner; },
                            .saveShopSession =
                                [this](StoreSession s) {
                                  savedSessions.push_back(std::move(s));
                                  return Future<void>::done();
                                },
                            .accounts = *world.accounts,
                            .passwords = world.passwords,
                            .sessions = world.sessions}};
  ShopStaff owner;
  ShopStaff cashier;
};

TEST_F(StaffSaveServiceTest, TheChecksOfTheFormAndOfWhoSaves) {
  struct Case {
    const char* label;
    // Builds the request when its case runs, from the session and the rows of that moment.
    std::function<StaffSaveRequest()> request;
    std::string message;
  };
  // Three and seven digits fall just outside the allowed 4 to 6, and the message differs between a
  // new row and an edited one. An empty PIN on an existing row is no error: it leaves the PIN
  // alone.
  const Case cases[] = {
      {"another staff member signed in",
       [this] {
         auto r = editing(cashier, "แคชเชียร์", "");
         r.staffId = "st_other";
         return r;
       },
       "ผู้ใช้หรือร้านเปลี่ยนแล้ว กรุณาเปิดหน้าพนักงานใหม่"},
      {"a row changed meanwhile",
       [this] {
         ShopStaff stale = cashier;
         // The stored row still has the old name's successor, so the copy the editor opened with
         // no longer matches it and the save is refused.
         stale.name = "ชื่อเก่า";
         return editing(stale, "แคชเชียร์", "");
       },
       "ข้อมูลพนักงานเปลี่ยนแล้ว กรุณาเปิดรายการใหม่"},
      {"no name", [this] { return editing(std::nullopt, "  ", "1234"); }, "กรุณาระบุชื่อพนักงาน"},
      {"a new PIN too short", [this] { return editing(std::nullopt, "น้องใหม่", "123"); }, "PIN ต้องมี 4–6 หลัก"},
      {"an edited PIN too long", [this] { return editing(cashier, "แคชเชียร์", "1234567"); }, "PIN ใหม่ต้องมี 4–6 หลัก"},
  };
  for (const Case& c : cases) {
    const StaffSaveResult result = save(c.request());
    EXPECT_EQ(result.outcome, Outcome::refused) << c.label;
    EXPECT_EQ(result.message, c.message) << c.label;
  }
  // Still the two rows of the set-up: the refused new ones added nothing.
  EXPECT_EQ(staff.forStore(kStaffShop).size(), 2u);
  EXPECT_EQ(staff.byId(cashier.id)->name, "แคชเชียร์");
}

TEST_F(StaffSaveServiceTest, AManagerCannotGrantWhatTheyLackNorRenameNorTouchTheOwner) {
  // The session is still the owner's at this point, so the first two refusals come from the owner
  // flag and the permission set, not from the row signed in.
  isOwner = false;
  mine = defaultStaffPermissions(StaffRole::admin);
  mine.erase(StaffPermission::reports);
  auto granting = editing(cashier, "แคชเชียร์", "");
  granting.permissions.insert(StaffPermission::reports);
  EXPECT_EQ(save(granting).message, "มอบสิทธิ์ได้เฉพาะสิทธิ์ที่คุณมีอยู่");
  EXPECT_EQ(save(editing(cashier, "ชื่อใหม่", "")).message, "เจ้าของร้านเท่านั้นที่เปลี่ยนชื่อพนักงานได้");
  const ShopStaff manager = world.settled(staff.create("", "ผู้จัดการ", mine, "3333", StaffRole::admin, kStaffShop));
  // Someone other than the owner has to be signed in before the owner's row is tried.
  signIn(manager);
  EXPECT_EQ(save(editing(owner, "เจ้าของ", "")).message, "เฉพาะเจ้าของบัญชีนี้แก้ไขข้อมูลเจ้าของร้านได้");
  mine.clear();
  EXPECT_EQ(save(editing(cashier, "แคชเชียร์", "")).message, "ไม่มีสิทธิ์จัดการพนักงาน");
  session.set(std::nullopt);
  EXPECT_EQ(save(editing(cashier, "แคชเชียร์", "")).message, "หมดเวลาเข้าสู่ระบบ — เข้าใหม่แล้วลองอีกครั้ง");
}

TEST_F(StaffSaveServiceTest, ANewRowAndAnEditedOne) {
  const StaffSaveResult added = save(editing(std::nullopt, " น้องใหม่ ", " 1234 "));
  EXPECT_EQ(added.outcome, Outcome::saved);
  EXPECT_EQ(added.message, "เพิ่มพนักงานแล้ว — ออกจากระบบแล้วล็อกอินด้วยเบอร์ร้าน แล้วเลือกชื่อพนักงาน + PIN");
  EXPECT_EQ(staff.forStore(kStaffShop).size(), 3u);

  const std::string before = pinHashOf(cashier);
  const StaffSaveResult edited = save(editing(cashier, "แคชเชียร์ใหม่", "54321"));
  EXPECT_EQ(edited.outcome, Outcome::saved);
  EXPECT_EQ(edited.message, "บันทึกแล้ว");
  EXPECT_EQ(staff.byId(cashier.id)->name, "แคชเชียร์ใหม่");
  EXPECT_NE(pinHashOf(cashier), before);
  EXPECT_TRUE(savedSessions.empty()) << "someone else's row leaves the session alone";
}

TEST_F(StaffSaveServiceTest, TheOwnerRenamingThemselfRenamesTheSession) {
  EXPECT_TRUE(save(editing(owner, "เจ้าของใหม่", "")).ok());
  EXPECT_EQ(session.value()->staffName, "เจ้าของใหม่");
  ASSERT_EQ(savedSessions.size(), 1u);
  EXPECT_EQ(savedSessions[0].staffName, "เจ้าของใหม่");
}

TEST_F(StaffSaveServiceTest, TheOwnersNewPinOfADeviceOnlyShopIsStoredWithoutAsking) {
  // Makes this a shop that lives on the device alone, so there is no cloud password to change
  // first and no factors are asked for.
  world.settled(world.device.scope.installForNewAccount(kStaffShop));
  const std::string before = pinHashOf(owner);
  EXPECT_TRUE(save(editing(owner, "เจ้าของ", "2468")).ok());
  EXPECT_NE(pinHashOf(owner), before);
  EXPECT_EQ(asked, 0);
}

TEST_F(StaffSaveServiceTest, TheOwnersNewPinStaysUnstoredUntilTheCloudHasChangedIt) {
  const std::string before = pinHashOf(owner);
  // The server cannot be reached: the editor says so while shown.
  for (bool editorShown : {true, false}) {
    // The outcome is the same both times; the message is left empty once the editor is no longer
    // shown.
    shown = editorShown;
    const StaffSaveResult unreachable = save(editing(owner, "เจ้าของ", "2468"));
    EXPECT_EQ(unreachable.outcome, Outcome::stopped);
    EXPECT_EQ(unreachable.message, editorShown ? kPinNotConfirmed : "");
  }
  shown = true;
  // From here the save gets as far as the question. The count of 1 below also shows that the two
  // unreachable saves never asked.
  world.rememberCloudShop();
  const StaffSaveResult cancelled = save(editing(owner, "เจ้าของ", "2468"));
  EXPECT_EQ(cancelled.outcome, Outcome::stopped);
  EXPECT_EQ(cancelled.message, "") << "a cancel says nothing";
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(pinHashOf(owner), before);
  EXPECT_EQ(std::count(world.called.begin(), world.called.end(), "updateShopPasswordSecurity"), 0);
}

}  // namespace
}  // namespace tamberlo
