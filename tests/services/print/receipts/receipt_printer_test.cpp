/*
 * Runs the receipt printer against recorded tickets and a manual clock, and compares what the
 * paper would say. A test arranges a Sale, ShopSettings and print options; the printer draws on a
 * RecordingSlipCanvas, the fake sender turns the bytes back into text entries, and the assertions
 * look for those entries exactly, by prefix or in order. PrinterWorld holds the shared state, and
 * its settings and failure text must be set before printing starts. One test skips the printer and
 * writes straight to a canvas to check font sizes and weights.
 */
#include "services/print/receipts/receipt_printer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "services/payments/promptpay_qr.hpp"
#include "services/print/receipts/sale_slip.hpp"
#include "tests/services/print/recording_slip_canvas.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::RecordingSlipCanvas;
using Lines = std::vector<std::string>;

// Both the sale and the settings carry this store id. They have to match for the settings'
// PromptPay QR to be printed, and it is half of the key under which QR pictures are stored.
constexpr const char* kShop = "0812223333";
// The entry that stands for the drawer pulse in a recorded slip. Tests compare it whole, so a
// change to any of its bytes shows up as a missing pulse.
const std::string kPulse = "BYTES 27 112 0 25 25";

// Builds a cart line whose line and product ids derive from the name, so lines with different
// names never share an id. No unit is set, which leaves the document to supply its own word for
// it.
CartLine item(std::string name, double price, double qty, double discount = 0) {
  CartLine line;
  line.lineId = "l_" + name;
  line.productId = "p_" + name;
  // Moved only here: both ids above still need the name's text.
  line.name = std::move(name);
  line.unitPrice = price;
  line.qty = qty;
  line.discount = discount;
  return line;
}

// The baseline the cases modify: 2 x 40 = 80, paid with 100 in cash, 20 back. The amounts are
// stored rather than computed, so a case that changes one of them has to keep the others
// consistent itself.
Sale plainSale() {
  Sale sale;
  sale.receiptNo = "R-0001";
  sale.storeId = kShop;
  sale.soldBy = "แอน";
  sale.createdAt = DateTime::utc(2026, 3, 5, 10, 15);
  sale.lines = {item("ข้าวหอม", 40, 2)};
  sale.subtotal = 80;
  sale.total = 80;
  sale.payments = {PaymentSplit{.method = PaymentMethod::cash, .amount = 100}};
  sale.change = 20;
  return sale;
}

// A LAN printer that is switched on, with the drawer wanted. Cutting is left at its default, which
// the slips below record as NOCUT.
ShopSettings shopSettings() {
  ShopSettings settings;
  settings.storeId = kShop;
  settings.shopName = "ร้านป้าแดง";
  settings.receiptFooter = "";
  settings.slipPrinter.openDrawerOnPrint = true;
  settings.slipPrinter.device =
      PrinterDeviceConfig{.enabled = true, .linkType = PrinterLinkType::lan, .host = "10.0.0.9", .port = 9100};
  return settings;
}

// One ticket as the sender received it: its recorded entries and the scheduler's time at that
// moment, from which the pause between copies is measured.
struct SentJob {
  Lines said;
  std::chrono::milliseconds at;
};

// A printer whose tickets record what they say and whose sender keeps each
// job with its time; every job is taken at once unless told to fail.
struct PrinterWorld {
  // Declared before the printer, which keeps a pointer to it. Members are destroyed in reverse
  // order, so the printer goes first. The lambdas below capture this, so a world must stay where
  // it was built and not be copied or moved.
  ManualScheduler scheduler;
  ShopSettings settings = shopSettings();
  std::vector<SentJob> jobs;
  int canvasesMade = 0;
  // While set, sending fails with this text and no job is recorded.
  std::optional<std::string> sendFailure;
  // Keyed "channel@store", for example "transfer@" followed by kShop; a key that is absent means
  // the shop has no such picture.
  std::map<std::string, std::vector<std::uint8_t>> pictures;
  // The settings are handed over through a function that reads the member when called, so a test
  // can edit world.settings after the printer exists and still see the change in the next print.
  std::unique_ptr<ReceiptPrinter> printer = createReceiptPrinter(
      [this] { return settings; },
      ReceiptPrinterDevices{.send =
                                [this](const std::vector<std::uint8_t>& bytes, const PrinterDeviceConfig&) {
                                  if (sendFailure) return Future<void>::failed(StateError(*sendFailure));
                                  jobs.push_back({RecordingSlipCanvas::entriesOf(bytes), scheduler.now()});
                                  return Future<void>::done();
                                },
                            .scheduler = &scheduler,
                            .paymentQrPicture = [this](const std::string& channelId, const std::string& storeId)
                                -> std::optional<std::vector<std::uint8_t>> {
                              const auto it = pictures.find(channelId + "@" + storeId);
                              return it == pictures.end() ? std::nullopt : std::optional(it->second);
                            },
                            .canvases =
                                [this](int width, double scale) {
                                  // Counted so that tests can tell a print refused before drawing
                                  // from one that drew a slip and then failed to send it.
                                  ++canvasesMade;
                                  return std::make_unique<RecordingSlipCanvas>(width, scale);
                                }});

  Future<void> print(const Sale& sale, const ReceiptPrintOptions& options = {}) {
    const auto done = printer->printSale(sale, options);
    // Time moves only here. Five seconds cover the 400 ms pause between copies many times over, so
    // a short run of copies has finished by the time the future is returned.
    scheduler.advance(5s);
    return done;
  }
  // What the one slip of a print says.
  Lines slipOf(const Sale& sale, const ReceiptPrintOptions& options = {}) {
    // Earlier jobs are dropped so that the count below concerns this print alone.
    jobs.clear();
    const auto done = print(sale, options);
    EXPECT_FALSE(done.hasError()) << errorText(done.exception());
    EXPECT_EQ(jobs.size(), 1u);
    // The checks above are EXPECTs, since ASSERT cannot be used in a function that returns a
    // value. Execution therefore gets here even without a job, and front() on an empty vector
    // would be undefined.
    return jobs.empty() ? Lines{} : jobs.front().said;
  }
};

// Matches a whole entry, kind letter included: "T 80" does not match "P รวม | 80".
bool has(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// For entries that must be absent whatever value they carry. "T สมาชิก" catches any member name,
// and "QR" catches drawn codes as well as "QRIMG" pictures.
bool hasPrefix(const Lines& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
}

// Whether `expected` appears in `lines` in this order, others between.
bool inOrder(const Lines& lines, const Lines& expected) {
  auto at = lines.begin();
  for (const auto& want : expected) {
    at = std::find(at, lines.end(), want);
    if (at == lines.end()) return false;
    // Steps past the match, so a repeated entry needs its own occurrence: two "---" in `expected`
    // require two rules in the slip. An empty `expected` is always found.
    ++at;
  }
  return true;
}

std::string dump(const Lines& lines) {
  std::string text;
  for (const auto& l : lines) text += "\n  " + l;
  return text;
}

// The one sale slip compared entry for entry; the section cases below allow others in between, so
// an unexpected extra line in an ordinary slip is caught here. The pulse comes after the footer
// and before the cut entry. The sale's 10:15 is printed as stored, without a shift.
TEST(ReceiptPrinterTest, PlainSaleSlipFromTopToBottom) {
  PrinterWorld world;
  const Lines slip = world.slipOf(plainSale());
  EXPECT_EQ(slip, (Lines{"BEGIN", "T ร้านป้าแดง", "T ใบเสร็จรับเงิน/ใบกำกับภาษีอย่างย่อ", "---", "T เลขที่ R-0001",
                         "T วันที่ 05/03/2026 10:15", "T พนักงาน แอน", "---", "P ข้าวหอม 2 x 40 | 80", "---", "P รวม | 80",
                         "P ส่วนลด | 0", "P สุทธิ | 80", "P เงินสด | 100", "P เงินทอน | 20", "---", "T ขอบคุณที่อุดหนุน", kPulse,
                         "NOCUT"}))
      << dump(slip);
}

// One change to the baseline and its effect on the slip. `arrange` may touch the sale, settings,
// options and stored pictures. An empty list checks nothing, so a case needs at least one of the
// two lists filled.
struct SlipCase {
  const char* name;
  std::function<void(Sale&, ShopSettings&, ReceiptPrintOptions&, PrinterWorld&)> arrange;
  Lines expectedInOrder;
  Lines absentPrefixes;
};

TEST(ReceiptPrinterTest, SaleSlipSections) {
  // Not real PNGs: the canvas records a picture by its byte count, so the different lengths tell
  // "QRIMG 40" from "QRIMG 50". The cases that use them capture by reference and run while both
  // are in scope.
  const std::vector<std::uint8_t> transferPng(40, 1), shopPng(50, 2);
  const SlipCase cases[] = {
      {"VAT off and no VAT amount: no VAT lines",
       [](Sale&, ShopSettings&, ReceiptPrintOptions&, PrinterWorld&) {},
       {"P รวม | 80", "P ส่วนลด | 0", "P สุทธิ | 80", "P เงินสด | 100"},
       {"P ก่อน VAT", "P VAT", "T สมาชิก", "P แต้ม", "T คูปอง"}},
      {"VAT on with rate 0 shows 7 %",
       [](Sale& sale, ShopSettings& settings, ReceiptPrintOptions&, PrinterWorld&) {
         settings.vatEnabled = true;
         // A rate of 0 is printed as 7 %. The amount before VAT is the net less the stored VAT: 80
         // - 5.23 = 74.77.
         settings.vatRate = 0;
         sale.vatAmount = 5.23;
       },
       {"P สุทธิ | 80", "P ก่อน VAT | 74.77", "P VAT 7% | 5.23", "P เงินสด | 100"},
       {}},
      {"quantities by weight and a line discount",
       [](Sale& sale, ShopSettings&, ReceiptPrintOptions&, PrinterWorld&) {
         // A fractional quantity gets two decimals and a whole one none. The line amounts are 0.5
         // x 40 = 20 and 12.5 - 2.5 = 10, with the discount already taken off.
         sale.lines = {item("กล้วย", 40, 0.5), item("ส้ม", 12.5, 1, 2.5)};
       },
       {"P กล้วย 0.50 x 40 | 20", "P ส้ม 1 x 12.50 | 10"},
       {}},
      {"payment labels trimmed, blank ones by method",
       [](Sale& sale, ShopSettings&, ReceiptPrintOptions&, PrinterWorld&) {
         sale.payments = {PaymentSplit{.method = PaymentMethod::card, .amount = 50, .label = "   "},
                          PaymentSplit{.method = PaymentMethod::custom, .amount = 30, .label = " เงินโอน KBank "}};
         // No change given, so the change line disappears instead of showing 0.
         sale.change = 0;
       },
       {"P บัตร / EDC | 50", "P เงินโอน KBank | 30"},
       {"P เงินทอน"}},
      {"member and points",
       [](Sale& sale, ShopSettings&, ReceiptPrintOptions&, PrinterWorld&) {
         // The name is trimmed and printed under the cashier, while the points get a ruled-off
         // section of their own after the payments. The next case leaves just the id, which still
         // yields a member line but no phone line.
         sale.memberId = "m_1";
         sale.memberName = " สมศรี ";
         sale.memberPhone = "0891112222";
         sale.memberPointsEarned = 8;
         sale.memberPointsBalance = 120;
       },
       {"T พนักงาน แอน", "T สมาชิก สมศรี", "T เบอร์สมาชิก 0891112222", "---", "P ข้าวหอม 2 x 40 | 80", "P เงินทอน | 20", "---",
        "P แต้มที่ได้ | 8 แต้ม", "P แต้มรวม | 120 แต้ม", "---"},
       {}},
      {"member known by id only",
       [](Sale& sale, ShopSettings&, ReceiptPrintOptions&, PrinterWorld&) { sale.memberId = "m_1"; },
       {"T สมาชิก"},
       {"T เบอร์สมาชิก"}},
      {"issued coupon: ungrouped amounts and a Buddhist-era expiry",
       [](Sale& sale, ShopSettings&, ReceiptPrintOptions&, PrinterWorld&) {
         sale.subtotal = 1000;
         sale.total = 1000;
         sale.payments = {PaymentSplit{.method = PaymentMethod::cash, .amount = 1000}};
         sale.change = 0;
         sale.issuedCouponCode = " CPN-AB12 ";
         sale.issuedCouponDiscount = 1000;
         sale.issuedCouponRedeemMin = 2500;
         // The Buddhist-era year is the Gregorian one plus 543: 2026 becomes 2569. The coupon's
         // amounts stay ungrouped (1000) although the sale's total on the same slip is grouped
         // (1,000).
         sale.issuedCouponExpiresAt = DateTime::utc(2026, 3, 5, 16, 59);
       },
       {"P รวม | 1,000", "T ขอบคุณที่อุดหนุน", "---", "T คูปองส่วนลดครั้งหน้า", "T ลด 1000 บาท", "T ซื้อครบ 2500 บาท ใช้ได้",
        "T หมดอายุ 05/03/2569", "LOGO 315x52 sharp", "T รหัส CPN-AB12", "T ยิงบาร์โค้ดหรือแจ้งรหัสตอนชำระครั้งหน้า"},
       {}},
      {"redeemed coupon names the discount",
       [](Sale& sale, ShopSettings&, ReceiptPrintOptions&, PrinterWorld&) {
         // 80 - 20 = 60. The redeemed code goes into the label of the discount line and gets no
         // line of its own.
         sale.discount = 20;
         sale.total = 60;
         sale.redeemedCouponCode = "CPN-X1";
       },
       {"P ส่วนลด (คูปอง CPN-X1) | 20", "P สุทธิ | 60"},
       {}},
      {"delivery line with distance and courier",
       [](Sale& sale, ShopSettings&, ReceiptPrintOptions&, PrinterWorld&) {
         CartLine delivery = item("ค่าส่ง 3.5 กม.", 45, 1);
         // This product id replaces the one item() made and turns the line into a delivery entry.
         // The distance, 3.5 กม., is taken from the line's name, as no other field here holds it,
         // and the fee is printed apart from it.
         delivery.productId = "_delivery";
         sale.lines.push_back(delivery);
         sale.courierName = " ต้น ";
         sale.deliveryCommission = 15;
       },
       {"P ข้าวหอม 2 x 40 | 80", "P ระยะทาง | 3.5 กม.", "P ค่าส่ง | 45", "P คนส่ง | ต้น", "P คอมฯ คนส่ง | 15"},
       {}},
      {"PromptPay QR for the total, from the settings",
       [](Sale&, ShopSettings& settings, ReceiptPrintOptions&, PrinterWorld&) {
         settings.printPromptPayOnSlip = true;
         // The spaces must be gone both from the printed id and from the QR payload, which is
         // built for the sale's total of 80.
         settings.promptPayId = " 0812223333 ";
         settings.promptPayName = "ป้าแดง";
       },
       {"T ขอบคุณที่อุดหนุน", "FEED", "T สแกนพร้อมเพย์", "T ป้าแดง · 0812223333", "T 80",
        "QR " + PromptPayQr::buildPayload("0812223333", 80)},
       {}},
      {"PromptPay refused by the argument",
       [](Sale&, ShopSettings& settings, ReceiptPrintOptions& options, PrinterWorld&) {
         settings.printPromptPayOnSlip = true;
         settings.promptPayId = "0812223333";
         // The caller's refusal outranks the setting that asks for the QR.
         options.printPromptPayQr = false;
       },
       {},
       {"T สแกนพร้อมเพย์"}},
      {"PromptPay of another shop's settings is left out",
       [](Sale& sale, ShopSettings& settings, ReceiptPrintOptions&, PrinterWorld&) {
         settings.promptPayId = "0812223333";
         sale.printPromptPayQr = true;
         // The sale asks for the QR, but its store is not the one the settings belong to. Printing
         // it would show customers another shop's PromptPay id.
         sale.storeId = "0899999999";
       },
       {},
       {"T สแกนพร้อมเพย์"}},
      {"transfer and shop QR pictures in first-seen order",
       [&](Sale& sale, ShopSettings&, ReceiptPrintOptions&, PrinterWorld& world) {
         sale.printTransferQr = true;
         // "transfer" is listed twice but printed once, at its first place. Each picture has its
         // own feed, heading and amount, and the drawer pulse still follows them.
         sale.receiptImageQrChannelIds = {"transfer", "kbank_shop", "transfer"};
         world.pictures["transfer@" + std::string(kShop)] = transferPng;
         world.pictures["kbank_shop@" + std::string(kShop)] = shopPng;
       },
       {"FEED", "T สแกนเงินโอน", "T 80", "QRIMG 40", "FEED", "T สแกน QR ร้านค้า", "T 80", "QRIMG 50", kPulse},
       {}},
      {"merchant receipt QRs, and the transfer picture only when the sale asks",
       [&](Sale& sale, ShopSettings&, ReceiptPrintOptions& options, PrinterWorld& world) {
         sale.merchantReceiptQrs = {"00020101021229370016A000000677010111"};
         // The option permits the transfer picture but does not request it: the picture is stored,
         // yet stays out because the sale's own flag is unset. The merchant QR needs no flag on
         // the sale, and its text is encoded unchanged.
         options.printTransferQr = true;
         world.pictures["transfer@" + std::string(kShop)] = transferPng;
       },
       {"FEED", "T QR รับชำระเงิน", "QR 00020101021229370016A000000677010111"},
       {"T สแกนเงินโอน"}},
      {"printTransferQr false prints neither merchant QRs nor pictures",
       [&](Sale& sale, ShopSettings&, ReceiptPrintOptions& options, PrinterWorld& world) {
         sale.printTransferQr = true;
         sale.merchantReceiptQrs = {"0002010102"};
         sale.receiptImageQrChannelIds = {"transfer"};
         // A false here overrides all three requests the sale makes, even with the picture at
         // hand.
         options.printTransferQr = false;
         world.pictures["transfer@" + std::string(kShop)] = transferPng;
       },
       {},
       {"QR", "T QR รับชำระเงิน", "T สแกนเงินโอน"}},
      {"a missing transfer picture leaves its section out",
       [](Sale& sale, ShopSettings&, ReceiptPrintOptions&, PrinterWorld&) { sale.printTransferQr = true; },
       {},
       {"T สแกนเงินโอน", "FEED"}},
      {"header lines from the settings and the caller's shop name",
       [](Sale&, ShopSettings& settings, ReceiptPrintOptions& options, PrinterWorld&) {
         settings.address = " 12 ถนนสุขุมวิท ";
         settings.phone = "021234567";
         settings.taxId = "0105555555555";
         settings.receiptHeader = "ยินดีต้อนรับ";
         settings.receiptFooter = " แล้วพบกันใหม่ ";
         // The caller's name replaces the one in the settings. Surrounding spaces are trimmed
         // here, in the address and in the footer, which takes the place of the usual thank-you
         // line.
         options.shopName = " ร้านสาขา 2 ";
       },
       {"T ร้านสาขา 2", "T ใบเสร็จรับเงิน/ใบกำกับภาษีอย่างย่อ", "T 12 ถนนสุขุมวิท", "T โทร 021234567",
        "T เลขผู้เสียภาษี 0105555555555", "T ยินดีต้อนรับ", "---", "T แล้วพบกันใหม่"},
       {}},
  };
  for (const auto& c : cases) {
    // A fresh world for each case, so settings and pictures from one cannot leak into the next.
    PrinterWorld world;
    Sale sale = plainSale();
    ReceiptPrintOptions options;
    c.arrange(sale, world.settings, options, world);
    const Lines slip = world.slipOf(sale, options);
    EXPECT_TRUE(inOrder(slip, c.expectedInOrder)) << c.name << dump(slip);
    for (const auto& prefix : c.absentPrefixes) EXPECT_FALSE(hasPrefix(slip, prefix)) << c.name << ": " << prefix;
  }
}

TEST(ReceiptPrinterTest, SizesByPaperWidthAndWeights) {
  // Paper width in dots with the sizes expected for the shop name, the net total and the small
  // print at scale 1.
  for (const auto& [width, title, total, small] :
       {std::tuple{576, 30.0, 28.0, 19.0}, std::tuple{384, 26.0, 24.0, 16.0}}) {
    RecordingSlipCanvas canvas(width, 1.0);
    // Written straight to the canvas, because size, weight and alignment are read from its entries
    // and not from the text a sent job keeps.
    writeSaleSlip(canvas, plainSale(), shopSettings(), {}, {});
    const auto* shop = canvas.find("T ร้านป้าแดง");
    ASSERT_NE(shop, nullptr);
    EXPECT_DOUBLE_EQ(shop->size, title);
    EXPECT_EQ(shop->weight, 800);
    EXPECT_EQ(shop->align, SlipAlign::centre);
    const auto* net = canvas.find("P สุทธิ | 80");
    ASSERT_NE(net, nullptr);
    EXPECT_DOUBLE_EQ(net->size, total);
    EXPECT_EQ(net->weight, 800);
    // In the net line the amount is heavier than its label.
    EXPECT_EQ(net->rightWeight, 900);
    EXPECT_DOUBLE_EQ(canvas.find("T เลขที่ R-0001")->size, small);
  }
  RecordingSlipCanvas large(576, 1.35);
  writeSaleSlip(large, plainSale(), shopSettings(), {}, {});
  // The scale multiplies the base size for this width: 30 x 1.35 = 40.5.
  EXPECT_DOUBLE_EQ(large.find("T ร้านป้าแดง")->size, 40.5);
}

TEST(ReceiptPrinterTest, CopiesGoOneAfterAnother400msApartWithThePulseInTheLast) {
  PrinterWorld world;
  const auto done = world.print(plainSale(), {.documentCopies = {"ต้นฉบับ", "สำเนา"}});
  ASSERT_FALSE(done.hasError()) << errorText(done.exception());
  ASSERT_EQ(world.jobs.size(), 2u);
  EXPECT_EQ(world.jobs[0].at, 0ms);
  // The manual clock starts at 0 and moves only in print(), so the pause comes out as exactly 400
  // ms.
  EXPECT_EQ(world.jobs[1].at, 400ms);
  for (const auto& [job, label] : {std::pair{0, "T ต้นฉบับ"}, std::pair{1, "T สำเนา"}}) {
    const Lines& said = world.jobs[job].said;
    EXPECT_TRUE(inOrder(said, {"T ใบกำกับภาษี/ใบเสร็จรับเงิน/ใบส่งสินค้า", label})) << dump(said);
  }
  // A pulse in the first copy as well would open the drawer twice for one sale.
  EXPECT_FALSE(has(world.jobs[0].said, kPulse));
  const Lines& last = world.jobs[1].said;
  ASSERT_GE(last.size(), 2u);
  EXPECT_EQ(last[last.size() - 2], kPulse);
  EXPECT_EQ(last.back(), "NOCUT");

  world.jobs.clear();
  world.settings.slipPrinter.cutAfterPrint = true;
  world.settings.slipPrinter.paperSize = SlipPaperSize::mm80;
  // An empty list of copies still prints one slip, with the short receipt's title instead of the
  // full tax invoice's.
  ASSERT_FALSE(world.print(plainSale(), {.documentCopies = {}}).hasError());
  ASSERT_EQ(world.jobs.size(), 1u);
  EXPECT_TRUE(has(world.jobs[0].said, "T ใบเสร็จรับเงิน/ใบกำกับภาษีอย่างย่อ"));
  EXPECT_EQ(world.jobs[0].said.back(), "CUT");
}

// One change to a sale that would open the drawer, and whether the pulse survives it.
struct DrawerCase {
  const char* name;
  std::function<void(Sale&, ShopSettings&)> arrange;
  bool pulse;
};

TEST(ReceiptPrinterTest, DrawerOpensOnlyWithAnOrdinarySaleOfARealShop) {
  // The first case is the control. The others each change a single thing, which shows that either
  // the sale's or the settings' store id is enough to mark a demo shop.
  const DrawerCase cases[] = {
      {"ordinary sale", [](Sale&, ShopSettings&) {}, true},
      {"drawer not wanted", [](Sale&, ShopSettings& s) { s.slipPrinter.openDrawerOnPrint = false; }, false},
      {"demo shop's sale", [](Sale& sale, ShopSettings&) { sale.storeId = "store_demo"; }, false},
      {"demo shop's settings", [](Sale&, ShopSettings& s) { s.storeId = "0812345678"; }, false},
      {"voided sale", [](Sale& sale, ShopSettings&) { sale.status = SaleStatus::voided; }, false},
      {"return", [](Sale& sale, ShopSettings&) { sale.returnInfo = std::make_shared<SaleReturnInfo>(); }, false},
  };
  for (const auto& c : cases) {
    PrinterWorld world;
    Sale sale = plainSale();
    c.arrange(sale, world.settings);
    const Lines slip = world.slipOf(sale);
    EXPECT_EQ(has(slip, kPulse), c.pulse) << c.name;
  }
}

// What the sale and the copy labels ask for, and the title of the document that must come out.
struct ChoiceCase {
  const char* name;
  std::function<void(Sale&)> arrange;
  std::vector<std::string> copies;
  std::string title;
};

TEST(ReceiptPrinterTest, ChoosesTheDocumentTheSaleNeeds) {
  // The cases fix the precedence: a void outranks a return, and a return outranks the tax invoice
  // that a copy label would otherwise select. A blank buyer name or label counts as none.
  const ChoiceCase cases[] = {
      {"ordinary sale", [](Sale&) {}, {}, "T ใบเสร็จรับเงิน/ใบกำกับภาษีอย่างย่อ"},
      {"buyer tax id", [](Sale& s) { s.buyerTaxId = "0105555555555"; }, {}, "T ใบกำกับภาษี/ใบเสร็จรับเงิน/ใบส่งสินค้า"},
      {"buyer name", [](Sale& s) { s.buyerName = "บริษัท ก"; }, {}, "T ใบกำกับภาษี/ใบเสร็จรับเงิน/ใบส่งสินค้า"},
      {"blank buyer and label", [](Sale& s) { s.buyerName = "  "; }, {"  "}, "T ใบเสร็จรับเงิน/ใบกำกับภาษีอย่างย่อ"},
      {"return", [](Sale& s) { s.returnInfo = std::make_shared<SaleReturnInfo>(); }, {"ต้นฉบับ"}, "T ใบลดหนี้ / ใบคืนเงิน"},
      {"voided return",
       [](Sale& s) {
         s.status = SaleStatus::voided;
         s.returnInfo = std::make_shared<SaleReturnInfo>();
       },
       {},
       "T ใบยกเลิกบิล"},
  };
  for (const auto& c : cases) {
    PrinterWorld world;
    Sale sale = plainSale();
    c.arrange(sale);
    world.print(sale, {.documentCopies = c.copies});
    ASSERT_FALSE(world.jobs.empty()) << c.name;
    ASSERT_GE(world.jobs[0].said.size(), 2u) << c.name;
    EXPECT_TRUE(has(world.jobs[0].said, c.title)) << c.name << dump(world.jobs[0].said);
  }
}

TEST(ReceiptPrinterTest, VoidNoteWritesDocumentTimesAndAmounts) {
  PrinterWorld world;
  Sale sale = plainSale();
  sale.status = SaleStatus::voided;
  // Unlike the sale slip, the void note shows shop time, seven hours ahead: 17:30 UTC becomes
  // 00:30 on the 6th, and the cancellation at 01:00 UTC becomes 08:00.
  sale.createdAt = DateTime::utc(2026, 3, 5, 17, 30);
  sale.cancelledAt = DateTime::utc(2026, 3, 6, 1, 0);
  sale.cancelReason = "ลูกค้าเปลี่ยนใจ";
  sale.lines = {item("ข้าวหอม", 40, 1), item("กล้วย", 1234.5, 0.5)};
  sale.lines[1].unit = "กก.";
  sale.discount = 2;
  sale.vatAmount = 0;
  // 40 + 0.5 x 1234.5 - 2 = 40 + 617.25 - 2 = 655.25. The note prints money with two decimals, a
  // zero VAT included, and quantities with one. There is no drawer pulse before its end.
  sale.total = 655.25;
  const Lines slip = world.slipOf(sale);
  EXPECT_EQ(slip, (Lines{"BEGIN",
                         "T ใบยกเลิกบิล",
                         "T ต้นฉบับ",
                         "T ร้านป้าแดง",
                         "T อ้างอิงบิล R-0001",
                         "T วันที่ขาย 06/03/2026 00:30",
                         "T วันที่ยกเลิก 06/03/2026 08:00",
                         "T เหตุผล ลูกค้าเปลี่ยนใจ",
                         "---",
                         "T ข้าวหอม × 1.0 ชิ้น",
                         "P มูลค่าเดิม | 40.00",
                         "T กล้วย × 0.5 กก.",
                         "P มูลค่าเดิม | 617.25",
                         "---",
                         "P ส่วนลดเดิม | 2.00",
                         "P VAT เดิม | 0.00",
                         "P ยอดยกเลิก | 655.25",
                         "T ไม่ใช่ใบรับเงิน / ใบลดหนี้ภาษี",
                         "T พิมพ์อ้างอิง ไม่คืนเงินหรือปรับสต็อกซ้ำ",
                         "NOCUT"}))
      << dump(slip);
}

TEST(ReceiptPrinterTest, OffPrinterIsSilentAndUnservedLinksRefuseBeforeDrawing) {
  struct Case {
    const char* name;
    // Names just the fields that differ; copyWith keeps the rest of the working LAN device.
    PrinterDeviceConfig::Patch patch;
    std::string failure;
  };
  const Case cases[] = {
      {"disabled", {.enabled = false}, ""},
      {"bluetooth", {.linkType = PrinterLinkType::bluetooth}, "ยังไม่รองรับบลูทูธในแอปนี้"},
      {"usb", {.linkType = PrinterLinkType::usb}, "USB พิมพ์ได้เฉพาะบน Android"},
  };
  for (const auto& c : cases) {
    PrinterWorld world;
    world.settings.slipPrinter.device = world.settings.slipPrinter.device.copyWith(c.patch);
    // Called directly and not through print(), so the clock does not move: the answer has to be
    // there at once.
    const auto done = world.printer->printSale(plainSale(), {});
    ASSERT_TRUE(done.isDone()) << c.name;
    // A disabled printer counts as success without output, whereas a link type that cannot be
    // served reports an error.
    EXPECT_EQ(done.hasError() ? errorText(done.exception()) : "", c.failure) << c.name;
    EXPECT_EQ(world.canvasesMade, 0) << c.name;
    EXPECT_TRUE(world.jobs.empty()) << c.name;
  }
}

TEST(ReceiptPrinterTest, ASendFailureEndsThePrintAtThatCopy) {
  PrinterWorld world;
  world.sendFailure = "ยังไม่ได้ตั้ง IP เครื่องพิมพ์";
  // Two copies are requested so that the canvas count can show whether the second was begun. Each
  // copy is drawn when its turn comes, so a failed first send leaves the count at 1.
  const auto done = world.print(plainSale(), {.documentCopies = {"ต้นฉบับ", "สำเนา"}});
  ASSERT_TRUE(done.hasError());
  EXPECT_EQ(errorText(done.exception()), "ยังไม่ได้ตั้ง IP เครื่องพิมพ์");
  EXPECT_EQ(world.canvasesMade, 1) << "later copies are not attempted";
}

}  // namespace
}  // namespace tamberlo
