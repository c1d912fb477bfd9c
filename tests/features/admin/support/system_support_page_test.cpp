/*
 * Checks the support page from its text helpers up to cases sent to a simulated cloud. The fixture
 * signs a shop in, mounts the page with a factory for its store, and sends cases through the real
 * form. The page and the cloud run on separate loops, so settle() moves both before a test reads
 * the cards. The session lives in the hub, which lets a test change the shop while the page stays
 * open.
 */
#include "features/admin/support/system_support_page.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "features/admin/support/support_case_text.hpp"
#include "features/admin/support/support_report_page.hpp"
#include "services/support/firestore_support_cloud.hpp"
#include "tests/support/share_page_world.hpp"
#include "ui/controls/pos_record_tile.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;
using testing::SharePageWorld;

TEST(SupportCaseTextTest, TimesAreShopTimeWithTheBuddhistYear) {
  // Shop time is UTC+7 and the year gains 543: 03:04 becomes 10:04 and 2026 becomes 2569. In the
  // next case 17:30 passes midnight on 31 December, so day, month and year all move on. Text that
  // is no time gives an empty string.
  EXPECT_EQ(supportWhen("2026-01-05T03:04:00Z"), "5/1/2569 10:04");
  EXPECT_EQ(supportWhen("2026-12-31T17:30:00Z"), "1/1/2570 00:30");
  EXPECT_EQ(supportWhen("ไม่ใช่เวลา"), "");
}

TEST(SupportCaseTextTest, FilterAndSearch) {
  // Case a has the status open but still waits on the device. The pending mark goes before the
  // status, so the filter "pending" finds it and "open" does not.
  const std::vector<ordered_json> items{
      {{"key", "a"}, {"title", "Printer เสีย"}, {"detail", "กระดาษติด"}, {"status", "open"}, {"pending", true}},
      {{"key", "b"}, {"title", "ซิงค์"}, {"detail", "ช้า"}, {"status", "resolved"}, {"category", "printer"}},
      {{"key", "c"}, {"title", "อื่น"}, {"detail", ""}, {"status", "mystery"}, {"adminReply", "printer"}},
  };
  auto keys = [&](std::optional<std::string> filter, const QString& search) {
    std::vector<std::string> out;
    for (const auto& item : filterSupportCases(items, filter, search)) out.push_back(item["key"]);
    return out;
  };
  EXPECT_EQ(keys(std::nullopt, ""), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(keys("pending", ""), std::vector<std::string>{"a"});
  EXPECT_EQ(keys("open", ""), std::vector<std::string>{});
  EXPECT_EQ(keys("resolved", ""), std::vector<std::string>{"b"});
  // Case is ignored, and only a matches: the same word in the category of b and in the admin reply
  // of c is not searched. The detail is, as the next check shows.
  EXPECT_EQ(keys(std::nullopt, "PRINTER"), std::vector<std::string>{"a"});
  EXPECT_EQ(keys(std::nullopt, "กระดาษ"), std::vector<std::string>{"a"});
  EXPECT_EQ(supportCaseLabel(items[0]), "รอส่งจากเครื่อง");
  // A status the page does not know still gets a label of its own.
  EXPECT_EQ(supportCaseLabel(items[2]), "รออัปเดต");
}

class SystemSupportPageTest : public ::testing::Test {
 protected:
  void signIn(const char* shop) {
    world.hub.sessionProvider.set(StoreSession{.storeId = shop,
                                               .storeName = "ร้านป้าแดง",
                                               .staffId = "st_1",
                                               .staffName = "แก้ว",
                                               .staffRole = StaffRole::owner});
  }
  SystemSupportPage* open() {
    auto& device = world.cloud.a;
    page = world.harness.mount(new SystemSupportPage({.shared = world.hub,
                                                      .scheduler = world.harness.scheduler(),
                                                      .makeStore =
                                                          [this, &device] {
                                                            // The page receives a factory and not a finished
                                                            // store, so it can make one when it needs it. The
                                                            // captured device belongs to the world and lives as
                                                            // long as the fixture.
                                                            return std::make_unique<SystemSupportStore>(
                                                                SupportStoreParts{.preferences = device.preferences,
                                                                                  .fence = device.fence,
                                                                                  .scope = device.scope,
                                                                                  .cloud = supportCloud,
                                                                                  .scheduler = world.cloud.loop,
                                                                                  .clock = world.cloud.clock,
                                                                                  .random = secureRandomBytes});
                                                          },
                                                      .leave = [] {}}));
    settle();
    return page;
  }
  void settle() {
    // Forty rounds give the cloud 20 s and the page 2 s. The cloud moves first in each round, so
    // the page can take up its answers in the same round.
    for (int i = 0; i < 40; ++i) {
      world.cloud.loop.advance(std::chrono::milliseconds(500));
      world.harness.advance(std::chrono::milliseconds(50));
    }
    world.harness.settle();
  }
  std::vector<PosRecordTile*> cards() {
    std::vector<PosRecordTile*> shown;
    for (auto* tile : page->findChildren<PosRecordTile*>()) {
      // Tiles that exist but are hidden are left out, so the size is the number of cards on view.
      if (tile->isVisible()) shown.push_back(tile);
    }
    return shown;
  }
  // Fills in and sends the form as a user would; open() must have run before, since page is null
  // until then.
  void report(const QString& title) {
    page->report();
    world.harness.settle();
    world.visible<QLineEdit>("support_title")->setText(title);
    world.visible<QPlainTextEdit>("support_detail")->setPlainText("พิมพ์ไม่ออก");
    world.visible<QPushButton>("support_send")->click();
    settle();
  }

  SharePageWorld world;
  // Uses the documents of the world's device a, so it has to be declared after world.
  FirestoreSupportCloud supportCloud{world.cloud.a.client.documents()};
  SystemSupportPage* page = nullptr;
};

TEST_F(SystemSupportPageTest, AnOfflineCaseIsListedAsWaitingToBeSent) {
  signIn(SharePageWorld::kShop);
  open();
  // The connection is cut only after the page has opened, so it is the sending that fails. The
  // form still closes, and the case is kept on the list next to the error text.
  world.cloud.a.client.faults().setOffline(true);
  report("เครื่องพิมพ์ไม่ทำงาน");
  EXPECT_FALSE(world.harness.window().findChild<SupportReportPage*>());
  ASSERT_EQ(cards().size(), 1u);
  EXPECT_TRUE(cards()[0]->findChild<QLabel*>("support_case_subtitle")->text().startsWith("รอส่งจากเครื่อง · "));
  EXPECT_TRUE(world.visible<QLabel>("support_error"));
  page->setFilter("pending");
  world.harness.settle();
  EXPECT_EQ(cards().size(), 1u);
  page->setFilter("open");
  world.harness.settle();
  EXPECT_EQ(cards().size(), 0u);
  EXPECT_TRUE(world.visible<QLabel>("support_empty"));
}

TEST_F(SystemSupportPageTest, AKeyInCapitalsIsRefused) {
  signIn(SharePageWorld::kShop);
  open();
  page->track();
  world.harness.settle();
  auto* field = world.visible<QLineEdit>("support_track_key");
  ASSERT_TRUE(field);
  // The text is 71 characters long with its leading space, and the field keeps 64 of them.
  field->setText(QString(" ") + QString(70, 'A'));
  EXPECT_EQ(field->text().size(), 64);
  for (auto* b : world.harness.window().findChildren<QPushButton*>()) {
    if (b->text() == "ติดตาม" && b->isVisible()) b->click();
  }
  settle();
  EXPECT_EQ(world.noticeText(), "ไม่พบเคสของร้านนี้ หรือเชื่อมต่อไม่ได้");
}

TEST_F(SystemSupportPageTest, ASignInToAnotherShopReloadsTheList) {
  signIn(SharePageWorld::kShop);
  open();
  report("ซิงค์ช้า");
  ASSERT_EQ(cards().size(), 1u);
  // Only the session changes here, with the page left open: the case of the first shop has to
  // disappear without a new mount. Signing out then disables reporting.
  signIn("0899998888");
  settle();
  EXPECT_EQ(cards().size(), 0u);
  world.hub.sessionProvider.set(std::nullopt);
  settle();
  EXPECT_FALSE(page->reportButton()->isEnabled());
}

TEST_F(SystemSupportPageTest, Screenshots) {
  signIn(SharePageWorld::kShop);
  for (QSize size : {QSize(1280, 720), QSize(390, 844)}) {
    world.harness.resize(size);
    // The page is opened and the case sent in the first pass only; the second pass pictures the
    // same page after the resize, with its one case.
    if (!page) {
      open();
      report("เครื่องพิมพ์ไม่ทำงาน");
    }
    world.harness.settle();
    world.harness.savePng(QString("support_%1x%2").arg(size.width()).arg(size.height()));
  }
}

}  // namespace
}  // namespace tamberlo
