/*
 * Turns members into a PDF of card-sized pages and checks that a print dialog is asked only when
 * the whole build succeeded. Each test passes members, shop settings and a link function that
 * answers at once, lets the scheduler run until idle, and then looks at the future. The finished
 * bytes are measured and rasterised through the Poppler helpers, while a recording dialog keeps
 * the print requests for inspection.
 */
#include "services/print/member_cards/member_card_pdf.hpp"

#include <gtest/gtest.h>

#include "core/shell_errors.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "tests/support/poppler_tools.hpp"
#include "tests/support/recording_pdf_print_dialog.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

Member cardMember(std::string id, std::string phone, std::string name) {
  Member m;
  m.id = std::move(id);
  m.storeId = "0812223333";
  m.phone = std::move(phone);
  m.name = std::move(name);
  return m;
}

Future<std::string> cardLink(const Member& member) {
  return Future<std::string>::value("https://tamberlo.test/p/" + member.id);
}

ShopSettings cardSettings() {
  ShopSettings settings;
  settings.shopName = "ร้านป้าแดง";
  return settings;
}

TEST(MemberCardPdfTest, OneCardSizedPagePerMemberAndCopy) {
  testing::testApplication();
  ManualScheduler scheduler;
  const std::vector<Member> members{cardMember("m_1", "0891112222", "สมศรี ใจดี"),
                                    cardMember("m_2", "081-222-3333", "มานี")};
  auto pdf = MemberCardPdf::build(members, cardSettings(), cardLink);
  scheduler.runUntilIdle();
  ASSERT_TRUE(pdf.isDone());
  ASSERT_FALSE(pdf.hasError());
  const testing::PdfInfo info = testing::pdfInfo(pdf.get());
  EXPECT_EQ(info.pages, 2);
  // Qt keeps a page's size in whole points: 85.6 × 53.98 mm is written as 243 × 153.
  EXPECT_NEAR(info.pageSize.width(), 242.6457, 0.5);
  // 53.98 × 72 / 25.4 = 153.0142 points. The slack of 0.5 admits the whole-point 153 here, and 243
  // for the width of 242.6457.
  EXPECT_NEAR(info.pageSize.height(), 153.0142, 0.5);
  for (int page = 1; page <= 2; ++page) {
    const QImage card = testing::pdfPage(pdf.get(), page, 150);
    // The card fills the page: its frame's dark stroke near each edge.
    int dark = 0;
    // Each comparison adds 1 for a pixel of the middle row with a grey below 128, so the check
    // below needs at least three dark pixels.
    for (int x = 0; x < card.width(); ++x) dark += qGray(card.pixel(x, card.height() / 2)) < 128;
    EXPECT_GT(dark, 2) << page;
    testing::saveReviewShot(card, QString("member_card_pdf_%1.png").arg(page));
  }
  // 99 copies are asked for and the page count stops at the maximum, so an excessive count is cut
  // down instead of failing the build.
  auto copies = MemberCardPdf::build({members[0]}, cardSettings(), cardLink, 99);
  scheduler.runUntilIdle();
  EXPECT_EQ(testing::pdfInfo(copies.get()).pages, MemberCardPdf::kMaxCopies);
}

TEST(MemberCardPdfTest, AMemberWithoutACodeEndsTheBuildAndNothingIsPrinted) {
  testing::testApplication();
  ManualScheduler scheduler;
  testing::RecordingPdfPrintDialog dialog;
  // Only the second member's phone is bad, so the error shows that one member stops the whole
  // batch, the good card included.
  auto printed = MemberCardPdf::previewPrint({cardMember("m_1", "0891112222", "สมศรี"), cardMember("m_2", "12", "สั้น")},
                                             cardSettings(), cardLink, dialog);
  scheduler.runUntilIdle();
  ASSERT_TRUE(printed.isDone());
  ASSERT_TRUE(printed.hasError());
  EXPECT_TRUE(dialog.requests.empty());
  // The same dialog is used again; the single request counted below can therefore only come from
  // this print.
  auto good = MemberCardPdf::previewPrint({cardMember("m_1", "0891112222", "สมศรี")}, cardSettings(), cardLink, dialog);
  scheduler.runUntilIdle();
  EXPECT_FALSE(good.hasError());
  ASSERT_EQ(dialog.requests.size(), 1u);
  EXPECT_DOUBLE_EQ(dialog.requests[0].setup.pageWidthMm, MemberCardPdf::kCardWidthMm);
}

}  // namespace
}  // namespace tamberlo
