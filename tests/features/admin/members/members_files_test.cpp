/*
 * Exercises the members page's work with files and cards: CSV import and export, the join link
 * with its QR picture, and member cards sent to a slip printer or a PDF dialog. An import goes
 * from the picked text through a confirm dialog to the member store, matches members by phone
 * number, and reports how many were added and updated. Points events are recorded where a row
 * changes the points of a member already held. The card tests at the end replace one service with
 * the hub's or the PDF printer's own code and mount a new page over it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>

#include "services/catalog/csv/member_csv.hpp"
#include "services/print/member_cards/member_card_pdf.hpp"
#include "tests/features/admin/members_page_world.hpp"
#include "tests/support/loopback_slip_printer.hpp"
#include "tests/support/recording_pdf_print_dialog.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo::testing {
namespace {

// Starts from two members with known phones and points, 10 for m_a and 5 for m_b, because the
// import matches by phone and the expected events depend on the difference.
class MembersFilesTest : public ::testing::Test {
 protected:
  MembersFilesTest() {
    world.hold({shopMember("m_a", "Somchai", "0811112222", 10), shopMember("m_b", "มานี", "0898765432", 5)});
    world.openMembers();
  }
  // Answers the file pick with text, then finds the dialog button by its label. A file that is
  // turned down opens no dialog, so no button is found and the helper returns early, leaving the
  // notice for the caller to check. Otherwise it answers and runs the scheduler until the page is
  // no longer importing.
  void importFile(const std::string& text, bool confirm = true) {
    world.pickAnswer = text;
    world.tap("members_import");
    QPushButton* answer = nullptr;
    for (QPushButton* b : world.harness.window().findChildren<QPushButton*>()) {
      if (b->isVisible() && b->text() == (confirm ? "นำเข้า" : "ยกเลิก")) answer = b;
    }
    if (!answer) return;
    world.harness.click(answer);
    auto* page = world.harness.window().findChild<AdminMembersPage*>();
    ASSERT_TRUE(world.harness.scheduler().runUntil([page] { return !page->importing(); }));
    world.harness.settle();
  }
  // Counts the events marked as imported across both members; adding the comparison adds 1 for a
  // match and 0 otherwise.
  size_t importEvents() {
    size_t n = 0;
    for (const MemberPointsEvent& e : world.hub.memberPointsHistoryProvider.value()) n += e.source == "import";
    return n;
  }
  // Finds members the import added, whose ids the test cannot know beforehand. Returns null when
  // no member has that phone, so callers check before using it.
  const Member* byPhone(const std::string& phone) {
    for (const Member& m : world.hub.membersProvider.value()) {
      if (m.phone == phone) return &m;
    }
    return nullptr;
  }

  MembersPageWorld world;
};

TEST_F(MembersFilesTest, AnImportUpdatesByPhoneAndRecordsPointsOnlyWhereTheyDiffer) {
  importFile("ชื่อ,เบอร์โทร,แต้ม\nSomchai Jaidee,0811112222,30\n,0898765432,5\nใหม่,0800000001,7\n,0800000001,9\n");
  // Four rows give one new member and three updates, because the second row for 0800000001 counts
  // as an update of the member added one row earlier.
  EXPECT_EQ(world.noticeText(), "นำเข้าแล้ว · ใหม่ 1 · อัปเดต 3");
  EXPECT_EQ(world.held("m_a").name, std::optional<std::string>("Somchai Jaidee"));
  EXPECT_EQ(world.held("m_a").points, 30);
  EXPECT_EQ(world.held("m_b").name, std::optional<std::string>("มานี")) << "an empty name leaves the old one";
  ASSERT_NE(byPhone("0800000001"), nullptr);
  EXPECT_EQ(byPhone("0800000001")->name, std::optional<std::string>("ใหม่"));
  EXPECT_EQ(byPhone("0800000001")->points, 9) << "the second row updates the member the first added";
  // m_a goes from 10 to 30 and the new member from 7 to 9. The row for m_b repeats its 5 points,
  // and the row that adds the new member records no event for its first 7.
  EXPECT_EQ(importEvents(), 2u) << "m_a and the new member's second row";
}

TEST_F(MembersFilesTest, AnUnchangedFileCountsUpdatesAndRecordsNoEvent) {
  // This file has no heading row, and its first line must still be read as a member. Both rows
  // count as updates although nothing in them differs.
  importFile("Somchai,0811112222,10\nมานี,0898765432,5\n");
  EXPECT_EQ(world.noticeText(), "นำเข้าแล้ว · ใหม่ 0 · อัปเดต 2");
  EXPECT_EQ(importEvents(), 0u);
}

TEST_F(MembersFilesTest, AFileWithoutRowsABadNumberACancelAndAFailedPickChangeNothing) {
  // One copy taken at the start covers the four attempts, so a change left by an earlier one would
  // still be seen in the last check.
  const std::vector<Member> before = world.hub.membersProvider.value();
  importFile("ชื่อ,เบอร์โทร,แต้ม\n");
  EXPECT_EQ(world.noticeText(), "ไม่พบแถวสมาชิกในไฟล์");
  importFile("Somchai,0811112222,สิบ\n");
  EXPECT_FALSE(world.noticeText().isEmpty());
  // The wording for a bad number is left open; it just has to differ from the notice for a file
  // without rows.
  EXPECT_NE(world.noticeText(), "ไม่พบแถวสมาชิกในไฟล์");
  importFile("Somchai,0811112222,99\n", false);
  // With no answer set, the pick itself fails, which has its own notice and comes before any
  // dialog.
  world.pickAnswer.reset();
  world.tap("members_import");
  EXPECT_TRUE(world.noticeText().startsWith("เปิดไฟล์ไม่สำเร็จ: "));
  EXPECT_EQ(world.hub.membersProvider.value(), before);
}

TEST_F(MembersFilesTest, AnImportTheDeviceRefusesShowsTheRefusal) {
  // Set after the members are held, so the writes that fail are those of the import.
  world.cloud.a.preferences.failWrites(true);
  importFile("ใหม่,0800000001,7\n");
  EXPECT_TRUE(world.noticeText().startsWith("นำเข้าไม่สำเร็จ: บันทึก")) << world.noticeText().toStdString();
}

TEST_F(MembersFilesTest, ExportWritesEveryMemberSortedAndTheSampleIsOffered) {
  // The search leaves one member in view, yet the export must still write both: it takes the
  // members held, not the rows shown.
  world.type("members_search", "มานี");
  world.tap("members_export");
  ASSERT_EQ(world.downloads.size(), 1u);
  const auto& [name, text] = world.downloads.front();
  EXPECT_EQ(name, "tamberlo-members-" + std::string("20260310-0900") + ".csv");
  // Reading the text back through the parser checks the rows and their order without fixing the
  // exact layout of the file.
  EXPECT_EQ(MemberCsv::parse(text),
            (std::vector<MemberCsvRow>{{"Somchai", "0811112222", 10}, {"มานี", "0898765432", 5}}));
  EXPECT_EQ(world.noticeText(), "ส่งออก 2 รายการแล้ว");
  world.tap("members_sample");
  ASSERT_EQ(world.downloads.size(), 2u);
  EXPECT_EQ(world.downloads.back().second, MemberCsv::sampleCsv());
  EXPECT_EQ(world.noticeText(), "ดาวน์โหลดไฟล์ตัวอย่างแล้ว");
  world.saveAnswer = false;
  world.tap("members_export");
  // The previous notice is still showing, which proves that the cancelled export put up none of
  // its own.
  EXPECT_EQ(world.noticeText(), "ดาวน์โหลดไฟล์ตัวอย่างแล้ว") << "a cancel ends silently";
}

TEST(MembersExportTest, NoMembersNoFile) {
  MembersPageWorld world;
  world.openMembers();
  world.tap("members_export");
  EXPECT_EQ(world.noticeText(), "ยังไม่มีสมาชิกให้ส่งออก");
  EXPECT_TRUE(world.downloads.empty());
}

TEST_F(MembersFilesTest, TheJoinQrShowsTheLinkAndCopiesItEachTime) {
  world.tap("members_join_qr");
  auto* link = world.visible<QLabel>("members_join_qr_link");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->text(), QString("https://tamberlo.test/m/") + SharePageWorld::kShop);
  EXPECT_EQ(world.visible<QLabel>("members_join_qr_image")->size(), QSize(220, 220));
  for (int i = 0; i < 2; ++i) {
    // Cleared on each round, since the text from the first copy would otherwise let a second tap
    // that does nothing pass.
    QApplication::clipboard()->clear();
    world.tap("members_join_qr_copy");
    EXPECT_EQ(QApplication::clipboard()->text(), link->text());
    EXPECT_EQ(world.noticeText(), "คัดออกลิงก์แล้ว");
  }
}

TEST_F(MembersFilesTest, ACardGoesToTheSlipPrinterOrFailsWithItsMessage) {
  world.page->printMemberCard(world.held("m_a"));
  world.harness.settle();
  world.tap("member_card_slip");
  ASSERT_EQ(world.printedCards.size(), 1u);
  // The barcode on the card is the member's phone number, not the id.
  EXPECT_EQ(world.printedCards.front().barcode, "0811112222");
  EXPECT_EQ(world.noticeText(), "ส่งบัตรสมาชิกไปยังเครื่องพิมพ์สลิปแล้ว");
  world.slipFailure = "กรุณาเปิดและตั้งค่าเครื่องพิมพ์สลิปที่อุปกรณ์เชื่อมต่อ";
  world.page->printMemberCard(world.held("m_b"));
  world.harness.settle();
  world.tap("member_card_slip");
  EXPECT_EQ(world.noticeText(), "พิมพ์บัตรไม่สำเร็จ: กรุณาเปิดและตั้งค่าเครื่องพิมพ์สลิปที่อุปกรณ์เชื่อมต่อ");
}

}  // namespace
}  // namespace tamberlo::testing

namespace tamberlo::testing {
namespace {

// Stamping a member the file does not name would let this till's copy win
// over a newer edit made on another till.
TEST_F(MembersFilesTest, AnImportStampsOnlyTheMembersTheFileNames) {
  // Lets the work started by holding the members finish first, so the copy of m_b has its final
  // stamp and sync state.
  world.settleFor(5);
  const Member untouched = world.held("m_b");
  // Moves the clock on, so that a member stamped by the import gets a different time and a
  // needless stamp on m_b cannot go unnoticed.
  world.cloud.clock.set(DateTime::local(2026, 3, 10, 10, 0, 0));
  importFile("Somchai,0811112222,11\nใหม่,0800000001,7\n");
  world.settleFor(5);
  EXPECT_EQ(world.held("m_b").updatedAt, untouched.updatedAt);
  EXPECT_EQ(world.held("m_b").cloudSynced, untouched.cloudSynced);
  EXPECT_NE(world.held("m_a").updatedAt, untouched.updatedAt);
}

}  // namespace
}  // namespace tamberlo::testing

namespace tamberlo::testing {
namespace {

TEST(MembersCardPdfTest, TheCardPdfGoesToThePrintDialogOrTellsTheCardsMessage) {
  MembersPageWorld world;
  // The second member's phone, 12, is the one the card code turns down.
  world.hold({shopMember("m_a", "Somchai", "0811112222"), shopMember("m_b", "สั้น", "12")});
  RecordingPdfPrintDialog dialog;
  MemberPagesServices services = world.services();
  services.previewCardPdf = [&](std::vector<Member> members, const ShopSettings& settings) {
    // The link is ready at once, so the outcome depends on the card itself and not on a cloud.
    return MemberCardPdf::previewPrint(
        std::move(members), settings,
        [](const Member& m) { return Future<std::string>::value("https://tamberlo.test/p/" + m.id); }, dialog);
  };
  world.page = world.harness.mount(new AdminMembersPage(services));
  world.harness.settle();
  world.page->printMemberCard(world.held("m_a"));
  world.harness.settle();
  world.tap("member_card_pdf");
  world.harness.advance(std::chrono::seconds(1));
  ASSERT_EQ(dialog.requests.size(), 1u);
  world.page->printMemberCard(world.held("m_b"));
  world.harness.settle();
  world.tap("member_card_pdf");
  world.harness.advance(std::chrono::seconds(1));
  // Still one request: the refused card must fail before it reaches the print dialog.
  EXPECT_EQ(dialog.requests.size(), 1u);
  EXPECT_TRUE(world.noticeText().startsWith("พิมพ์บัตรไม่สำเร็จ: ")) << world.noticeText().toStdString();
  // The notice has to be longer than its prefix, so the reason for the failure is really passed on
  // to the user.
  EXPECT_GT(world.noticeText().size(), QString("พิมพ์บัตรไม่สำเร็จ: ").size());
}

}  // namespace
}  // namespace tamberlo::testing

namespace tamberlo::testing {
namespace {

// The hub's card printer takes the card link from the member cloud's
// hook-up and sends the picture to the LAN slip printer.
TEST(MembersCardSlipTest, TheHubsCardPrinterSendsTheCardOrTellsWhyNot) {
  struct Case {
    const char* name;
    bool cardLinks;
    QString notice;
  };
  const Case cases[] = {
      {"with card links", true, "ส่งบัตรสมาชิกไปยังเครื่องพิมพ์สลิปแล้ว"},
      {"without a cloud", false, "พิมพ์บัตรไม่สำเร็จ: คลาวด์ยังไม่พร้อม"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A printer and a world per case, so the count of closed connections starts at 0 each time.
    LoopbackSlipPrinter printer;
    ASSERT_TRUE(printer.listening());
    MembersPageWorld world;
    if (c.cardLinks) {
      // Takes the offline hook-up and fills in just the card link, the one part the card printer
      // needs here.
      MemberCloudHookup hookup = offlineMemberCloud();
      hookup.preparePointCard = [](const Member& m) {
        return Future<std::string>::value("https://tamberlo.test/p/" + m.id);
      };
      world.hub.useMemberCloud(std::move(hookup));
    }
    ShopSettings settings = world.hub.shopSettingsProvider.value();
    settings.slipPrinter.device.enabled = true;
    settings.slipPrinter.device.host = "127.0.0.1";
    settings.slipPrinter.device.port = printer.port();
    world.hub.shopSettingsProvider.set(settings);
    world.hold({shopMember("m_a", "Somchai", "0811112222", 10)});
    MemberPagesServices services = world.services();
    services.printCardSlip = [&](const Member& member, const ShopSettings& at) {
      return world.hub.memberCardSlipPrinterProvider().print(member, at);
    };
    world.page = world.harness.mount(new AdminMembersPage(services));
    world.harness.settle();
    world.page->printMemberCard(world.held("m_a"));
    world.harness.settle();
    world.tap("member_card_slip");
    // Without a card link nothing may be sent. The printer is switched on in both cases, so a
    // count of 0 comes from the missing link and not from the settings.
    const int prints = c.cardLinks ? 1 : 0;
    turnUntil(printingTurn([&](std::chrono::milliseconds d) { world.harness.advance(d); }),
              [&] { return printer.closed() == prints && world.noticeText() == c.notice; });
    EXPECT_EQ(world.noticeText(), c.notice);
    EXPECT_EQ(printer.closed(), prints);
    // In the failing case nothing was received, and an empty array does not start with these two
    // bytes, so one comparison serves both cases.
    EXPECT_EQ(printer.received().startsWith(QByteArray("\x1b\x40", 2)), c.cardLinks);
  }
}

}  // namespace
}  // namespace tamberlo::testing
