/*
 * Exercises what a shop prints for a member: the masked name, the QR code, the card picture, and
 * the card and points slips sent to a slip printer. The slip printers receive their send function,
 * scheduler and canvas factory from the test, so no job leaves the process and time passes only
 * when the scheduler is advanced. A recording canvas turns the drawing calls into lines of text
 * that can be compared. Failures are compared by the Thai message the user would read.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "services/print/member_cards/member_card_content.hpp"
#include "services/print/member_cards/member_card_image.hpp"
#include "services/print/member_cards/member_card_qr.hpp"
#include "services/print/member_cards/member_card_slip_printer.hpp"
#include "services/print/member_cards/member_points_slip_printer.hpp"
#include "tests/services/print/recording_slip_canvas.hpp"
#include "tests/support/qr_reader.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::RecordingSlipCanvas;
using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

// 85 bytes: the smallest text of 41 modules per side at level M.
const std::string kLink = "https://portal.example/member/#s=0812223333&m=m_10&k=" + std::string(32, 'k');

// "ok" says only that the future holds no error, not that the work has finished; a test that
// depends on completion asserts isDone() as well.
std::string slipFailureOf(const auto& future) { return future.hasError() ? errorText(future.exception()) : "ok"; }

// The rows fit one rule: the first word keeps up to three characters and later words up to two,
// but a word longer than one character hides at least one. "Ann" has three and keeps two, while
// "A" is kept whole. A missing or blank name becomes the generic word for a member.
TEST(MemberCardContentTest, MaskedNameKeepsTheFirstCharactersOfEachWord) {
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, "สมาชิก"},
      {"   ", "สมาชิก"},
      {"Somchai Jaidee", "Som*** Ja***"},
      {"  Ann   Lee  ", "An*** Le***"},
      {"A", "A***"},
      {"Bo B", "B*** B***"},
      // Grapheme clusters: ที่ and ดี are one character each.
      {"ที่ดี มีสุข", "ที่*** มีสุ***"},
      {"สมศรี ใจดีมาก", "สมศ*** ใจ***"},
  };
  for (const auto& [name, masked] : cases) EXPECT_EQ(MemberCardContent::maskedName(name), masked) << name.value_or("-");
}

// The size includes a quiet zone of four modules on each side. For the card that is 41 + 8 = 49
// modules, 248 / 49 gives 5 whole dots, and 49 × 5 = 245. For the slip it is 45 + 8 = 53 modules,
// 168 / 53 gives 3, and 53 × 3 = 159.
TEST(MemberCardQrTest, WholeDotsPerModuleWithinTheAvailableDots) {
  const MemberCardQr card(kLink, 248);
  EXPECT_EQ(card.modules(), 41);
  EXPECT_EQ(card.dotsPerModule(), 5);
  EXPECT_EQ(card.size(), 245);
  const MemberCardQr slip(std::string(110, 'a'), 168);
  EXPECT_EQ(slip.modules(), 45);
  EXPECT_EQ(slip.dotsPerModule(), 3);
  EXPECT_EQ(slip.size(), 159);
  try {
    // Two dots per module in 248 dots leave room for 124 modules, quiet zone included, and 1500
    // bytes need a larger code than that.
    MemberCardQr tooLong(std::string(1500, 'a'), 248);
    ADD_FAILURE() << "a text too long for 2 dots per module";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "ข้อมูล QR ยาวเกินพื้นที่บัตร กรุณาติดต่อผู้ดูแล");
  }
}

Member member(std::string phone = "0891112222", std::optional<std::string> name = "สมศรี ใจดี") {
  Member m;
  m.id = "m_1";
  m.storeId = "0812223333";
  m.phone = std::move(phone);
  m.name = std::move(name);
  return m;
}

// Builds the picture with a link that is ready at once. A failed build is reported here and gives
// a null image, so the caller's size check fails too.
QImage cardImage(ManualScheduler& scheduler, const MemberCardImage::Options& options) {
  auto png = MemberCardImage::build(
      member(), [](const Member&) { return Future<std::string>::value(kLink); }, "ร้านป้าแดง", options);
  scheduler.runUntilIdle();
  EXPECT_FALSE(png.hasError()) << slipFailureOf(png);
  return png.hasError() ? QImage() : testing::decodePng(png.get());
}

TEST(MemberCardImageTest, CardAndCompactArrangements) {
  testing::testApplication();
  ManualScheduler scheduler;
  const QImage card = cardImage(scheduler, {});
  ASSERT_EQ(card.size(), QSize(856, 540));
  // The QR box of 245 dots at (569, 91): its first dark module four in.
  EXPECT_EQ(qRed(card.pixel(589, 111)), 0);
  // Four quiet modules of 5 dots put the first dark dot at 569 + 20 = 589 and 91 + 20 = 111. The
  // dots directly left of it and above it must still be pure white, which catches a shift or a
  // blurred edge of a single dot.
  EXPECT_EQ(qRed(card.pixel(588, 111)), 255);
  EXPECT_EQ(qRed(card.pixel(589, 110)), 255);
  // The crop spans 560 to 829 across and 80 to 349 down, which holds the whole box with its quiet
  // zone.
  const auto read = testing::readQrCodes(card.copy(560, 80, 270, 270));
  EXPECT_EQ(read, Lines{kLink});
  EXPECT_EQ(cardImage(scheduler, {.logoBytes = Bytes{1, 2, 3}}), card) << "a corrupt logo: the card without one";

  for (const int width : {384, 576}) {
    // A width in dots selects the compact arrangement. A scale of 1.35 must give the same picture
    // as 1.0, while 0.85 must change the height, so the scale is limited from above but still
    // takes effect below 1.0.
    const QImage compact = cardImage(scheduler, {.fontScale = 1.35, .widthDots = width});
    EXPECT_EQ(compact.width(), width);
    EXPECT_GT(compact.height(), 200);
    EXPECT_EQ(cardImage(scheduler, {.fontScale = 1.0, .widthDots = width}), compact) << "the scale held to 1.0";
    EXPECT_NE(cardImage(scheduler, {.fontScale = 0.85, .widthDots = width}).height(), compact.height());
  }
}

// A card printer with its surroundings under the test's control. The printer's callbacks capture
// this, so a CardWorld must stay where it was built: a copy or move would leave them pointing at
// the old object. The printer is declared last because its constructor takes the scheduler and its
// callbacks use the fields above.
struct CardWorld {
  ManualScheduler scheduler;
  int prepares = 0;
  // Returned as it stands at the time of the call, so a test can put a failed or never-ending
  // future here after the printer has been built; sending works the same way.
  Future<std::string> preparation = Future<std::string>::value(kLink);
  std::vector<Bytes> sent;
  Future<void> sending = Future<void>::done();
  int canvases = 0;
  ShopSettings settings = [] {
    ShopSettings s;
    s.shopName = "ร้านป้าแดง";
    s.slipPrinter.device = PrinterDeviceConfig{.enabled = true, .linkType = PrinterLinkType::lan, .host = "10.0.0.9"};
    return s;
  }();
  MemberCardSlipPrinter printer{[this](const Bytes& bytes, const PrinterDeviceConfig&) {
                                  sent.push_back(bytes);
                                  return sending;
                                },
                                [this](const Member&) {
                                  ++prepares;
                                  return preparation;
                                },
                                scheduler,
                                [this](int width, double scale) {
                                  ++canvases;
                                  return std::make_unique<RecordingSlipCanvas>(width, scale);
                                }};
};

// Each row changes one thing in a fresh world and then lets the given time pass. The expected
// number of link preparations shows how far the print got: 0 means it was refused before asking
// for a link, 1 means it failed later or succeeded.
TEST(MemberCardSlipPrinterTest, RefusalsAndTimeLimitsInThai) {
  testing::testApplication();
  struct Case {
    const char* name;
    std::function<void(CardWorld&, Member&)> arrange;
    std::chrono::seconds wait;
    std::string failure;
    int prepares;
  };
  const Case cases[] = {
      {"printer off", [](CardWorld& w, Member&) { w.settings.slipPrinter.device.enabled = false; }, 0s,
       "กรุณาเปิดและตั้งค่าเครื่องพิมพ์สลิปที่อุปกรณ์เชื่อมต่อ", 0},
      {"bluetooth", [](CardWorld& w, Member&) { w.settings.slipPrinter.device.linkType = PrinterLinkType::bluetooth; },
       0s, "พิมพ์บัตรสมาชิกผ่าน USB หรือ LAN เท่านั้น", 0},
      {"short phone, before any network use", [](CardWorld&, Member& m) { m.phone = "08-123-456"; }, 0s,
       "กรุณาแก้ไขเบอร์โทรสมาชิกให้ถูกต้องก่อนพิมพ์บัตร", 0},
      {"card access too slow", [](CardWorld& w, Member&) { w.preparation = Promise<std::string>().future(); }, 21s,
       "สร้าง QR บัตรสมาชิกไม่สำเร็จ กรุณาตรวจอินเทอร์เน็ตแล้วลองใหม่", 1},
      {"card access refused",
       [](CardWorld& w, Member&) {
         // A refusal from the link step must reach the user in its own words; only a step that
         // takes too long gets the printer's own message about the internet connection.
         w.preparation = Future<std::string>::failed(StateError("กรุณาซิงค์สมาชิกให้สำเร็จก่อนพิมพ์บัตร"));
       },
       0s, "กรุณาซิงค์สมาชิกให้สำเร็จก่อนพิมพ์บัตร", 1},
      {"printer silent", [](CardWorld& w, Member&) { w.sending = Promise<void>().future(); }, 61s,
       "เครื่องพิมพ์ไม่ตอบกลับ กรุณาตรวจว่าบัตรออกแล้วหรือไม่ก่อนกดพิมพ์ซ้ำ", 1},
      {"printed", [](CardWorld&, Member&) {}, 0s, "ok", 1},
  };
  for (const auto& c : cases) {
    CardWorld world;
    Member m = member();
    c.arrange(world, m);
    const auto printed = world.printer.print(m, world.settings);
    // Advancing also covers the rows with 0s. The slow rows wait 21 s and 61 s, by which time the
    // limit for the link or for sending must have ended the print.
    world.scheduler.advance(c.wait);
    ASSERT_TRUE(printed.isDone()) << c.name;
    EXPECT_EQ(slipFailureOf(printed), c.failure) << c.name;
    EXPECT_EQ(world.prepares, c.prepares) << c.name;
  }
}

TEST(MemberCardSlipPrinterTest, CardJobIsThePictureAtThePaperWidthWithoutPulse) {
  testing::testApplication();
  CardWorld world;
  world.settings.slipPrinter.paperSize = SlipPaperSize::mm58;
  world.settings.slipPrinter.cutAfterPrint = true;
  const auto printed = world.printer.print(member(), world.settings);
  world.scheduler.runUntilIdle();
  ASSERT_EQ(slipFailureOf(printed), "ok");
  ASSERT_EQ(world.sent.size(), 1u);
  // The whole list is compared, so any further recorded entry, such as text beside the picture,
  // fails the test. 58 mm paper gives the picture its width of 384 dots.
  EXPECT_EQ(RecordingSlipCanvas::entriesOf(world.sent[0]), (Lines{"BEGIN", "LOGO 384x4096 sharp", "CUT"}));
}

// The staff name has spaces around it on purpose: the slip must show it trimmed.
MemberPointsEvent pointsEvent(int64_t before, int64_t after) {
  MemberPointsEvent event;
  event.id = "pe_1";
  event.memberId = "m_1";
  event.before = before;
  event.after = after;
  event.createdAt = DateTime::utc(2026, 3, 5, 9, 5);
  event.staffName = " แอน ";
  event.source = "adjust";
  event.reason = "ชดเชยสินค้า";
  return event;
}

TEST(MemberPointsSlipPrinterTest, StatementOfOneChange) {
  ManualScheduler scheduler;
  int canvases = 0;
  MemberPointsSlipPrinter printer([](const Bytes&, const PrinterDeviceConfig&) { return Future<void>::done(); },
                                  scheduler,
                                  [&](int width, double scale) {
                                    ++canvases;
                                    return std::make_unique<RecordingSlipCanvas>(width, scale);
                                  });
  ShopSettings settings;
  // A blank shop name makes the slip fall back to its default heading, the first text line
  // expected below.
  settings.shopName = " ";
  const Lines slip = RecordingSlipCanvas::entriesOf(printer.build(pointsEvent(120, 150), member(), settings));
  EXPECT_EQ(slip, (Lines{"BEGIN", "T TAMBERLO", "T ใบรายการแต้มสมาชิก", "---", "T เลขรายการ pe_1",
                         "T วันที่ 05/03/2026 09:05", "T สมาชิก สมศรี ใจดี", "T เบอร์สมาชิก 0891112222", "T พนักงาน แอน",
                         "T ประเภทรายการ ปรับแต้ม", "---", "P แต้มก่อนรายการ | 120 แต้ม", "P เพิ่มแต้ม | +30 แต้ม",
                         "P แต้มคงเหลือ | 150 แต้ม", "T เหตุผล ชดเชยสินค้า", "---", "T เก็บสลิปไว้ตรวจสอบรายการแต้ม", "NOCUT"}));
  // Entry 12 is the line with the change in points. Its label and sign follow after - before: 150
  // - 120 gives "+30", 120 - 150 gives "-30" under the label for a deduction, and no change gives
  // a plain 0.
  const auto pair = [&](int64_t before, int64_t after) {
    return RecordingSlipCanvas::entriesOf(printer.build(pointsEvent(before, after), member(), settings))[12];
  };
  EXPECT_EQ(pair(150, 120), "P ตัดแต้ม | -30 แต้ม");
  EXPECT_EQ(pair(150, 150), "P ปรับแต้ม | 0 แต้ม");
  const Lines nameless =
      RecordingSlipCanvas::entriesOf(printer.build(pointsEvent(1, 2), member("0891112222", " "), settings));
  // Entry 6 is the member line, where a blank name is replaced by the phone number.
  EXPECT_EQ(nameless[6], "T สมาชิก 0891112222");

  // The slips built above also went through the canvas factory, so the count starts again before
  // the refusal is checked.
  canvases = 0;
  MemberPointsEvent other = pointsEvent(1, 2);
  other.memberId = "m_2";
  // The inner catch compares the message and throws the error on, so that EXPECT_THROW can still
  // check its type.
  EXPECT_THROW(
      {
        try {
          printer.build(other, member(), settings);
        } catch (const StateError& e) {
          EXPECT_STREQ(e.what(), "รายการแต้มไม่ตรงกับสมาชิก");
          throw;
        }
      },
      StateError);
  EXPECT_EQ(canvases, 0) << "refused before anything is drawn";
}

TEST(MemberPointsSlipPrinterTest, PrintRefusesUnservedPrintersAndASilentOne) {
  ManualScheduler scheduler;
  // Captured by reference in the send function, so the assignment near the end of the test changes
  // the outcome of later prints without a new printer.
  Future<void> sending = Promise<void>().future();
  MemberPointsSlipPrinter printer(
      [&](const Bytes&, const PrinterDeviceConfig&) { return sending; }, scheduler,
      [](int width, double scale) { return std::make_unique<RecordingSlipCanvas>(width, scale); });
  ShopSettings settings;
  settings.slipPrinter.device = PrinterDeviceConfig{.enabled = true, .linkType = PrinterLinkType::bluetooth};
  // Read without advancing the scheduler, so a refusal has to be in the future as soon as print()
  // returns.
  EXPECT_EQ(slipFailureOf(printer.print(pointsEvent(1, 2), member(), settings)), "พิมพ์สลิปผ่าน USB หรือ LAN เท่านั้น");
  // The link type is still bluetooth here, yet the message is the one for a printer that is off:
  // the enabled switch is checked first.
  settings.slipPrinter.device.enabled = false;
  EXPECT_EQ(slipFailureOf(printer.print(pointsEvent(1, 2), member(), settings)),
            "กรุณาเปิดและตั้งค่าเครื่องพิมพ์สลิปที่อุปกรณ์เชื่อมต่อ");
  settings.slipPrinter.device = PrinterDeviceConfig{.enabled = true, .linkType = PrinterLinkType::lan, .host = "h"};
  const auto silent = printer.print(pointsEvent(1, 2), member(), settings);
  // Still waiting after 59 s and failed after 61 s, so the limit lies between the two.
  scheduler.advance(59s);
  EXPECT_FALSE(silent.isDone());
  scheduler.advance(2s);
  EXPECT_EQ(slipFailureOf(silent), "เครื่องพิมพ์ไม่ตอบกลับ กรุณาตรวจสลิปก่อนกดพิมพ์ซ้ำ");
  sending = Future<void>::done();
  const auto sent = printer.print(pointsEvent(1, 2), member(), settings);
  ASSERT_TRUE(sent.isDone());
  EXPECT_TRUE(sent.get());
}

}  // namespace
}  // namespace tamberlo
