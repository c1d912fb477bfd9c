/*
 * Drives the courier list page and its editor against a DeliveryCourierStore built on the test
 * world. Tests put couriers in directly through the store or by filling in the editor, then
 * compare the page's list with a fresh load from the store. Loading and saving finish through
 * futures, so the helpers run the world until the result is there before anything is checked. The
 * page must be opened before the editor is used, and the field helpers need an open editor.
 */
#include "features/admin/settings/shop/settings_couriers_page.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "features/admin/settings/shop/courier_editor_page.hpp"
#include "services/settings/delivery_courier_store.hpp"
#include "tests/support/share_page_world.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo::testing {
namespace {

using namespace std::chrono_literals;

class SettingsCouriersPageTest : public ::testing::Test {
 protected:
  explicit SettingsCouriersPageTest(QSize size = {1280, 720}) : world(size) { world.signIn(); }
  SettingsCouriersPage* open() {
    page = world.harness.mount(new SettingsCouriersPage(
        {.shared = world.hub, .couriers = store, .scheduler = world.harness.scheduler(), .leave = [] {}}));
    // The list is loaded asynchronously; without this wait a test could read the couriers before
    // they have arrived.
    world.runUntil([&] { return !page->loading(); });
    world.harness.settle();
    return page;
  }
  // Loads from the store on each call and bypasses the page, so it shows what was really saved and
  // not what the page believes.
  std::vector<DeliveryCourier> stored() {
    auto loaded = store.load(SharePageWorld::kShop);
    world.runUntil([&] { return loaded.isDone(); });
    return loaded.get();
  }
  // Writes straight to the store without the page. The active flag is set after create(), which
  // takes no such argument, and the returned copy lets a test use the courier's id later.
  DeliveryCourier add(const char* name, CourierCommissionKind kind, double value, bool active = true) {
    DeliveryCourier courier = store.create(kind, value, name, "", SharePageWorld::kShop);
    courier.active = active;
    auto saved = store.upsert(SharePageWorld::kShop, courier);
    world.runUntil([&] { return saved.isDone(); });
    return courier;
  }
  // Null while no editor is open, which the tests use to tell whether a save closed it. The
  // field() helper dereferences the result, so it needs an open editor.
  CourierEditorPage* editor() { return world.harness.window().findChild<CourierEditorPage*>(); }
  QLineEdit* field(const char* name) { return editor()->findChild<QLineEdit*>(name); }
  // Typed through the field's filter; Thai text is set as an input method would.
  void type(const char* name, const QString& text) {
    QLineEdit* f = field(name);
    f->clear();
    bool ascii = true;
    // One character outside ASCII sends the whole text through insert(). An empty string counts as
    // ASCII and sends no keys, so the field just stays cleared.
    for (QChar ch : text) ascii = ascii && ch.unicode() < 128;
    if (ascii) {
      QTest::keyClicks(f, text);
    } else {
      f->insert(text);
    }
  }
  // Saves the editor and waits for the store and the reload.
  void saveEditor() {
    const size_t before = page->couriers().size();
    const auto beforeList = page->couriers();
    editor()->findChild<QPushButton*>("courier_save")->click();
    world.harness.settle();
    // A refused save leaves the editor open and the list unchanged, so an open editor must end the
    // wait too. After an accepted save the wait lasts until the list differs; an edit keeps the
    // size the same, so the contents are compared as well.
    world.runUntil([&] { return editor() || page->couriers() != beforeList || page->couriers().size() != before; });
    world.harness.settle();
  }
  QStringList names() {
    QStringList out;
    for (const auto& c : page->couriers()) out << qs(c.name);
    return out;
  }
  void answerDelete(const QString& text) {
    auto* dialog = world.harness.window().findChild<PosDialogFrame*>("courier_delete_dialog");
    // In a helper a failed ASSERT returns only from the helper, so the calling test would carry on
    // after it.
    ASSERT_TRUE(dialog);
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
      if (b->text() == text) b->click();
    }
    world.harness.advance(500ms);
  }

  // Must stay above the store: members are built in order of declaration, and the store's
  // initializer uses parts of the world.
  SharePageWorld world;
  DeliveryCourierStore store{world.cloud.a.preferences, world.cloud.a.fence, world.cloud.a.listSync, world.cloud.clock,
                             world.logger};
  SettingsCouriersPage* page = nullptr;
};

TEST_F(SettingsCouriersPageTest, AnEmptyListInvitesTheFirstCourier) {
  open();
  EXPECT_EQ(page->findChild<QLabel*>("couriers_empty")->text(), "ยังไม่มีพนักงานส่ง");
  page->findChild<QPushButton*>("couriers_add")->click();
  world.harness.settle();
  ASSERT_TRUE(editor());
  EXPECT_EQ(field("courier_value")->text(), "30");
  EXPECT_EQ(editor()->findChild<QLabel*>("courier_value_suffix")->text(), "%");
}

// The order of the checks shows in the second row, where both the name and the value are bad but
// the notice is about the name. The limit of 100 applies to percentages alone, so a fixed 500 is
// accepted. An empty value and "1.2.3" are stored as 0, and "1,250.5" loses its comma and becomes
// 1250.5.
TEST_F(SettingsCouriersPageTest, TheEditorChecksInOrderAndReadsTheValue) {
  const struct {
    const char* name;
    bool fixed;
    const char* value;
    const char* notice;  // none: saved with `stored`
    double stored;
  } cases[] = {
      {"", false, "150", "ใส่ชื่อคนส่ง", 0},
      {"  ", true, "-", "ใส่ชื่อคนส่ง", 0},
      {"เอ", false, "100.5", "เปอร์เซ็นต์ต้องไม่เกิน 100", 0},
      {"บี", false, "100", nullptr, 100},
      {"ซี", true, "500", nullptr, 500},
      {"ดี", false, "", nullptr, 0},
      {"อี", false, "1.2.3", nullptr, 0},
      {"เอฟ", true, "1,250.5", nullptr, 1250.5},
  };
  open();
  for (const auto& c : cases) {
    page->edit();
    world.harness.settle();
    ASSERT_TRUE(editor());
    type("courier_name", c.name);
    if (c.fixed) editor()->findChild<QPushButton*>("courier_kind_fixed")->click();
    // Unlike key input, setText() is not checked by a QLineEdit validator, so a value such as
    // "1.2.3" can reach the page's own reading of it.
    field("courier_value")->setText(c.value);
    const size_t before = stored().size();
    saveEditor();
    if (c.notice) {
      EXPECT_EQ(world.noticeText(), c.notice) << c.value;
      ASSERT_TRUE(editor()) << "stays open";
      EXPECT_EQ(stored().size(), before);
      // The refused editor is still open and has to be removed before the next round opens its
      // own.
      world.harness.navigator().pop();
      world.harness.advance(5000ms);  // the notice goes
      continue;
    }
    EXPECT_FALSE(editor());
    world.runUntil([&] { return stored().size() == before + 1 && page->couriers().size() == before + 1; });
    const auto all = stored();
    // Looked up by name because the position in the list depends on sorting; every row that gets
    // saved has a different name.
    auto it = std::find_if(all.begin(), all.end(), [&](const DeliveryCourier& d) { return d.name == c.name; });
    ASSERT_NE(it, all.end()) << c.name;
    EXPECT_DOUBLE_EQ(it->commissionValue, c.stored) << c.value;
    EXPECT_EQ(it->commissionKind, c.fixed ? CourierCommissionKind::fixed : CourierCommissionKind::percent);
    EXPECT_TRUE(it->active);
  }
}

// The courier starts inactive on purpose: an edit that rebuilt the record with the default flag
// would turn it active and fail here.
TEST_F(SettingsCouriersPageTest, EditingKeepsIdActiveFlagAndCreationTime) {
  const DeliveryCourier off = add("สมชาย", CourierCommissionKind::fixed, 12.5, false);
  open();
  page->edit(page->couriers().front());
  world.harness.settle();
  EXPECT_EQ(field("courier_value")->text(), "12.5");
  EXPECT_EQ(editor()->findChild<QLabel*>("courier_value_suffix")->text(), "บาท");
  type("courier_name", " สมชาย ใจดี ");
  // The phone field drops the letter while typing and keeps digits, hyphen and plus, so "08a1-2+3"
  // becomes "081-2+3".
  type("courier_phone", "08a1-2+3");
  EXPECT_EQ(field("courier_phone")->text(), "081-2+3");
  saveEditor();
  // The name loses its outer spaces but keeps the one in the middle.
  world.runUntil([&] { return page->couriers().front().name == "สมชาย ใจดี"; });
  const DeliveryCourier edited = stored().front();
  EXPECT_EQ(edited.id, off.id);
  EXPECT_FALSE(edited.active);
  EXPECT_EQ(edited.createdAt, off.createdAt);
  EXPECT_EQ(edited.phone, "081-2+3");
  EXPECT_EQ(SettingsCouriersPage::subtitle(edited), "081-2+3 · คอมมิชชั่น 12.5 บาท/เที่ยว · ปิดใช้งาน");
}

// Needs no open page, because subtitle() is called on the class with a plain record. A part that
// does not apply drops out together with its separator: no phone leaves the commission first, and
// an active courier gets no state text.
TEST_F(SettingsCouriersPageTest, SubtitlesJoinPhoneCommissionAndState) {
  DeliveryCourier c{.name = "ก", .commissionKind = CourierCommissionKind::percent, .commissionValue = 30};
  EXPECT_EQ(SettingsCouriersPage::subtitle(c), "คอมมิชชั่น 30%");
  c.active = false;
  EXPECT_EQ(SettingsCouriersPage::subtitle(c), "คอมมิชชั่น 30% · ปิดใช้งาน");
  c.phone = "0812345678";
  EXPECT_EQ(SettingsCouriersPage::subtitle(c), "0812345678 · คอมมิชชั่น 30% · ปิดใช้งาน");
}

// The couriers are added out of order, so the expected names show that the page sorts them. The
// indexes below rely on this: position 1 is bee until it is deleted.
TEST_F(SettingsCouriersPageTest, TheMenuTogglesAndDeletesAfterAYesAndTheListStaysSortedByName) {
  add("mali", CourierCommissionKind::percent, 30);
  add("Anan", CourierCommissionKind::percent, 30);
  const DeliveryCourier bee = add("bee", CourierCommissionKind::fixed, 20);
  open();
  EXPECT_EQ(names(), (QStringList{"Anan", "bee", "mali"}));
  auto* menuButton = page->findChild<QToolButton*>(qs("courier_menu_" + bee.id));
  ASSERT_TRUE(menuButton);
  QStringList actions;
  for (QAction* a : menuButton->menu()->actions()) actions << a->text();
  EXPECT_EQ(actions, (QStringList{"แก้ไข", "ปิดใช้งาน", "ลบ"}));
  menuButton->menu()->actions()[1]->trigger();
  world.runUntil([&] { return !page->couriers()[1].active; });
  EXPECT_FALSE(stored()[1].active);

  // The first dialog is cancelled and must leave the list as it was; only the second, answered
  // with the delete button, may remove bee.
  page->confirmDelete(page->couriers()[1]);
  world.harness.settle();
  answerDelete("ยกเลิก");
  EXPECT_EQ(names(), (QStringList{"Anan", "bee", "mali"}));
  page->confirmDelete(page->couriers()[1]);
  world.harness.settle();
  answerDelete("ลบ");
  world.runUntil([&] { return page->couriers().size() == 2; });
  EXPECT_EQ(names(), (QStringList{"Anan", "mali"}));
  add("Chai", CourierCommissionKind::percent, 10);
  // The new courier went straight into the store, so the page is told to load again before its
  // list is checked.
  page->reload();
  world.runUntil([&] { return page->couriers().size() == 3; });
  EXPECT_EQ(names(), (QStringList{"Anan", "Chai", "mali"}));
}

// The courier is saved while the session still exists and the session is cleared before the page
// opens. The empty list therefore comes from the missing session and not from an empty store, and
// edit() must not open an editor either.
TEST_F(SettingsCouriersPageTest, WithoutASessionNothingChanges) {
  add("Anan", CourierCommissionKind::percent, 30);
  world.hub.sessionProvider.set(std::nullopt);
  open();
  EXPECT_TRUE(page->couriers().empty());
  page->edit();
  world.harness.settle();
  EXPECT_FALSE(editor());
}

class SettingsCouriersPageScreens : public SettingsCouriersPageTest, public ::testing::WithParamInterface<QSize> {
 protected:
  SettingsCouriersPageScreens() : SettingsCouriersPageTest(GetParam()) {}
};

TEST_P(SettingsCouriersPageScreens, Renders) {
  // Built by hand because add() leaves the phone empty, and the picture should include a row with
  // a phone number next to an inactive one without.
  DeliveryCourier a =
      store.create(CourierCommissionKind::percent, 30, "สมชาย ส่งไว", "0812345678", SharePageWorld::kShop);
  auto saved = store.upsert(SharePageWorld::kShop, a);
  world.runUntil([&] { return saved.isDone(); });
  add("มะลิ", CourierCommissionKind::fixed, 12.5, false);
  open();
  const QString size = QString("%1x%2").arg(GetParam().width()).arg(GetParam().height());
  world.harness.savePng("couriers_" + size);
  // The editor is opened over the same page for a second picture, and its presence is the only
  // thing checked.
  page->edit();
  world.harness.settle();
  world.harness.savePng("courier_editor_" + size);
  EXPECT_TRUE(editor());
}

INSTANTIATE_TEST_SUITE_P(Sizes, SettingsCouriersPageScreens, ::testing::Values(QSize(390, 844), QSize(1280, 720)));

}  // namespace
}  // namespace tamberlo::testing
