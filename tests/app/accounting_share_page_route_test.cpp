/*
 * Runs the accounting share page as a shop user meets it: opened by its location, used to create a
 * password-protected link, then to copy, save and revoke it. SharePageWorld supplies the hub, the
 * cloud and its clock, while the fixture sends the location through the resolver and the page
 * table with the current session and permissions. Creating and revoking finish later, so the tests
 * wait on store or widget state before they check. One phone test mounts the page directly,
 * without the route.
 */
#include "features/admin/bookkeeping/accounting_share_page.hpp"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "app/route_pages.hpp"
#include "core/demo_shop.hpp"
#include "core/router/location_resolver.hpp"
#include "tests/support/share_page_world.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/frames/demo_restricted_page.hpp"
#include "ui/system/qt_url_launcher.hpp"

namespace tamberlo {
namespace {

using testing::SharePageWorld;

// The page over the world's hub, as the bookkeeping registration gives it.
AccountingSharePageServices sharePageServices(SharePageWorld& world, std::function<void(const std::string&)> go) {
  // The lambdas keep a reference to the hub and ask it on every call, so they see the providers as
  // they are then; the world has to outlive the page that gets them.
  ShopServicesComposition& hub = world.hub;
  return {.shared = hub,
          .store = [&hub]() -> AccountingShareStore& { return hub.accountingShareStoreProvider(); },
          .sales = [&hub](const std::string& storeId) { return hub.saleQueueProvider().forStore(storeId); },
          .purchases = [&hub] { return hub.purchaseTaxProvider().value(); },
          .scheduler = world.harness.scheduler(),
          .clock = world.cloud.clock,
          .files = world.files(),
          .go = std::move(go)};
}

class SharePageTest : public ::testing::Test {
 protected:
  QWidget* open(const std::string& location = "/admin/reports/share-tax") {
    RoutePageContext context{.urlLauncher = launcher_,
                             .go = [this](const std::string& l) { locations_.push_back(l); },
                             .push = [](const std::string&, QVariant) {},
                             .back = [] {},
                             .workspacePages = {{WorkspacePage::accountingSharePage,
                                                 [this](const RouteMatch&, std::function<void(const std::string&)> go) {
                                                   return AccountingSharePage::forSession(sharePageServices(world, go));
                                                 }}}};
    // Session and permissions are read here, at opening, so a test has to sign in before it calls
    // open. The resolved location picks the page, and the workspace entry above builds it.
    auto resolved = resolveLocation(
        location, RedirectState{world.hub.sessionProvider.value(), world.hub.staffPermissionsProvider().value(), true});
    QWidget* page = routePage(resolved, {}, context);
    world.harness.mount(page);
    world.settleFor(10);
    return page;
  }
  AccountingSharePage* sharePage() { return world.harness.window().findChild<AccountingSharePage*>(); }
  QString status() { return sharePage()->statusLine()->text(); }
  std::vector<AccountingShare> shares() {
    return world.hub.accountingShareStoreProvider().forStore(SharePageWorld::kShop);
  }
  void clickDialogButton(const QString& text) {
    for (auto* frame : world.harness.window().findChildren<PosDialogFrame*>()) {
      for (auto* button : frame->findChildren<QPushButton*>()) {
        if (button->text() == text && button->isVisible()) {
          world.harness.click(button);
          // Leaves at once: the click may close the dialog and free the widgets both lists still
          // point at.
          return;
        }
      }
    }
    ADD_FAILURE() << "no dialog button " << text.toStdString();
  }
  // Fills the creation page and presses "สร้างลิงก์".
  void createWith(const QString& password) {
    // The creation page must be up before its field can be found. Pressing the button only starts
    // the creation; the caller waits for the dialog or for the refusal.
    world.harness.click(sharePage()->createButton());
    world.settleFor(3);
    world.visible<QLineEdit>("sharePassword")->setText(password);
    world.harness.click(world.visible<QPushButton>("shareCreate"));
  }

  SharePageWorld world{QSize(1280, 720)};
  QtUrlLauncher launcher_;
  std::vector<std::string> locations_;
};

TEST_F(SharePageTest, TheDemoShopGetsTheDemoPage) {
  world.signIn(std::string(DemoShop::kShopCode));
  open();
  EXPECT_TRUE(world.harness.window().findChild<DemoRestrictedPage*>());
  EXPECT_FALSE(sharePage());
}

TEST_F(SharePageTest, OpeningSyncsAndCreatingShowsTheNewShare) {
  world.signIn();
  ShopSettings settings = world.hub.shopSettingsProvider.value();
  // The name in the settings has to be emptied before the page opens; the share is then expected
  // to carry the name from the session.
  settings.shopName = "";
  world.hub.shopSettingsProvider.set(settings);
  open();
  ASSERT_TRUE(sharePage());
  world.runUntil([this] { return world.hub.accountingShareStoreProvider().lastSyncAt().has_value(); });
  world.harness.settle();
  EXPECT_TRUE(status().startsWith("ซิงค์ลิงก์สำเร็จ ")) << status().toStdString();
  EXPECT_TRUE(world.visible<QLabel>("shareStatusLine"));
  world.harness.savePng("share_page_1280x720_empty");

  // A refused creation keeps the page and what was typed.
  createWith(" ab ");
  world.runUntil([this] { return !world.noticeText().isEmpty(); });
  // Four characters with the blanks but two without: the refusal shows that outer blanks don't
  // count towards the least length. The field still keeps them as typed.
  EXPECT_EQ(world.noticeText(), "รหัสผ่านลิงก์ต้องมีอย่างน้อย 4 ตัวอักษ");
  ASSERT_TRUE(world.visible<QLineEdit>("sharePassword"));
  EXPECT_EQ(world.visible<QLineEdit>("sharePassword")->text(), " ab ");
  EXPECT_TRUE(world.visible<QPushButton>("shareCreate")->isEnabled());
  world.harness.savePng("share_create_1280x720");

  world.visible<QLineEdit>("sharePassword")->setText("ab12");
  world.harness.click(world.visible<QPushButton>("shareCreate"));
  world.runUntil([this] { return world.visible<QLabel>("shareCreatedLink") != nullptr; });
  // One share after two attempts: the refused one stored nothing.
  ASSERT_EQ(shares().size(), 1u);
  const auto share = shares()[0];
  EXPECT_EQ(share.shopName, "ร้านป้าแดง") << "the session's name when the settings have none";
  EXPECT_EQ(share.periodFrom, DateTime::local(2026, 3, 1)) << "the local month";
  EXPECT_EQ(share.periodTo, DateTime::local(2026, 3, 31, 23, 59, 59));
  // Thirty days by default, 24 * 30 = 720 hours from the clock's time; the exact match needs the
  // clock to stand still meanwhile.
  EXPECT_EQ(share.expiresAt, world.cloud.clock.now().add(std::chrono::hours(24 * 30)));
  auto* link = world.visible<QLabel>("shareCreatedLink");
  ASSERT_TRUE(link) << "the created dialog";
  EXPECT_EQ(link->text(), QString::fromStdString(AccountingShareStore::publicUrl(share.token)));
  world.harness.click(world.visible<QPushButton>("shareCreatedCopy"));
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), AccountingShareStore::publicUrl(share.token));
  world.harness.savePng("share_page_1280x720_created");
  clickDialogButton("ตกลง");
  world.settleFor(5);
  world.harness.savePng("share_page_1280x720");
  world.harness.resize({390, 844});
  world.settleFor(3);
  world.harness.savePng("share_page_390x844");
}

TEST_F(SharePageTest, CardsCopySaveAndRevoke) {
  world.signIn();
  open();
  createWith("ab12");
  world.runUntil([this] { return world.visible<QLabel>("shareCreatedLink") != nullptr; });
  clickDialogButton("ตกลง");
  world.settleFor(3);

  world.harness.click(world.visible<QPushButton>("shareCopy"));
  EXPECT_EQ(world.noticeText(), "คัดลอกลิงก์แล้ว");

  world.saveAnswer = false;
  world.harness.click(world.visible<QPushButton>("shareDownload"));
  world.settleFor(2);
  // The notice is still the one from the copy, which is how silence shows here.
  EXPECT_EQ(world.noticeText(), "คัดลอกลิงก์แล้ว") << "a cancelled save says nothing";
  world.saveAnswer = true;
  world.harness.click(world.visible<QPushButton>("shareDownload"));
  world.settleFor(2);
  EXPECT_EQ(world.noticeText(), "บันทึกไฟล์แชร์แล้ว — ส่งคู่กับรหัสผ่านให้บัญชี");
  // The world records the cancelled save as well, so the file that was really saved is the second
  // entry.
  ASSERT_EQ(world.downloads.size(), 2u);
  EXPECT_EQ(world.downloads[1].first, "tamberlo-tax-" + shares()[0].token.substr(0, 8) + ".json");
  // The saved text must not carry the link's password.
  EXPECT_EQ(world.downloads[1].second.find("ab12"), std::string::npos);

  world.harness.click(world.visible<QPushButton>("shareRevoke"));
  world.settleFor(2);
  clickDialogButton("ลบลิงก์");
  // Waits for the revocation mark and the published flag together; the mark alone could let the
  // card be checked too early.
  world.runUntil([this] { return shares()[0].revokedAt && shares()[0].cloudPublished; });
  world.settleFor(3);
  EXPECT_FALSE(world.visible<QPushButton>("shareRevoke"));
  // Only the leading words are compared, 11 UTF-16 units, so the label may go on after them.
  EXPECT_EQ(world.visible<QLabel>("shareCardState")->text().left(11), "ลบลิงก์แล้ว");
  EXPECT_TRUE(world.visible<QPushButton>("shareDownload")) << "a revoked share keeps its other buttons";
}

}  // namespace
}  // namespace tamberlo

namespace tamberlo {
namespace {

// The page alone on a phone, as a pushed page shows it outside the hub.
TEST(SharePagePhoneTest, ACardOnAPhone) {
  testing::SharePageWorld world{QSize(390, 844)};
  world.signIn();
  auto& store = world.hub.accountingShareStoreProvider();
  // Created through the store, not the page, with the values the form was seen to give: the whole
  // of March and 720 hours, which is 30 days.
  auto created = store.create({.storeId = testing::SharePageWorld::kShop,
                               .shopName = "ร้านป้าแดง",
                               .password = "ab12",
                               .sendAt = world.cloud.clock.now(),
                               .expiresAt = world.cloud.clock.now().add(std::chrono::hours(720)),
                               .periodFrom = DateTime::local(2026, 3, 1),
                               .periodTo = DateTime::local(2026, 3, 31, 23, 59, 59)});
  // Waiting here means the share exists before the page is built, so its card can be looked for
  // after one settling.
  ASSERT_TRUE(world.runUntil([&] { return created.isDone(); }));
  world.harness.mount(AccountingSharePage::forSession(sharePageServices(world, [](const std::string&) {})));
  world.settleFor(10);
  EXPECT_TRUE(world.visible<QPushButton>("shareRevoke"));
  world.harness.savePng("share_page_390x844_alone");
}

}  // namespace
}  // namespace tamberlo
