/*
 * Tests the tax buyers page together with its editor, delete dialog and cloud pull. The fixture
 * signs in before each test, keep() stores buyers directly, and open() mounts the page on the same
 * store, so a change made through the page can be read back with listed(). Several tests change
 * the session while a form or dialog is open, because saving and deleting depend on who is signed
 * in at that moment. The last suite repeats the fixture at two window sizes and saves pictures.
 */
#include "features/admin/contacts/admin_tax_buyers_page.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "features/admin/contacts/tax_buyer_editor_page.hpp"
#include "tests/features/admin/reports/report_pages_world.hpp"
#include "ui/controls/pos_spinner.hpp"

namespace tamberlo {
namespace {

using testing::ReportPagesWorld;

constexpr const char* kBuyerShop = ReportPagesWorld::kShop;

class TaxBuyersPageTest : public ::testing::Test {
 protected:
  // The default size lets the plain tests build the fixture without arguments, while the
  // screenshot suite passes its own.
  explicit TaxBuyersPageTest(QSize size = {1280, 720}) : world(size) { world.signIn(); }

  // Runs the save to its end and returns the stored record, whose id the tests need to find a row
  // or to compare after an edit. Another shop can be named to store a buyer that the page must not
  // show.
  TaxBuyer keep(std::string taxId, std::string name, std::string shop = kBuyerShop) {
    auto saved = world.hub.taxBuyerStoreProvider().saveForStore({.storeId = shop,
                                                                 .taxId = std::move(taxId),
                                                                 .name = std::move(name),
                                                                 .address = "1 ถนนสุขุมวิท กรุงเทพฯ",
                                                                 .branch = "สำนักงานใหญ่"});
    world.settle(saved);
    return saved.get();
  }
  AdminTaxBuyersPage* open() {
    page = world.harness.mount(new AdminTaxBuyersPage({.shared = world.hub,
                                                       .taxBuyers = world.hub.taxBuyerStoreProvider(),
                                                       .clock = world.hub.clock(),
                                                       .scheduler = world.harness.scheduler(),
                                                       .leave = [] {}}));
    world.settleFor(5);
    return page;
  }
  TaxBuyerEditorPage* editor() const { return world.harness.window().findChild<TaxBuyerEditorPage*>(); }
  // Needs an open editor, since the result of editor() is used unchecked.
  QLineEdit* editorField(const char* name) const { return editor()->findChild<QLineEdit*>(name); }
  // Finds a button by its exact text and skips hidden ones. Returns null when there is none.
  QPushButton* button(const QString& text) {
    for (auto* b : world.harness.window().findChildren<QPushButton*>()) {
      if (b->text() == text && b->isVisible()) return b;
    }
    return nullptr;
  }
  // The tax id is typed key by key so that it passes the field's own input check.
  void fill(const QString& taxId, const QString& name) {
    QTest::keyClicks(editorField("tax_buyer_tax_id"), taxId);
    editorField("tax_buyer_name")->setText(name);  // typed Thai has no key codes
  }
  // Replaces the session directly, without closing any open page, so a form opened by one person
  // can be saved under another.
  void switchStaff(std::string staffId, std::string shop = kBuyerShop) {
    world.hub.sessionProvider.set(StoreSession{.storeId = std::move(shop),
                                               .storeName = "ร้านป้าแดง",
                                               .staffId = std::move(staffId),
                                               .staffName = "ต้น",
                                               .staffRole = StaffRole::owner});
  }
  // Reads kBuyerShop whatever the current session is, so the count stays meaningful after a switch
  // to another shop.
  std::vector<TaxBuyer> listed() { return world.hub.taxBuyerStoreProvider().search(kBuyerShop, ""); }
  QLabel* label(const char* name) const { return page->findChild<QLabel*>(name); }

  // Mutable because the const lookups above reach the window through it.
  mutable ReportPagesWorld world;
  AdminTaxBuyersPage* page = nullptr;
};

TEST_F(TaxBuyersPageTest, TheRouteNamesThisPage) {
  const auto resolved = resolveLocation(
      "/admin/tax-buyers",
      RedirectState{world.hub.sessionProvider.value(), world.hub.staffPermissionsProvider().value(), true});
  ASSERT_TRUE(resolved.match);
  EXPECT_EQ(resolved.match->workspacePage, WorkspacePage::adminTaxBuyersPage);
}

TEST_F(TaxBuyersPageTest, TheEditorAddsABuyerAndChecksItsTwoRequiredFields) {
  open();
  EXPECT_EQ(world.noticeText(), "");  // the silent pull after the first frame
  world.harness.click(page->findChild<QPushButton*>("tax_buyers_add"));
  world.settleFor(5);
  ASSERT_NE(editor(), nullptr);
  // Without the letters this is 010554400123999, fifteen digits, and the last two no longer fit.
  QTest::keyClicks(editorField("tax_buyer_tax_id"), "01055abc4400123999");
  EXPECT_EQ(editorField("tax_buyer_tax_id")->text(), "0105544001239");  // digits, at most 13
  editor()->save();
  // The tax id is filled in but the name is not, so the save is refused and the editor stays open.
  EXPECT_EQ(editor()->findChild<QLabel*>("tax_buyer_error")->text(), "กรอกเลขผู้เสียภาษีและชื่อผู้ซื้อให้ครบ");
  editorField("tax_buyer_name")->setText("  บริษัท ดีดี จำกัด ");
  world.harness.click(editor()->findChild<QPushButton*>("tax_buyer_save"));
  world.settleFor(10);
  EXPECT_EQ(editor(), nullptr);
  ASSERT_EQ(listed().size(), 1u);
  EXPECT_EQ(listed()[0].name, "บริษัท ดีดี จำกัด");
  EXPECT_EQ(world.noticeText(), "เพิ่มผู้ขอใบกำกับภาษีแล้ว");
  EXPECT_EQ(label("tax_buyers_count")->text(), "ทั้งหมด 1 รายการ · ซิงค์ข้ามเครื่องอัตโนมัติ");
}

TEST_F(TaxBuyersPageTest, ANewBuyerWithAKnownTaxIdReplacesThatBuyer) {
  keep("0105544001239", "ชื่อเก่า");
  open();
  // Opened without a buyer, so this is an addition. The known tax id makes it replace the stored
  // record: one buyer remains, under the new name, and the notice still speaks of adding.
  page->edit();
  world.settleFor(5);
  fill("0105544001239", "ชื่อใหม่");
  editor()->save();
  world.settleFor(10);
  ASSERT_EQ(listed().size(), 1u);
  EXPECT_EQ(listed()[0].name, "ชื่อใหม่");
  EXPECT_EQ(world.noticeText(), "เพิ่มผู้ขอใบกำกับภาษีแล้ว");
}

TEST_F(TaxBuyersPageTest, EditingSavesUnderTheSameBuyer) {
  const TaxBuyer kept = keep("0105544001239", "เดิม");
  open();
  // Each row's object name ends in the buyer's id, which is why the record returned by keep() is
  // needed here.
  QTest::mouseClick(page->findChild<QWidget*>(QString::fromStdString("tax_buyer_row_" + kept.id)), Qt::LeftButton);
  world.settleFor(5);
  ASSERT_NE(editor(), nullptr);
  EXPECT_EQ(editorField("tax_buyer_name")->text(), "เดิม");
  editorField("tax_buyer_name")->setText("แก้แล้ว");
  editor()->save();
  world.settleFor(10);
  ASSERT_EQ(listed().size(), 1u);
  // The same id shows that the record was updated, not deleted and added again.
  EXPECT_EQ(listed()[0].id, kept.id);
  EXPECT_EQ(listed()[0].name, "แก้แล้ว");
  EXPECT_EQ(world.noticeText(), "บันทึกแล้ว");
}

TEST_F(TaxBuyersPageTest, TheTaxIdTakesTheFocus250msAfterTheEditorOpens) {
  open();
  page->edit();
  world.harness.settle();
  ASSERT_NE(editor(), nullptr);
  // Checks the delay from both sides: after 200 ms the field has no focus yet, and after 200 + 60
  // = 260 ms it has.
  world.harness.advance(std::chrono::milliseconds(200));
  EXPECT_FALSE(editorField("tax_buyer_tax_id")->hasFocus());
  world.harness.advance(std::chrono::milliseconds(60));
  EXPECT_TRUE(editorField("tax_buyer_tax_id")->hasFocus());
}

TEST_F(TaxBuyersPageTest, AChangeOfStaffOrShopWhileOpenSavesAndDeletesNothing) {
  const TaxBuyer kept = keep("0105544001239", "เดิม");
  open();
  // The first change keeps the shop and names another staff member, the second names another shop,
  // so each is tested by itself.
  const struct {
    std::string staff, shop;
  } changes[] = {{"st_2", kBuyerShop}, {"st_1", "0899999999"}};
  for (const auto& change : changes) {
    // Undoes the switch made by the round before, so that each form is opened under the first
    // session.
    world.signIn();
    world.settleFor(3);
    page->edit();
    world.settleFor(5);
    // A tax id that is not stored yet. With the known one, a wrong save would replace the record
    // and the count would still be 1; this one would make it 2.
    fill("0994000000001", "ใหม่");
    switchStaff(change.staff, change.shop);
    editor()->save();
    world.settleFor(10);
    EXPECT_EQ(listed().size(), 1u) << change.staff;

    world.signIn();
    world.settleFor(3);
    page->confirmDelete(kept);
    world.settleFor(5);
    // The dialog is already open when the session changes, so the check has to happen when the
    // button is pressed, not only when the dialog is shown.
    switchStaff(change.staff, change.shop);
    world.harness.click(button("ลบ"));
    world.settleFor(10);
    EXPECT_EQ(listed().size(), 1u) << change.staff;
    EXPECT_EQ(world.noticeText(), "") << change.staff;
  }
}

TEST_F(TaxBuyersPageTest, DeletingAsksFirst) {
  const TaxBuyer kept = keep("0105544001239", "ลบฉัน");
  open();
  page->confirmDelete(kept);
  world.settleFor(5);
  EXPECT_NE(world.harness.window().findChild<QWidget*>("tax_buyer_delete_dialog"), nullptr);
  // Cancelling comes first and must leave the buyer in place; only the second dialog is confirmed.
  world.harness.click(button("ยกเลิก"));
  world.settleFor(5);
  EXPECT_EQ(listed().size(), 1u);
  page->confirmDelete(kept);
  world.settleFor(5);
  world.harness.click(button("ลบ"));
  world.settleFor(10);
  EXPECT_TRUE(listed().empty());
  EXPECT_EQ(world.noticeText(), "ลบแล้ว");
}

TEST_F(TaxBuyersPageTest, AnotherShopsBuyerCanBeNeitherEditedNorDeleted) {
  const TaxBuyer other = keep("0105544001239", "ร้านอื่น", "0899999999");
  open();
  EXPECT_EQ(page->findChild<QWidget*>(QString::fromStdString("tax_buyer_row_" + other.id)), nullptr);
  // A page or dialog that opened would change the navigator's depth, so an equal depth shows that
  // both calls were refused.
  const int depth = world.harness.navigator().depth();
  page->edit(other);
  page->confirmDelete(other);
  world.settleFor(5);
  EXPECT_EQ(world.harness.navigator().depth(), depth);
}

TEST_F(TaxBuyersPageTest, ABlankNameShowsAQuestionMarkAndSearchFindsTaxIdsByDigits) {
  // Only a stored record can lack a name; the forms refuse one.
  auto blank = world.hub.taxBuyerStoreProvider().upsert(TaxBuyer{
      .id = "tb_blank", .storeId = kBuyerShop, .taxId = "0105544001239", .updatedAt = world.cloud.clock.now()});
  world.settle(blank);
  keep("3100500123456", "สมชาย");
  open();
  // Two buyers are listed but findChild() returns one badge, so this expects the nameless buyer's
  // badge to be found first.
  EXPECT_EQ(page->findChild<QLabel*>("tax_buyer_badge")->text(), "?");
  const struct {
    QString text;
    size_t rows;
  } cases[] = {{"0105544", 1}, {"tax 0105-544", 1}, {"สมชาย", 1}, {"zzz", 0}, {"", 2}};
  for (const auto& c : cases) {
    page->findChild<QLineEdit*>("tax_buyers_search")->setText(c.text);
    EXPECT_EQ(label("tax_buyers_count")->text(), QString("ทั้งหมด %1 รายการ · ซิงค์ข้ามเครื่องอัตโนมัติ").arg(c.rows))
        << c.text.toStdString();
  }
}

TEST_F(TaxBuyersPageTest, ThePullReportsItsResultAndShowsAProgressCircleWhileRunning) {
  open();
  world.harness.click(page->pullButton());
  // Checked before the scheduler runs again, so the busy state has to be set by the click itself.
  // The disabled button keeps a second pull from being started meanwhile.
  EXPECT_TRUE(page->pulling());
  EXPECT_FALSE(page->pullButton()->isEnabled());
  EXPECT_TRUE(page->pullButton()->findChild<PosSpinner*>()->isVisible());
  world.runUntil([this] { return !page->pulling(); });
  EXPECT_TRUE(page->pullButton()->isEnabled());
  // No buyer was stored in this test, so the pull has nothing to fetch and says so.
  EXPECT_EQ(world.noticeText(), "คลาวด์ยังไม่มีผู้ขอใบกำกับ — เพิ่มที่เครื่องใดเครื่องหนึ่งก่อน");
}

TEST_F(TaxBuyersPageTest, WithoutASessionNothingOpensAndTheListSaysSo) {
  // The fixture has already signed in, so the session is removed before the page is built.
  world.hub.sessionProvider.set(std::nullopt);
  open();
  EXPECT_EQ(label("tax_buyers_empty")->text(), "ยังไม่ได้เข้าสู่ระบบร้าน");
  // Taken after the page is open, so only what the two clicks might open would change it.
  const int depth = world.harness.navigator().depth();
  world.harness.click(page->findChild<QPushButton*>("tax_buyers_add"));
  world.harness.click(page->pullButton());
  world.settleFor(5);
  EXPECT_EQ(world.harness.navigator().depth(), depth);
  EXPECT_FALSE(page->pulling());
}

// Joins the fixture above with a window size as parameter.
class TaxBuyersScreens : public TaxBuyersPageTest, public ::testing::WithParamInterface<QSize> {
 protected:
  // GetParam() is static, so it can be called here, before the parameter base has been
  // constructed.
  TaxBuyersScreens() : TaxBuyersPageTest(GetParam()) {}
};

TEST_P(TaxBuyersScreens, Render) {
  keep("0105544001239", "บริษัท ดีดี จำกัด");
  keep("3100500123456", "สมชาย ใจดี");
  open();
  const QSize size = GetParam();
  const QString suffix = QString("%1x%2").arg(size.width()).arg(size.height());
  EXPECT_FALSE(world.harness.savePng("tax_buyers_" + suffix).isEmpty());
  // Takes the buyer from the store, so the editor is pictured with its fields filled in.
  page->edit(listed()[0]);
  world.settleFor(20);
  ASSERT_NE(editor(), nullptr);
  EXPECT_FALSE(world.harness.savePng("tax_buyer_editor_" + suffix).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, TaxBuyersScreens, ::testing::Values(QSize(390, 844), QSize(1280, 720)));

}  // namespace
}  // namespace tamberlo
