/*
 * Opens the share viewer by its location, without a session, and checks when it stays locked, when
 * it unlocks and how it takes a share from a file. Shares come from the same store the viewer
 * reads, made by createShare with a window that is open now unless a test changes it. A test that
 * needs a share makes it first, opens the location with a token, then enters a password and waits
 * for the answer. Messages, notices and exported files are read back from the world.
 */
#include "features/share/accounting_share_viewer_page.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "app/route_pages.hpp"
#include "core/router/location_resolver.hpp"
#include "tests/support/sale_queue_world.hpp"
#include "tests/support/share_page_world.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/system/qt_url_launcher.hpp"

namespace tamberlo {
namespace {

using testing::SharePageWorld;

class ShareViewerTest : public ::testing::Test {
 protected:
  // Opens the location through the route table, as the router does.
  AccountingShareViewerPage* open(const std::string& location) {
    RoutePageContext context{.urlLauncher = launcher_,
                             .go = [](const std::string&) {},
                             .push = [](const std::string&, QVariant) {},
                             .back = [] {},
                             .accountingShareViewerPage = [this](std::optional<std::string> token) -> QWidget* {
                               return new AccountingShareViewerPage(
                                   std::move(token),
                                   {store(), world.harness.scheduler(), world.cloud.clock, world.files()});
                             }};
    // No session and no permissions are passed, even when createShare has signed the hub in, so
    // the location has to resolve for a visitor who is not logged in.
    auto resolved = resolveLocation(location, RedirectState{std::nullopt, {}, false});
    QWidget* page = routePage(resolved, {}, context);
    world.harness.mount(page);
    auto* viewer = qobject_cast<AccountingShareViewerPage*>(page);
    // The viewer may still be loading after mounting; until that ends, neither the share nor a
    // message is there to check. The cast gives null for any other page, so only viewer locations
    // belong here.
    world.runUntil([viewer] { return !viewer->loading(); });
    return viewer;
  }
  AccountingShareStore& store() { return world.hub.accountingShareStoreProvider(); }
  AccountingShare createShare(std::function<void(AccountingShareRequest&)> change = {}) {
    world.signIn();
    // Sent an hour ago and ending in 24 hours, so an unchanged share can be opened at once.
    AccountingShareRequest r{.storeId = SharePageWorld::kShop,
                             .shopName = "ร้านป้าแดง",
                             .taxId = "0105556000011",
                             .password = "ab12",
                             .sendAt = world.cloud.clock.now().subtract(std::chrono::hours(1)),
                             .expiresAt = world.cloud.clock.now().add(std::chrono::hours(24)),
                             .periodFrom = DateTime::local(2026, 3, 1),
                             .periodTo = DateTime::local(2026, 3, 31, 23, 59, 59),
                             .sales = {std::make_shared<const Sale>(testing::sampleSale("R-1"))}};
    // Runs last, so a test's change wins over the defaults; an empty function, as in the
    // wrong-password case, leaves them.
    if (change) change(r);
    auto created = store().create(r);
    EXPECT_TRUE(world.runUntil([&] { return created.isDone(); }));
    return created.get();
  }
  void unlockWith(const QString& password) {
    auto* field = world.visible<QLineEdit>("shareViewerPassword");
    field->setText(password);
    QTest::keyClick(field, Qt::Key_Return);
    // The button is gone after a success and enabled again after a refusal, so either one ends the
    // wait.
    world.runUntil([this] {
      return world.visible<QPushButton>("shareViewerUnlock") == nullptr ||
             world.visible<QPushButton>("shareViewerUnlock")->isEnabled();
    });
    world.harness.settle();
  }
  QString messageText() {
    auto* label = world.visible<QLabel>("shareViewerMessage");
    return label ? label->text() : QString();
  }

  SharePageWorld world{QSize(390, 844)};
  QtUrlLauncher launcher_;
};

TEST_F(ShareViewerTest, WithoutATokenTheLockPanelWaitsForAFile) {
  auto* viewer = open("/share/tax");
  EXPECT_EQ(world.visible<QLabel>("shareViewerHeading")->text(), "เปิดลิงก์จากร้าน หรือเปิดไฟล์แชร์");
  EXPECT_FALSE(world.visible<QLabel>("shareViewerStatus"));
  EXPECT_FALSE(world.visible<QLabel>("shareViewerMessage"));
  EXPECT_FALSE(world.visible<QPushButton>("shareViewerUnlock")->isEnabled());
  EXPECT_FALSE(viewer->share());
  world.harness.savePng("share_viewer_390x844_empty");
}

TEST_F(ShareViewerTest, RefusalsComeInOrderAndTheRightPasswordUnlocks) {
  struct Case {
    const char* name;
    std::function<void(AccountingShareRequest&)> change;
    bool revoke;
    QString password;
    QString message;
  };
  const DateTime now = world.cloud.clock.now();
  const Case cases[] = {
      {"revoked, expired and wrong",
       [now](AccountingShareRequest& r) {
         // All the reasons apply at once: ended two hours ago, revoked, and opened with a wrong
         // password. Only the revocation may be named.
         r.sendAt = now.subtract(std::chrono::hours(3));
         r.expiresAt = now.subtract(std::chrono::hours(2));
       },
       true, "wrong", "ร้านลบลิงก์นี้แล้ว"},
      {"expired",
       [now](AccountingShareRequest& r) {
         r.sendAt = now.subtract(std::chrono::hours(3));
         // An end equal to the present moment already counts as expired, even with the right
         // password.
         r.expiresAt = now;
       },
       false, "ab12", "ลิงก์หมดอายุแล้ว"},
      {"a future send date",
       [](AccountingShareRequest& r) {
         // Shows the date format too: day and month without a leading zero, hour and minute with
         // one, so 2 April at 9:05 reads 2/4/2026 09:05.
         r.sendAt = DateTime::local(2026, 4, 2, 9, 5);
         r.expiresAt = DateTime::local(2026, 5, 1);
       },
       false, "ab12", "ยังไม่ถึงวันส่งข้อมูล (2/4/2026 09:05)"},
      {"wrong password", {}, false, "ab13", "รหัสผ่านไม่ถูกต้อง"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto share = createShare(c.change);
    if (c.revoke) {
      auto revoked = store().revoke(share.token);
      world.runUntil([&] { return revoked.isDone(); });
    }
    auto* viewer = open("/share/tax/" + share.token);
    // The share itself is loaded in each of these cases; what is refused is the unlocking.
    ASSERT_TRUE(viewer->share());
    unlockWith(c.password);
    EXPECT_EQ(messageText(), c.message);
    EXPECT_FALSE(viewer->unlocked());
    EXPECT_EQ(world.visible<QLineEdit>("shareViewerPassword")->text(), c.password) << "the field keeps its text";
  }
}

TEST_F(ShareViewerTest, UnlockShowsTheFilesAndExportsTheOpenedText) {
  auto share = createShare([](AccountingShareRequest& r) {
    r.note = "ส่งภายในวันที่ 15";
    r.includePurchaseTax = false;
  });
  auto* viewer = open("/share/tax/" + share.token);
  EXPECT_EQ(world.visible<QLabel>("shareViewerStatus")->text(), "สถานะ: ใช้งานได้");
  world.harness.savePng("share_viewer_390x844_locked");
  // The blank in front is ignored, so this still matches ab12.
  unlockWith(" ab12");
  ASSERT_TRUE(viewer->unlocked());
  EXPECT_TRUE(world.visible<QPushButton>("shareViewerExport_receipts"));
  EXPECT_TRUE(world.visible<QPushButton>("shareViewerExport_lines"));
  EXPECT_FALSE(world.visible<QPushButton>("shareViewerExport_purchase")) << "no purchase-tax file";
  EXPECT_FALSE(world.visible<QLabel>("shareViewerNoFiles"));
  world.harness.savePng("share_viewer_390x844");
  world.harness.resize({1280, 720});
  world.harness.settle();
  world.harness.savePng("share_viewer_1280x720");
  world.harness.click(world.visible<QPushButton>("shareViewerExport_receipts"));
  ASSERT_EQ(world.downloads.size(), 1u);
  EXPECT_EQ(world.downloads[0].first, "tamberlo-sales-tax-receipts.csv");
  EXPECT_NE(world.downloads[0].second.find("R-1"), std::string::npos);
  // Called directly because no button offers this file. The viewer answers with a notice, and the
  // count staying at one shows that nothing was saved.
  viewer->exportFile("purchase");
  world.harness.settle();
  EXPECT_EQ(world.noticeText(), "ไม่มีไฟล์ประเภทนี้ในลิงก์");
  EXPECT_EQ(world.downloads.size(), 1u);
}

TEST_F(ShareViewerTest, NotFoundAndShareFiles) {
  auto share = createShare();
  auto* viewer = open("/share/tax/00000000000000000000000000000000");
  EXPECT_EQ(messageText(), AccountingShareViewerPage::kNotFound);
  EXPECT_FALSE(viewer->share());

  // A failed pick ends silently; a bad file says so; a share file opens.
  world.pickAnswer.reset();
  world.harness.click(world.visible<QPushButton>("shareViewerOpenPack"));
  world.settleFor(5);
  EXPECT_EQ(world.noticeText(), "");
  // Readable JSON but a list, not an object, so it fails on its form; the next answer is an object
  // and gets as far as the check of its contents.
  world.pickAnswer = "[1, 2]";
  world.harness.click(world.visible<QPushButton>("shareViewerOpenPack"));
  world.settleFor(5);
  EXPECT_EQ(world.noticeText(), "เปิดไฟล์ไม่สำเร็จ: รูปแบบไฟล์ไม่ถูกต้อง");
  world.pickAnswer = "{\"token\": \"\"}";
  world.harness.click(world.visible<QPushButton>("shareViewerOpenPack"));
  world.settleFor(5);
  EXPECT_EQ(world.noticeText(), "เปิดไฟล์ไม่สำเร็จ: ไฟล์แชร์ไม่ถูกต้อง");
  // A share written out as JSON fills the viewer that found nothing by token and clears its
  // message, but the password is still asked for.
  world.pickAnswer = share.toJson().dump(2);
  world.harness.click(world.visible<QPushButton>("shareViewerOpenPack"));
  world.runUntil([viewer] { return viewer->share().has_value(); });
  ASSERT_TRUE(viewer->share());
  EXPECT_EQ(viewer->share()->token, share.token);
  EXPECT_EQ(messageText(), "");
  unlockWith("ab12");
  EXPECT_TRUE(viewer->unlocked());
}

}  // namespace
}  // namespace tamberlo
