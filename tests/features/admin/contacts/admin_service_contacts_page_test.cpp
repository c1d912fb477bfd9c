/*
 * Drives the service contacts page, its editor and the contact picker against one shared store.
 * The fixture starts signed out, so a test calls signIn() first unless it wants the page without a
 * shop. Contacts are put into the store with add() or through the editor, and the tests then read
 * the store, the page's labels or the picker's future.
 */
#include "features/admin/contacts/admin_service_contacts_page.hpp"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "features/admin/contacts/service_contact_editor_page.hpp"
#include "features/admin/contacts/service_contact_picker.hpp"
#include "tests/support/share_page_world.hpp"

namespace tamberlo {
namespace {

using testing::SharePageWorld;

class ServiceContactsPageTest : public ::testing::Test {
 protected:
  ServiceContactStore& store() { return world.hub.serviceContactStoreProvider(); }
  void signIn() {
    world.hub.sessionProvider.set(StoreSession{
        .storeId = SharePageWorld::kShop, .staffId = "st_1", .staffName = "แก้ว", .staffRole = StaffRole::owner});
  }
  // Returns once the store has finished the write. The contacts all get the same phone number, so
  // tests tell them apart by name and kind.
  void add(ShopServiceKind kind, const char* name) {
    auto stored = store().upsert({.storeId = SharePageWorld::kShop,
                                  .kind = kind,
                                  .updatedAt = world.cloud.clock.now(),
                                  .customerName = name,
                                  .phone = "0812345678"});
    world.runUntil([&] { return stored.isDone(); });
  }
  // Waits until the page is no longer busy, so a test starts from a loaded list.
  AdminServiceContactsPage* open() {
    page = world.harness.mount(new AdminServiceContactsPage({.shared = world.hub,
                                                             .contacts = world.hub.serviceContactStoreProvider(),
                                                             .clock = world.hub.clock(),
                                                             .scheduler = world.harness.scheduler(),
                                                             .leave = [] {}}));
    world.runUntil([&] { return !page->busy(); });
    world.harness.settle();
    return page;
  }
  // Null while no editor is open, which is how the tests check that it has closed.
  ServiceContactEditorPage* editor() { return world.harness.window().findChild<ServiceContactEditorPage*>(); }
  void saveEditor() {
    world.visible<QPushButton>("contact_save")->click();
    world.runUntil([&] { return store().forStore(SharePageWorld::kShop).size() != before || editor(); });
    world.harness.settle();
  }

  SharePageWorld world;
  // Null until open() has run; the screenshot test relies on this to open the page only once.
  AdminServiceContactsPage* page = nullptr;
  size_t before = 0;
};

TEST_F(ServiceContactsPageTest, TheEditorNeedsANamePhoneAccountOrBillNumber) {
  signIn();
  open();
  page->edit();
  world.harness.settle();
  ASSERT_TRUE(editor());
  // A national id and a bank name do not identify a contact by themselves, so saving with only
  // these two shows the error and keeps the editor open.
  world.visible<QLineEdit>("contact_national_id")->setText("1234567890123");
  world.visible<QLineEdit>("contact_bank")->setText("กสิกรไทย");
  editor()->save();
  world.harness.settle();
  EXPECT_EQ(world.visible<QLabel>("contact_error")->text(), "กรอกอย่างน้อยชื่อ เบอร์ เลขบัญชี หรือเลขบิล");
  EXPECT_TRUE(editor());
  // Both are cleared so that the account number alone has to satisfy the check.
  world.visible<QLineEdit>("contact_bank")->clear();
  world.visible<QLineEdit>("contact_national_id")->clear();
  world.visible<QLineEdit>("contact_account")->setText(" 123-4-56789 ");
  auto* kind = world.visible<QComboBox>("contact_kind");
  kind->setCurrentIndex(kind->findText("เติมเงินมือถือ"));
  saveEditor();
  EXPECT_FALSE(editor());
  const auto saved = store().forStore(SharePageWorld::kShop);
  ASSERT_EQ(saved.size(), 1u);
  // The spaces around the number are trimmed and its dashes are kept.
  EXPECT_EQ(saved.front().accountNo, "123-4-56789");
  // With no name entered, the title falls back to the name of the kind.
  EXPECT_EQ(saved.front().title(), "เติมเงินมือถือ");
  // The notice can come later than the stored contact, so it is waited for.
  world.runUntil([&] { return !world.noticeText().isEmpty(); });
  EXPECT_EQ(world.noticeText(), "เพิ่มผู้ติดต่อบริการแล้ว");
}

TEST_F(ServiceContactsPageTest, DigitFieldsTakeDigitsUpToTheirLength) {
  signIn();
  open();
  page->edit();
  world.harness.settle();
  struct Case {
    const char* key;
    const char* typed;
    const char* kept;
  };
  // The letter is dropped first and the length is counted in digits: 08a1234567899 becomes
  // 081234567899, of which the first ten stay. The national id loses its fourteenth digit.
  const Case cases[] = {{"contact_phone", "08a1234567899", "0812345678"},
                        {"contact_national_id", "12345678901234", "1234567890123"}};
  for (const Case& c : cases) {
    auto* field = world.visible<QLineEdit>(c.key);
    QTest::keyClicks(field, c.typed);
    EXPECT_EQ(field->text(), c.kept) << c.key;
  }
}

TEST_F(ServiceContactsPageTest, WithoutAShopNothingIsListed) {
  open();
  EXPECT_EQ(world.visible<QLabel>("contacts_empty")->text(), "ยังไม่ได้เข้าสู่ระบบร้าน");
  auto picked = showServiceContactPicker(page, store(), "", ShopServiceKind::topup);
  world.harness.settle();
  EXPECT_EQ(world.visible<QLabel>("service_contact_picker_empty")->text(), "ยังไม่ได้เข้าสู่ระบบร้าน");
  world.harness.click(world.visible<QToolButton>("service_contact_picker_close"));
  world.harness.settle();
  // Closing the picker completes its future without a contact, so a caller that waits for it is
  // not left hanging.
  ASSERT_TRUE(picked.isDone());
  EXPECT_FALSE(picked.get());
}

TEST_F(ServiceContactsPageTest, ThePickerListsOneKindAndFollowsTheStore) {
  signIn();
  add(ShopServiceKind::topup, "สมชาย เติม");
  add(ShopServiceKind::transfer, "สมชาย โอน");
  open();
  auto picked = showServiceContactPicker(page, store(), SharePageWorld::kShop, ShopServiceKind::topup);
  world.harness.settle();
  // The text matches both stored names, so the single row shows that the picker filters by kind as
  // well.
  world.visible<QLineEdit>("service_contact_picker_search")->setText("สมชาย");
  auto* list = world.visible<QListWidget>("service_contact_picker_list");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->count(), 1);
  // Added while the picker is open and the search text still stands. The new contact matches both,
  // so the list grows to two without being opened again.
  add(ShopServiceKind::topup, "สมชาย สอง");
  world.harness.settle();
  EXPECT_EQ(list->count(), 2);
  // Sends the list's own signal in place of a mouse click. Either row will do, since both are of
  // the asked kind.
  emit list->itemClicked(list->item(0));
  world.harness.settle();
  // The order matters: get() is read only once the future is done.
  ASSERT_TRUE(picked.isDone() && picked.get());
  EXPECT_EQ(picked.get()->kind, ShopServiceKind::topup);
}

TEST_F(ServiceContactsPageTest, Screenshots) {
  signIn();
  add(ShopServiceKind::topup, "สมชาย ใจดี");
  add(ShopServiceKind::billPay, "ร้านข้าวมันไก่");
  for (QSize size : {QSize(1280, 720), QSize(390, 844)}) {
    world.harness.resize(size);
    // The page is opened at the first size and then resized, so the second picture shows the same
    // page laid out again.
    if (!page) open();
    world.harness.settle();
    world.harness.savePng(QString("contacts_%1x%2").arg(size.width()).arg(size.height()));
  }
}

}  // namespace
}  // namespace tamberlo
