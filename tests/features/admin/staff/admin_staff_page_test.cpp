/*
 * Drives the staff page and its editor through their widgets, against a shop seeded with four
 * people, and checks who may change what. A test signs someone in first, then mounts the page with
 * open(), then opens a form through openEditor(), which needs the page pointer that open() stores.
 * Saves go through the staff_save button like a real press. Outcomes are read back from the staff
 * store, the notice text, the session provider or the list of saved sessions.
 */
#include "features/admin/staff/admin_staff_page.hpp"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "features/admin/staff/staff_editor_page.hpp"
#include "tests/features/admin/shop_security_world.hpp"
#include "ui/controls/pos_record_tile.hpp"
#include "ui/navigation/pos_navigator.hpp"

namespace tamberlo {
namespace {

using testing::SharePageWorld;

// Rows start with the PIN hash "old", so comparing against that text tells whether a save wrote
// another hash. Leaving out permissions gives an unset optional, which is not the same as an empty
// set.
ShopStaff staffRow(const char* id, const char* name, StaffRole role,
                   std::optional<StaffPermissionSet> permissions = {}) {
  return {.id = id,
          .storeId = SharePageWorld::kShop,
          .name = name,
          .role = role,
          .pinHash = "old",
          .permissions = permissions,
          .code = "",
          .active = true,
          .createdAt = DateTime::utc(2026, 1, 1)};
}

class AdminStaffPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The manager holds every permission but reports. The grant test relies on exactly this gap.
    StaffPermissionSet noReports = allStaffPermissions();
    noReports.erase(StaffPermission::reports);
    for (const ShopStaff& row :
         {staffRow("st_owner", "เจ้าของ", StaffRole::owner),
          staffRow("st_mgr", "ผู้จัดการหนึ่ง", StaffRole::admin, noReports),
          staffRow("st_c1", "แคชเชียร์หนึ่ง", StaffRole::cashier), staffRow("st_c2", "แคชเชียร์สอง", StaffRole::cashier)}) {
      wait(store().upsert(row));
    }
  }
  StaffStore& store() { return world.hub.staffStoreProvider(); }
  // Pumps the world until the future is done, then checks it for an error. A failed ASSERT here
  // leaves only this helper, so the calling test still runs on.
  template <class T>
  void wait(Future<T> future) {
    world.runUntil([&] { return future.isDone(); });
    ASSERT_FALSE(future.hasError());
  }
  // Builds the session from the stored row, so the id must belong to a seeded person: the result
  // of byId is dereferenced without a check. Owner and manager both count as admin; only a cashier
  // does not.
  void signInAs(const char* staffId, StaffRole role) {
    world.hub.sessionProvider.set(StoreSession{.storeId = SharePageWorld::kShop,
                                               .storeName = "ร้านป้าแดง",
                                               .staffId = staffId,
                                               .staffName = store().byId(staffId)->name,
                                               .isAdmin = role != StaffRole::cashier,
                                               .staffRole = role,
                                               .permissions = store().byId(staffId)->permissions});
  }
  // Waits for the store to load before settling, so that the list is complete when a test starts
  // counting tiles.
  AdminStaffPage* open() {
    page = world.harness.mount(new AdminStaffPage({.access = world.staffAccess(),
                                                   .staff = world.hub.staffStoreProvider(),
                                                   .scheduler = world.harness.scheduler(),
                                                   .staffSave = world.staffSave([this](StoreSession s) {
                                                     // Keeps each session handed over for saving and
                                                     // reports success at once, which lets the rename
                                                     // test see what would be stored.
                                                     savedSessions.push_back(s);
                                                     return Future<void>::done();
                                                   }),
                                                   .leave = [] {}}));
    world.runUntil([&] { return store().loaded(); });
    world.harness.settle();
    return page;
  }
  // Looked up afresh on each call and null when no editor is open, so it also serves as the check
  // that a save closed the form.
  StaffEditorPage* editor() { return world.harness.window().findChild<StaffEditorPage*>(); }
  // No id opens a blank form for a new person. With an id, the editor gets the row as the store
  // holds it at this moment.
  void openEditor(std::optional<std::string> id) {
    page->edit(id ? store().byId(*id) : std::nullopt);
    world.harness.settle();
  }
  // A save can end in two ways: the editor goes away, or it stays with its button enabled again
  // after a refusal. The editor is tested first because the button cannot be looked up once the
  // form is gone.
  void save() {
    world.visible<QPushButton>("staff_save")->click();
    world.runUntil([&] { return !editor() || world.visible<QPushButton>("staff_save")->isEnabled(); });
    world.harness.settle();
  }
  // Takes the second label of a tile as the name, so it depends on the order of labels inside
  // PosRecordTile. Hidden tiles are left out, and the size is therefore what the user sees.
  QStringList listedNames() {
    QStringList names;
    for (auto* tile : page->findChildren<PosRecordTile*>()) {
      if (tile->isVisible()) names << tile->findChildren<QLabel*>()[1]->text();
    }
    return names;
  }

  testing::ShopSecurityWorld world;
  // Null until open() has run, which the screenshot test uses to mount the page only once.
  AdminStaffPage* page = nullptr;
  std::vector<StoreSession> savedSessions;
};

TEST_F(AdminStaffPageTest, SearchByRoleLabelAndTheEmptyText) {
  signInAs("st_owner", StaffRole::owner);
  open();
  EXPECT_EQ(listedNames().size(), 4);
  page->searchField()->setText("แคช");
  world.harness.settle();
  EXPECT_EQ(listedNames().size(), 2);
  // The count follows the filtered list, so it says 2 here although the shop has 4 people.
  EXPECT_EQ(world.find<QLabel>("staff_count")->text(), "ทั้งหมด 2 คน · แคชเชียร์เข้าขายด้วย PIN");
  // The search is typed with blanks around it, and the message quotes it without them.
  page->searchField()->setText("  ไม่มีใคร ");
  world.harness.settle();
  EXPECT_EQ(world.visible<QLabel>("staff_empty")->text(), "ไม่พบพนักงานที่ตรงกับ「ไม่มีใคร」");
}

TEST_F(AdminStaffPageTest, AManagerCannotOpenTheOwnerNorGrantWhatTheyLack) {
  signInAs("st_mgr", StaffRole::admin);
  open();
  // The owner's row is refused before any form appears: a notice is shown and no editor exists.
  openEditor("st_owner");
  EXPECT_FALSE(editor());
  EXPECT_EQ(world.noticeText(), "เฉพาะเจ้าของบัญชีนี้แก้ไขข้อมูลเจ้าของร้านได้");
  openEditor(std::nullopt);
  ASSERT_TRUE(editor());
  world.visible<QLineEdit>("staff_name")->setText("ใหม่");
  world.visible<QLineEdit>("staff_pin")->setText("1234");
  EXPECT_FALSE(world.hub.staffPermissionsProvider().value().contains(StaffPermission::reports));
  // The box can be ticked even though the manager lacks the permission. The refusal comes on
  // saving, and the shop still has its 4 rows afterwards.
  world.visible<QCheckBox>("staff_permission_reports")->click();
  EXPECT_TRUE(world.visible<QCheckBox>("staff_permission_reports")->isChecked());
  save();
  EXPECT_EQ(world.noticeText(), "มอบสิทธิ์ได้เฉพาะสิทธิ์ที่คุณมีอยู่");
  EXPECT_EQ(store().forStore(SharePageWorld::kShop).size(), 4u);
}

TEST_F(AdminStaffPageTest, TheRoleDropDownResetsTheTicks) {
  signInAs("st_owner", StaffRole::owner);
  open();
  openEditor(std::nullopt);
  // Reads every permission box into a set. Box names are the prefix plus toName(p), so a renamed
  // permission changes the widget that is looked for.
  auto ticked = [this] {
    StaffPermissionSet on;
    for (StaffPermission p : allStaffPermissions()) {
      if (world.visible<QCheckBox>((std::string("staff_permission_") + toName(p)).c_str())->isChecked()) on.insert(p);
    }
    return on;
  };
  EXPECT_EQ(ticked(), defaultStaffPermissions(StaffRole::cashier));
  // Flips one box by hand, so the ticks differ from the role's defaults before the role changes.
  world.visible<QCheckBox>("staff_permission_reports")->click();
  auto* role = world.visible<QComboBox>("staff_role");
  role->setCurrentIndex(role->findText("ผู้จัดการ"));
  // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
  // has to emit it itself.
  emit role->activated(role->currentIndex());
  EXPECT_EQ(ticked(), allStaffPermissions());
  role->setCurrentIndex(role->findText("แคชเชียร์"));
  emit role->activated(role->currentIndex());
  EXPECT_EQ(ticked(), defaultStaffPermissions(StaffRole::cashier));
}

TEST_F(AdminStaffPageTest, PinRulesOnAddingAndEditing) {
  signInAs("st_owner", StaffRole::owner);
  open();
  openEditor(std::nullopt);
  world.visible<QLineEdit>("staff_name")->setText("น้องใหม่");
  // Three digits are one short of the minimum and keep the form open; the same form then saves
  // with four, and the shop grows from 4 people to 5.
  world.visible<QLineEdit>("staff_pin")->setText("123");
  save();
  EXPECT_EQ(world.noticeText(), "PIN ต้องมี 4–6 หลัก");
  world.visible<QLineEdit>("staff_pin")->setText("1234");
  save();
  EXPECT_FALSE(editor());
  EXPECT_EQ(store().forStore(SharePageWorld::kShop).size(), 5u);

  // The PIN field is left alone here. Editing with an empty PIN keeps the stored hash, while the
  // five digits further down replace it.
  openEditor("st_c1");
  save();
  EXPECT_EQ(store().byId("st_c1")->pinHash, "old");
  openEditor("st_c1");
  world.visible<QLineEdit>("staff_pin")->setText("12345");
  save();
  EXPECT_FALSE(editor());
  EXPECT_NE(store().byId("st_c1")->pinHash, "old");
}

TEST_F(AdminStaffPageTest, AManagerKeepsTheStoredName) {
  signInAs("st_mgr", StaffRole::admin);
  open();
  openEditor("st_c1");
  // For a manager the name is locked but the code is not, so one save must write the new code and
  // leave the name as it was.
  EXPECT_TRUE(world.visible<QLineEdit>("staff_name")->isReadOnly());
  world.visible<QLineEdit>("staff_code")->setText("C1");
  save();
  EXPECT_EQ(store().byId("st_c1")->name, "แคชเชียร์หนึ่ง");
  EXPECT_EQ(store().byId("st_c1")->code, "C1");
}

TEST_F(AdminStaffPageTest, TheOwnerRenamingThemselfRenamesTheSession) {
  signInAs("st_owner", StaffRole::owner);
  open();
  openEditor("st_owner");
  ASSERT_TRUE(editor());
  // The typed blanks are trimmed. The new name has to reach both the live session and the saved
  // one, and the saving happens exactly once.
  world.visible<QLineEdit>("staff_name")->setText("  เจ้าของใหม่ ");
  save();
  EXPECT_EQ(world.hub.sessionProvider.value()->staffName, "เจ้าของใหม่");
  ASSERT_EQ(savedSessions.size(), 1u);
  EXPECT_EQ(savedSessions.front().staffName, "เจ้าของใหม่");
}

TEST_F(AdminStaffPageTest, ARowChangedWhileTheEditorIsOpenIsNotOverwritten) {
  signInAs("st_owner", StaffRole::owner);
  open();
  openEditor("st_c2");
  // Changes a copy of the row behind the open editor. The later save must notice that the row is
  // no longer the one it was opened with, keep the other code and leave the form open.
  ShopStaff changed = *store().byId("st_c2");
  changed.code = "จากเครื่องอื่น";
  wait(store().upsert(changed));
  world.visible<QLineEdit>("staff_code")->setText("X");
  save();
  EXPECT_EQ(world.noticeText(), "ข้อมูลพนักงานเปลี่ยนแล้ว กรุณาเปิดรายการใหม่");
  EXPECT_EQ(store().byId("st_c2")->code, "จากเครื่องอื่น");
  EXPECT_TRUE(editor());
}

TEST_F(AdminStaffPageTest, Screenshots) {
  signInAs("st_owner", StaffRole::owner);
  for (QSize size : {QSize(1280, 720), QSize(390, 844)}) {
    world.harness.resize(size);
    // Mounted at the first size only; the second picture shows the same page after a resize.
    if (!page) open();
    world.harness.settle();
    world.harness.savePng(QString("staff_%1x%2").arg(size.width()).arg(size.height()));
  }
  // The window still has the last size of the loop, which is why the file name says 390x844.
  openEditor("st_c1");
  world.harness.savePng("staff_editor_390x844");
}

}  // namespace
}  // namespace tamberlo
