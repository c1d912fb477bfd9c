/*
 * Sales are printed through the real receipt printer, and the resulting printer bytes are decoded
 * back into a picture that can be measured or compared. Most tests replace the sender with one
 * that stores the bytes; the loopback test sends them through a real socket to a local server.
 * Timers run on a manual scheduler, so a test has to advance it, or turn the event loop with it,
 * before reading a result. All documents derive from one sample sale and shop, so a change to
 * either alters the golden picture as well as the pictures kept for viewing.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>

#include "core/error_text.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "services/print/escpos/esc_pos_transport.hpp"
#include "services/print/escpos/lan_esc_pos_service.hpp"
#include "services/print/escpos/qt_printer_socket.hpp"
#include "services/print/member_cards/member_card_slip_printer.hpp"
#include "services/print/receipts/receipt_printer.hpp"
#include "tests/services/print/esc_pos_decoder.hpp"
#include "tests/support/loopback_slip_printer.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// The ids are built from the name, so a test can refer to a line without storing its id, as the
// credit note does with "l_กุ้งแห้ง".
CartLine printoutItem(std::string name, double price, double qty, std::string unit = "ชิ้น") {
  CartLine line;
  line.lineId = "l_" + name;
  line.productId = "p_" + name;
  // The move has to come after both ids are built, because it leaves name unspecified.
  line.name = std::move(name);
  line.unitPrice = price;
  line.qty = qty;
  line.unit = std::move(unit);
  return line;
}

// A sale with something in every section: marks above and below, a long
// name that wraps, a member, a delivery, a coupon and a PromptPay QR.
Sale reviewSale() {
  Sale sale;
  sale.receiptNo = "R20260305-0042";
  sale.storeId = "0812223333";
  sale.soldBy = "น้องผึ้ง";
  sale.createdAt = DateTime::utc(2026, 3, 5, 14, 7);
  sale.lines = {printoutItem("น้ำปลาแท้ตราปลาหมึก ขวดใหญ่ 700 มล. (สูตรดั้งเดิม)", 45, 2),
                printoutItem("กุ้งแห้ง", 680, 0.25, "กก."), printoutItem("ไข่ไก่ เบอร์ ๒", 4.5, 30)};
  CartLine delivery = printoutItem("ค่าส่ง 3.5 กม.", 40, 1);
  // Replaces the id generated from the name; the line id keeps its generated form.
  delivery.productId = "_delivery";
  sale.lines.push_back(delivery);
  sale.courierName = "พี่ต้น";
  sale.subtotal = 475;
  sale.discount = 25;
  sale.redeemedCouponCode = "CPN-7K2Q";
  // The VAT inside the total: 450 × 7 / 107 = 29.44.
  sale.vatAmount = 29.44;
  sale.total = 450;
  sale.payments = {PaymentSplit{.method = PaymentMethod::cash, .amount = 500}};
  // 500 in cash against a total of 450.
  sale.change = 50;
  sale.memberId = "m_1";
  sale.memberName = "คุณสมศรี ใจดี";
  sale.memberPhone = "0891112222";
  sale.memberPointsEarned = 45;
  sale.memberPointsBalance = 1245;
  sale.issuedCouponCode = "CPN-9XY3";
  sale.issuedCouponDiscount = 50;
  sale.issuedCouponRedeemMin = 300;
  sale.issuedCouponExpiresAt = DateTime::utc(2026, 4, 5);
  return sale;
}

ShopSettings reviewShop(SlipPaperSize paper) {
  ShopSettings settings;
  settings.storeId = "0812223333";
  settings.shopName = "ร้านป้าแดง ของชำ";
  settings.taxCompanyName = "บริษัท ป้าแดงค้าปลีก จำกัด";
  settings.address = "99/1 หมู่ 4 ถนนสุขุมวิท ตำบลบางปู อำเภอเมือง สมุทรปราการ 10280";
  settings.phone = "02-123-4567";
  settings.taxId = "0105555555555";
  settings.vatEnabled = true;
  settings.promptPayId = "0812223333";
  settings.promptPayName = "ป้าแดง";
  settings.printPromptPayOnSlip = true;
  settings.receiptFooter = "ขอบคุณที่อุดหนุนค่ะ แล้วพบกันใหม่";
  settings.slipPrinter.paperSize = paper;
  // With the drawer and the cut both on, the job ends in a pulse followed by a cut, and the
  // loopback test relies on that ending.
  settings.slipPrinter.openDrawerOnPrint = true;
  settings.slipPrinter.cutAfterPrint = true;
  // The capturing sender ignores this device. The loopback test keeps the host and replaces the
  // port with the one its server was given.
  settings.slipPrinter.device =
      PrinterDeviceConfig{.enabled = true, .linkType = PrinterLinkType::lan, .host = "127.0.0.1", .port = 9100};
  return settings;
}

// Every job a print sends, as bytes.
struct CapturedPrint {
  // The printer keeps a pointer to this scheduler and its sender a reference to the whole struct,
  // so a CapturedPrint must stay in place while a print is running.
  ManualScheduler scheduler;
  std::vector<Bytes> jobs;
  Future<void> done;
};

// Runs one print to its end on virtual time. The settings are captured by value, so each print
// sees the ones passed in, and done can be read once this returns.
void printCaptured(CapturedPrint& capture, const Sale& sale, const ShopSettings& settings,
                   const ReceiptPrintOptions& options = {}) {
  const auto printer = createReceiptPrinter([settings] { return settings; },
                                            ReceiptPrinterDevices{.send =
                                                                      [&capture](const Bytes& bytes, const auto&) {
                                                                        capture.jobs.push_back(bytes);
                                                                        // Answering at once means the sender adds no waiting
                                                                        // of its own.
                                                                        return Future<void>::done();
                                                                      },
                                                                  .scheduler = &capture.scheduler});
  capture.done = printer->printSale(sale, options);
  // Must happen before the function returns, while the local printer still exists, so that work it
  // has put on the scheduler can run.
  capture.scheduler.advance(5s);
}

// Written for review under <build>/screenshots/slips/.
void keep(const QImage& image, const QString& name) {
  // The save result is not checked: these pictures are for people to look at, and no assertion
  // depends on them.
  const QDir dir(QDir(testing::binaryDir()).filePath("screenshots/slips"));
  QDir().mkpath(dir.path());
  image.save(dir.filePath(name + ".png"));
}

Sale voided() {
  Sale sale = reviewSale();
  sale.status = SaleStatus::voided;
  sale.cancelReason = "ลูกค้าขอยกเลิก สั่งผิดรายการ";
  // 53 minutes after the sale itself, so the two times can be told apart on the slip.
  sale.cancelledAt = DateTime::utc(2026, 3, 5, 15, 0);
  return sale;
}

// Starts from the sample sale and overrides what a return needs; fields not set here, such as the
// receipt number and the member, carry over from it.
Sale creditNote() {
  Sale sale = reviewSale();
  auto info = std::make_shared<SaleReturnInfo>();
  info->sourceReceiptNo = "R20260301-0007";
  info->sourceDate = DateTime::utc(2026, 3, 1, 9, 30);
  info->reason = "สินค้าชำรุดระหว่างขนส่ง";
  info->taxDocument = true;
  info->issuerName = "บริษัท ป้าแดงค้าปลีก จำกัด";
  info->issuerAddress = "99/1 หมู่ 4 ถนนสุขุมวิท สมุทรปราการ";
  info->issuerTaxId = "0105555555555";
  info->issuerBranch = "สำนักงานใหญ่";
  // Must equal the id that printoutItem builds for the returned line below.
  info->restockLineIds = {"l_กุ้งแห้ง"};
  // Net amounts in cents: 450 − 29.44 = 420.56 for the original sale, and 170 − 11.12 = 158.88 for
  // this return.
  info->originalNetCents = 42056;
  info->creditNetCents = 15888;
  sale.lines = {printoutItem("กุ้งแห้ง", 680, -0.25, "กก.")};
  // 680 × −0.25 = −170, with −11.12 as the VAT inside it.
  sale.total = -170;
  sale.vatAmount = -11.12;
  sale.buyerName = "บริษัท ลูกค้าดี จำกัด";
  sale.buyerAddress = "(สาขา 00002)\n12 ถนนบางนา-ตราด\nบางนา กรุงเทพฯ 10260";
  sale.buyerTaxId = "0994000000001";
  sale.returnInfo = info;
  return sale;
}

// Covers four documents on two paper widths, then the smallest and largest font scales tried here
// on narrow paper. The slips are not compared with stored pictures; the checks are that one job is
// sent and, for the documents, that the decoded picture has the paper's width and a plausible
// height.
TEST(SlipPrintoutTest, EveryDocumentRendersWithinThePaperAndBandLimits) {
  // Qt needs an application object before it can draw text into an image.
  testing::testApplication();
  struct Document {
    const char* name;
    Sale sale;
    std::vector<std::string> copies;
  };
  Sale taxInvoice = reviewSale();
  taxInvoice.buyerName = "บริษัท ลูกค้าดี จำกัด";
  taxInvoice.buyerTaxId = "0994000000001";
  taxInvoice.buyerAddress = "(สำนักงานใหญ่)\n12 ถนนบางนา-ตราด\nบางนา กรุงเทพฯ 10260";
  // The tax invoice and the credit note each ask for one labelled copy, so every document here is
  // expected to yield exactly one job.
  const Document documents[] = {{"sale", reviewSale(), {}},
                                {"tax_invoice", taxInvoice, {"ต้นฉบับ"}},
                                {"credit_note", creditNote(), {"สำเนา"}},
                                {"void_note", voided(), {}}};
  for (const auto paper : {SlipPaperSize::mm58, SlipPaperSize::mm80}) {
    // The printable width in dots, 576 for 80 mm and 384 for 58 mm.
    const int width = paper == SlipPaperSize::mm80 ? 576 : 384;
    for (const auto& document : documents) {
      CapturedPrint capture;
      printCaptured(capture, document.sale, reviewShop(paper), {.documentCopies = document.copies});
      // The streamed message is evaluated only when the assertion fails, so the exception is not
      // read from a print that succeeded.
      ASSERT_FALSE(capture.done.hasError()) << document.name << ": " << errorText(capture.done.exception());
      // An assertion that stops the test, because the next step indexes the first job.
      ASSERT_EQ(capture.jobs.size(), 1u);
      const QImage printout = testing::printoutOf(capture.jobs[0]);
      ASSERT_FALSE(printout.isNull()) << document.name;
      EXPECT_EQ(printout.width(), width) << document.name;
      // A lower bound that catches a slip which decodes but is nearly empty.
      EXPECT_GT(printout.height(), 400) << document.name;
      keep(printout, QString("%1_%2mm").arg(document.name).arg(paper == SlipPaperSize::mm80 ? 80 : 58));
    }
  }
  // Only the job count is asserted for these; the pictures are kept for looking at the wrapping.
  for (const auto scale : {SlipFontScale::small, SlipFontScale::xlarge}) {
    ShopSettings settings = reviewShop(SlipPaperSize::mm58);
    settings.slipPrinter.fontScale = scale;
    CapturedPrint capture;
    printCaptured(capture, reviewSale(), settings);
    ASSERT_EQ(capture.jobs.size(), 1u);
    keep(testing::printoutOf(capture.jobs[0]), QString("sale_58mm_%1").arg(toName(scale)));
  }
}

// The card is built to bytes and decoded without being sent.
TEST(SlipPrintoutTest, CompactMemberCardPrintsAtThePaperWidth) {
  testing::testApplication();
  ManualScheduler scheduler;
  Member member;
  member.id = "m_1";
  member.storeId = "0812223333";
  member.phone = "089-111-2222";
  member.name = "สมศรี ใจดีมาก";
  for (const auto paper : {SlipPaperSize::mm58, SlipPaperSize::mm80}) {
    const int width = paper == SlipPaperSize::mm80 ? 576 : 384;
    MemberCardSlipPrinter printer([](const auto&, const auto&) { return Future<void>::done(); },
                                  [](const Member&) { return Future<std::string>::value(""); }, scheduler);
    const auto link = [](const Member&) {
      return Future<std::string>::value("https://portal.example/member/#s=0812223333&m=m_1&k=" + std::string(32, 'k'));
    };
    // The result is a future that is completed by work on the scheduler, so it is read only after
    // runUntilIdle.
    const auto bytes = printer.build(member, link, reviewShop(paper));
    scheduler.runUntilIdle();
    // Checked first, so that a build which never completes is reported as such before its error or
    // value is read.
    ASSERT_TRUE(bytes.isDone());
    ASSERT_FALSE(bytes.hasError()) << errorText(bytes.exception());
    const QImage printout = testing::printoutOf(bytes.get());
    EXPECT_EQ(printout.width(), width);
    keep(printout, QString("member_card_%1mm").arg(paper == SlipPaperSize::mm80 ? 80 : 58));
  }
}

// QCoreApplication turns, virtual time moving on with real time, until done.
template <class T>
void settlePrintout(ManualScheduler& scheduler, const Future<T>& future) {
  // Sockets advance with the Qt event loop and the printing timers with the manual scheduler, so
  // each turn has to drive both. Callers still assert isDone afterwards, because returning from
  // here is not taken as proof that the future completed.
  testing::turnUntil(testing::printingTurn([&scheduler](std::chrono::milliseconds d) { scheduler.advance(d); }),
                     [&future] { return future.isDone(); });
}

// The whole sale slip over a loopback connection, decoded, against the
// golden picture. Set TAMBERLO_UPDATE_GOLDEN=1 to write it anew on purpose.
TEST(SlipPrintoutTest, LoopbackPrinterReceivesTheGoldenSaleSlip) {
  testing::testApplication();
  QTcpServer listener;
  // Port 0 lets the system pick a free port, so parallel runs do not collide.
  ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
  QByteArray received;
  QObject::connect(&listener, &QTcpServer::newConnection, [&] {
    QTcpSocket* peer = listener.nextPendingConnection();
    // TCP may deliver the job in several pieces, so every read is appended.
    QObject::connect(peer, &QTcpSocket::readyRead, [&received, peer] { received += peer->readAll(); });
  });
  // Each object here refers to the one before it, so the order of declaration also ensures that
  // they are destroyed in the reverse order.
  ManualScheduler scheduler;
  LanEscPosService lan(scheduler, [] { return std::make_unique<QtPrinterSocket>(); });
  EscPosTransport transport(lan);
  ShopSettings settings = reviewShop(SlipPaperSize::mm58);
  // Has to be set before the printer is created, because the settings are copied into its
  // callback.
  settings.slipPrinter.device.port = listener.serverPort();
  const auto printer = createReceiptPrinter(
      [settings] { return settings; }, ReceiptPrinterDevices{.send = sendThrough(transport), .scheduler = &scheduler});
  const auto printed = printer->printSale(reviewSale(), {});
  settlePrintout(scheduler, printed);
  ASSERT_TRUE(printed.isDone());
  ASSERT_FALSE(printed.hasError()) << errorText(printed.exception());
  // The length is given because the command ends in a zero byte, which would otherwise be taken as
  // the end of the string.
  const QByteArray cut("\x1d\x56\x42\x00", 4);
  // The print completes on the sending side, and the last bytes may still be on their way to the
  // listener, so events are processed until the cut arrives.
  testing::turnUntil([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); },
                     [&] { return received.endsWith(cut); });
  ASSERT_TRUE(received.endsWith(cut)) << received.size() << " bytes arrived";
  const Bytes bytes(received.begin(), received.end());
  const Bytes pulseAndCut{27, 112, 0, 25, 25, 29, 86, 66, 0};
  // Compares backwards from the last byte, so the length of the slip before the nine closing bytes
  // does not matter.
  EXPECT_TRUE(std::equal(pulseAndCut.rbegin(), pulseAndCut.rend(), bytes.rbegin())) << "the pulse just before the cut";
  const QImage printout = testing::printoutOf(bytes);
  ASSERT_FALSE(printout.isNull());

  const QString golden = QDir(testing::sourceDir()).filePath("tests/services/print/golden_sale_slip_58mm.png");
  // It is enough that the variable is set; even an empty value rewrites the picture. The test is
  // then reported as skipped, since nothing was compared.
  if (qEnvironmentVariableIsSet("TAMBERLO_UPDATE_GOLDEN")) {
    ASSERT_TRUE(printout.save(golden));
    GTEST_SKIP() << "golden picture written: " << golden.toStdString();
  }
  const QImage expected(golden);
  ASSERT_FALSE(expected.isNull()) << "no golden picture at " << golden.toStdString();
  // Stops the test on a size mismatch, because the loop below reads both pictures at the same
  // coordinates.
  ASSERT_EQ(printout.size(), expected.size());
  int differing = 0;
  for (int y = 0; y < printout.height(); ++y) {
    // For a picture in black, white or grey the red channel alone tells two dots apart, and
    // pixel() makes the images comparable even if their storage formats differ.
    for (int x = 0; x < printout.width(); ++x) differing += qRed(printout.pixel(x, y)) != qRed(expected.pixel(x, y));
  }
  EXPECT_EQ(differing, 0) << "dots differing from the golden picture";
}

TEST(SlipPrintoutTest, APayloadNoQrHoldsEndsThePrintBeforeSending) {
  testing::testApplication();
  Sale sale = reviewSale();
  // A QR code holds at most 2953 bytes, so 3000 cannot be encoded at any size.
  sale.merchantReceiptQrs = {std::string(3000, 'x')};
  CapturedPrint capture;
  printCaptured(capture, sale, reviewShop(SlipPaperSize::mm58));
  EXPECT_TRUE(capture.done.hasError());
  // The failure must come while the slip is being built, so that no partial slip reaches the
  // printer.
  EXPECT_TRUE(capture.jobs.empty());
}

}  // namespace
}  // namespace tamberlo
