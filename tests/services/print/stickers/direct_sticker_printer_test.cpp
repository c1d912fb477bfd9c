/*
 * Follows DirectStickerPrinter from a PDF to the bytes on the link. Some tests print over a local
 * socket to a LabelListener and decode what arrives; others use WireRig, which supplies drawn
 * pages, records each write and lets the test decide when it finishes. A test starts printPdf,
 * turns the scheduler until the run is done, then compares the returned count with the job's
 * phase, sent count and error. The order of labels, the refusals before sending, stopping, and the
 * state left after a failure are all checked this way.
 */
#include "services/print/stickers/direct_sticker_printer.hpp"

#include <gtest/gtest.h>

#include "tests/services/print/future_failure.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "services/print/escpos/esc_pos_transport.hpp"
#include "services/print/escpos/lan_esc_pos_service.hpp"
#include "services/print/escpos/qt_printer_socket.hpp"
#include "services/print/stickers/qt_pdf_page_source.hpp"
#include "services/print/stickers/sticker_command_encoder.hpp"
#include "tests/services/print/fake_pdf_pages.hpp"
#include "tests/services/print/label_listener.hpp"
#include "tests/services/print/label_pdf.hpp"
#include "tests/services/print/sticker_stream_decoder.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

using testing::LabelListener;
using testing::LanRig;
using testing::settle;

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// A configuration that passes every check, so that a test can break one setting at a time. The
// tests expect the 50 × 30 mm label as 400 × 240 dots.
StickerPrinterConfig lanLabelPrinter(int port, StickerPrinterLanguage language = StickerPrinterLanguage::tspl) {
  StickerPrinterConfig config;
  config.labelSize = StickerLabelSize::mm50x30;
  config.language = language;
  config.device.enabled = true;
  config.device.linkType = PrinterLinkType::lan;
  config.device.host = "127.0.0.1";
  config.device.port = port;
  return config;
}

// Numbers the labels from 1 and gives each the total. The number of labels in the job is what a
// run has to reach to count as complete.
std::shared_ptr<StickerPrintJob> jobOf(int labels) {
  std::vector<StickerPrintLabel> all;
  for (int i = 1; i <= labels; ++i) all.push_back({"สบู่", i, labels});
  return std::make_shared<StickerPrintJob>(StickerPrintCountKind::transferred, all, "50×30 มม.");
}

// A link the test answers label by label.
struct WireRig {
  // Members are built in the order they are declared, and the printer is given the loop, the
  // Bluetooth printer and the pages, so it has to stay last. Its writer captures `this`, so a rig
  // must not be copied or moved.
  explicit WireRig(std::vector<QImage> pages) : pages(std::make_shared<testing::DrawnPages>(std::move(pages))) {}
  ManualScheduler loop;
  MethodChannels channels;
  BluetoothStickerPrinter bluetooth{channels, false};
  std::shared_ptr<testing::DrawnPages> pages;
  bool answerAtOnce = true;
  std::vector<Bytes> written;
  std::vector<PrinterDeviceConfig> devices;
  std::vector<Promise<void>> wires;
  DirectStickerPrinter printer{loop, bluetooth, pages, [this](const PrinterDeviceConfig& device, const Bytes& bytes) {
                                 written.push_back(bytes);
                                 devices.push_back(device);
                                 // With answerAtOnce a write succeeds immediately. Otherwise it
                                 // waits for the test to complete the matching entry in `wires`,
                                 // which holds a label on the wire for as long as needed.
                                 if (answerAtOnce) return Future<void>::done();
                                 wires.emplace_back();
                                 return wires.back().future();
                               }};
  bool runUntil(const std::function<bool()>& done) { return loop.runUntil(done, 30s); }
};

std::vector<QImage> labelPages(int count) { return std::vector<QImage>(count, testing::DrawnPages::page(400, 240)); }

TEST(DirectStickerPrinterTest, ThreeLabelsReachTheListenerAsThreeStreams) {
  testing::testApplication();
  LanRig rig;
  LabelListener listener;
  const Bytes pdf = testing::labelPdf(3);
  // The same PDF rendered apart from the run, as the pictures the streams must decode to.
  const auto expected = testing::renderedLabelPages(rig.loop, pdf, 203);
  ASSERT_EQ(expected.size(), 3u);
  auto job = jobOf(3);
  std::vector<StickerPrintPhase> phases;
  const Subscription watch = job->listen([&] { phases.push_back(job->phase()); });

  const auto run = rig.printer.printPdf(lanLabelPrinter(listener.port()), pdf, job);
  // Busy already holds when printPdf returns, before the scheduler has turned once.
  EXPECT_TRUE(rig.printer.busy());
  // Waits for the three connections to close as well, because the run may finish before the
  // listener has read its last bytes.
  ASSERT_TRUE(settle(rig.loop, [&] { return run.isDone() && listener.closed == 3; }));
  ASSERT_FALSE(run.hasError()) << testing::futureFailure(run);
  EXPECT_EQ(run.get(), 3);
  EXPECT_FALSE(rig.printer.busy());
  EXPECT_EQ(job->phase(), StickerPrintPhase::completed);
  EXPECT_EQ(job->sent(), 3);
  EXPECT_EQ(phases.front(), StickerPrintPhase::connecting);
  ASSERT_EQ(listener.streams.size(), 3u);
  // Each label travels on its own connection, and the streams must come in page order.
  for (size_t i = 0; i < 3; ++i) {
    const Bytes stream(listener.streams[i].begin(), listener.streams[i].end());
    const auto decoded = testing::decodeTspl(stream, 400);
    ASSERT_TRUE(decoded) << "stream " << i;
    EXPECT_EQ(decoded->bytes(), expected[i].fitCanvas(400, 240).bytes()) << "stream " << i;
  }
}

TEST(DirectStickerPrinterTest, ChecksRefuseBeforeAnyConnection) {
  testing::testApplication();
  LanRig rig;
  LabelListener listener;
  const Bytes pdf = testing::labelPdf(1);
  // `change` spoils one setting of a valid configuration; the empty document is a flag because it
  // is an argument of printPdf and not a setting.
  struct Case {
    const char* what;
    std::function<void(StickerPrinterConfig&)> change;
    bool emptyPdf;
    std::string message;
  };
  const Case cases[] = {
      {"system language", [](auto& c) { c.language = StickerPrinterLanguage::system; }, false, "เลือกคำสั่งพิมพ์ตรงก่อน"},
      {"disabled device", [](auto& c) { c.device.enabled = false; }, false, "เปิดใช้งานเครื่องพิมพ์สติกเกอร์ก่อน"},
      {"Bluetooth", [](auto& c) { c.device.linkType = PrinterLinkType::bluetooth; }, false,
       "บลูทูธพิมพ์ตรงผ่านแอป APK บน Android เท่านั้น"},
      {"USB", [](auto& c) { c.device.linkType = PrinterLinkType::usb; }, false,
       "พิมพ์ USB ตรงผ่านแอป APK บน Android เท่านั้น"},
      {"port 0", [](auto& c) { c.device.port = 0; }, false, "ระบุ IP และพอร์ตเครื่องพิมพ์ให้ถูกต้อง"},
      {"port 65536", [](auto& c) { c.device.port = 65536; }, false, "ระบุ IP และพอร์ตเครื่องพิมพ์ให้ถูกต้อง"},
      {"blank host", [](auto& c) { c.device.host = "  "; }, false, "ระบุ IP และพอร์ตเครื่องพิมพ์ให้ถูกต้อง"},
      {"empty PDF", [](auto&) {}, true, "ไม่มีข้อมูลป้ายสำหรับพิมพ์"},
  };
  for (const auto& c : cases) {
    auto config = lanLabelPrinter(listener.port());
    c.change(config);
    auto job = jobOf(1);
    const auto run = rig.printer.printPdf(config, c.emptyPdf ? Bytes{} : pdf, job);
    // No scheduler turn has happened yet, so the refusal comes from printPdf itself and not from a
    // later step.
    ASSERT_TRUE(run.isDone()) << c.what << ": refused at once";
    EXPECT_EQ(testing::futureFailure(run), c.message) << c.what;
    // Refusals are plain StateErrors. A DirectStickerPrintException, which carries a sent count,
    // is for runs that fail after starting.
    EXPECT_THROW(run.get(), StateError) << c.what;
    EXPECT_EQ(job->phase(), StickerPrintPhase::failed) << c.what;
    EXPECT_EQ(job->error(), c.message) << c.what;
    EXPECT_FALSE(rig.printer.busy()) << c.what;
  }
  // Gives a stray connection time to reach the listener: 50 turns of 5 ms. Without them the zero
  // below would prove little.
  for (int turn = 0; turn < 50; ++turn) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    rig.loop.advance(5ms);
  }
  EXPECT_EQ(listener.connections, 0);
}

// The upper limit from the allowed side: 65535 passes while 65536 is refused in the table above.
// The rig's writer opens no socket, so nothing has to listen on that port.
TEST(DirectStickerPrinterTest, Port65535PassesTheChecks) {
  WireRig rig(labelPages(1));
  auto config = lanLabelPrinter(65535);
  // One byte is enough to pass the check for an empty document, as the pages come from the rig and
  // not from these bytes.
  const auto run = rig.printer.printPdf(config, {1}, jobOf(1));
  ASSERT_TRUE(rig.runUntil([&] { return run.isDone(); }));
  EXPECT_EQ(run.get(), 1);
  ASSERT_EQ(rig.devices.size(), 1u);
  EXPECT_EQ(rig.devices[0].port, 65535);
}

TEST(DirectStickerPrinterTest, ListenerDroppingTheSecondLabelFailsTheRunAfterOne) {
  testing::testApplication();
  LanRig rig;
  LabelListener listener;
  // The first connection is served and the second is dropped, so the run breaks after one good
  // label.
  listener.dropConnection = 2;
  auto job = jobOf(3);
  const auto run = rig.printer.printPdf(lanLabelPrinter(listener.port()), testing::labelPdf(3), job);
  ASSERT_TRUE(settle(rig.loop, [&] { return run.isDone(); }));
  ASSERT_TRUE(run.hasError());
  try {
    run.get();
  } catch (const DirectStickerPrintException& e) {
    EXPECT_EQ(e.sent(), 1);
    const std::string text = e.what();
    // rfind with position 0 tests that the text starts this way. The socket's own message in the
    // middle is left out of the compare; the closing advice is looked for separately.
    EXPECT_EQ(text.rfind("ส่งป้ายสำเร็จ 1 ป้าย · เกิดข้อผิดพลาด: Bad state: ", 0), 0u) << text;
    EXPECT_NE(text.find("\nตรวจป้ายที่ออกแล้วก่อนสั่งพิมพ์ซ้ำ"), std::string::npos) << text;
  }
  EXPECT_EQ(job->phase(), StickerPrintPhase::failed);
  EXPECT_EQ(job->sent(), 1);
  EXPECT_FALSE(rig.printer.busy());
  // The failed label made the second connection, so a third would mean the run went on after the
  // error.
  EXPECT_EQ(listener.connections, 2) << "nothing sent after the failure";
}

TEST(DirectStickerPrinterTest, StopWhileTheThirdOfFiveIsOnTheWireEndsStoppedWithThree) {
  WireRig rig(labelPages(5));
  rig.answerAtOnce = false;
  auto job = jobOf(5);
  const auto run = rig.printer.printPdf(lanLabelPrinter(9100), {1}, job);
  // Each label is sent only after the one before it is confirmed, so the promises are completed
  // one by one until the third is waiting.
  for (int label = 0; label < 2; ++label) {
    ASSERT_TRUE(rig.runUntil([&] { return rig.wires.size() == static_cast<size_t>(label + 1); }));
    rig.wires[label].setValue();
  }
  ASSERT_TRUE(rig.runUntil([&] { return rig.wires.size() == 3; }));
  EXPECT_TRUE(job->sending());
  // The phase changes to stopping at once, although the run cannot end before the third label is
  // answered.
  job->requestStop();
  EXPECT_EQ(job->phase(), StickerPrintPhase::stopping);
  // Ten seconds of scheduler time pass without an answer, and the run must still be waiting.
  rig.loop.advance(10s);
  EXPECT_FALSE(run.isDone()) << "the label on the wire is finished first";
  rig.wires[2].setValue();
  ASSERT_TRUE(rig.runUntil([&] { return run.isDone(); }));
  // A stop is no failure: the future gives the count including the label that was on the wire, and
  // no fourth label is written.
  EXPECT_EQ(run.get(), 3);
  EXPECT_EQ(job->phase(), StickerPrintPhase::stopped);
  EXPECT_EQ(job->sent(), 3);
  EXPECT_EQ(rig.written.size(), 3u);
  EXPECT_FALSE(rig.printer.busy());
}

TEST(DirectStickerPrinterTest, TwoPagesForThreeLabelsFailWithTheCount) {
  // Both pages are sent before the shortage is noticed, so the failure reports two labels as
  // printed.
  WireRig rig(labelPages(2));
  auto job = jobOf(3);
  const auto run = rig.printer.printPdf(lanLabelPrinter(9100), {1}, job);
  ASSERT_TRUE(rig.runUntil([&] { return run.isDone(); }));
  EXPECT_EQ(testing::futureFailure(run),
            "ส่งป้ายสำเร็จ 2 ป้าย · เกิดข้อผิดพลาด: Bad state: จำนวนป้ายที่ส่งไม่ครบงานที่เลือก (2/3)\n"
            "ตรวจป้ายที่ออกแล้วก่อนสั่งพิมพ์ซ้ำ");
  EXPECT_EQ(job->phase(), StickerPrintPhase::failed);
  // The job keeps the bare reason, while the run's exception wraps it with the sent count and the
  // advice to check the labels.
  EXPECT_EQ(job->error(), "จำนวนป้ายที่ส่งไม่ครบงานที่เลือก (2/3)");
  EXPECT_EQ(rig.written.size(), 2u);
}

TEST(DirectStickerPrinterTest, SecondRunDuringARunFailsWithoutTouchingItsJob) {
  WireRig rig(labelPages(1));
  rig.answerAtOnce = false;
  // The first run stays open because its write is not answered until the end of the test.
  const auto first = rig.printer.printPdf(lanLabelPrinter(9100), {1}, jobOf(1));
  auto second = jobOf(1);
  int heard = 0;
  const Subscription watch = second->listen([&] { ++heard; });
  const auto refused = rig.printer.printPdf(lanLabelPrinter(9100), {1}, second);
  ASSERT_TRUE(refused.isDone());
  EXPECT_EQ(testing::futureFailure(refused), "กำลังส่งป้ายงานก่อนหน้า กรุณารอ");
  // A listener that hears nothing and a phase still at preparing show that the refused run left
  // the second job alone.
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(second->phase(), StickerPrintPhase::preparing);
  // The refusal must not disturb the run in progress, which still goes through to its normal end.
  ASSERT_TRUE(rig.runUntil([&] { return rig.wires.size() == 1; }));
  rig.wires[0].setValue();
  ASSERT_TRUE(rig.runUntil([&] { return first.isDone(); }));
  EXPECT_EQ(first.get(), 1);
}

TEST(DirectStickerPrinterTest, PageSizeWithinTheToleranceIsFitted) {
  struct Case {
    const char* what;
    QImage page;
    std::string failure;
  };
  const std::string sizeFailure = "ขนาดภาพไม่ตรงกับขนาดป้ายที่ตั้งไว้";
  // At 203 dpi a side may be off by up to 4 dots. 403 × 237 is off by 3 both ways and is fitted;
  // 405, 245 and 395 are off by 5 and are refused. Ink in column 401 lies outside columns 0 to
  // 399, so fitting would cut it away, and the run fails instead.
  const Case cases[] = {
      {"403 × 237 fits 400 × 240", testing::DrawnPages::page(403, 237), ""},
      {"ink in the three extra columns", testing::DrawnPages::page(403, 237, 401),
       "ข้อมูลป้ายเกินขนาดที่ตั้งไว้ — ไม่พิมพ์ภาพที่ถูกตัด"},
      {"405 wide", testing::DrawnPages::page(405, 240), sizeFailure},
      {"245 high", testing::DrawnPages::page(400, 245), sizeFailure},
      {"395 wide", testing::DrawnPages::page(395, 240), sizeFailure},
  };
  // The tolerance grows with the resolution, but not in proportion: from 300 to 600 dpi it goes
  // from 6 to 10, not to 12.
  EXPECT_EQ(DirectStickerPrinter::sizeTolerance(203), 4);
  EXPECT_EQ(DirectStickerPrinter::sizeTolerance(300), 6);
  EXPECT_EQ(DirectStickerPrinter::sizeTolerance(600), 10);
  for (const auto& c : cases) {
    WireRig rig({c.page});
    const auto run = rig.printer.printPdf(lanLabelPrinter(9100), {1}, jobOf(1));
    ASSERT_TRUE(rig.runUntil([&] { return run.isDone(); })) << c.what;
    if (c.failure.empty()) {
      EXPECT_EQ(run.get(), 1) << c.what;
      const auto decoded = testing::decodeTspl(rig.written.at(0), 400);
      ASSERT_TRUE(decoded) << c.what;
      EXPECT_EQ(decoded->height(), 240) << c.what;
      // The black square must still sit in the top left corner, so the fit trims or pads the other
      // edges and does not centre the page.
      EXPECT_TRUE(decoded->ink(0, 0) && decoded->ink(9, 9) && !decoded->ink(10, 0)) << c.what;
      continue;
    }
    try {
      run.get();
      // Reached only if get() did not throw.
      ADD_FAILURE() << c.what;
    } catch (const DirectStickerPrintException& e) {
      EXPECT_EQ(e.sent(), 0) << c.what;
      // cause() holds the original error, so the reason can be compared without the count and
      // advice around it.
      EXPECT_EQ(errorText(e.cause()), c.failure) << c.what;
    }
    // The size is checked before the label is written, so a refused page leaves nothing on the
    // wire.
    EXPECT_TRUE(rig.written.empty()) << c.what;
  }
}

TEST(DirectStickerPrinterTest, RunsWithoutAJobAndRefusesAnEmptyDocument) {
  WireRig rig(labelPages(2));
  // Without a job there is no expected number of labels, so every page of the document is sent.
  const auto run = rig.printer.printPdf(lanLabelPrinter(9100), {1});
  ASSERT_TRUE(rig.runUntil([&] { return run.isDone(); }));
  EXPECT_EQ(run.get(), 2);

  // A document that opens but has no pages is a failure of the run, not a success with 0 labels.
  WireRig none({});
  auto job = jobOf(1);
  const auto empty = none.printer.printPdf(lanLabelPrinter(9100), {1}, job);
  ASSERT_TRUE(none.runUntil([&] { return empty.isDone(); }));
  EXPECT_NE(testing::futureFailure(empty).find("Bad state: ไม่พบหน้าป้ายใน PDF"), std::string::npos);
  EXPECT_EQ(job->phase(), StickerPrintPhase::failed);
}

TEST(DirectStickerPrinterTest, StopBeforeTheStartSendsNothing) {
  WireRig rig(labelPages(1));
  auto job = jobOf(1);
  // Stopped before printPdf is called: the run ends at once with 0 labels, and the phase is
  // stopped rather than failed.
  job->requestStop();
  const auto run = rig.printer.printPdf(lanLabelPrinter(9100), {1}, job);
  ASSERT_TRUE(run.isDone());
  EXPECT_EQ(run.get(), 0);
  EXPECT_EQ(job->phase(), StickerPrintPhase::stopped);
  EXPECT_FALSE(rig.printer.busy());
}

TEST(DirectStickerPrinterTest, BluetoothLinkSendsThroughTheBluetoothPrinterOnAndroid) {
  ManualScheduler loop;
  MethodChannels channels;
  std::vector<MethodCall> calls;
  channels.setHostHandler(BluetoothStickerPrinter::kChannel, [&](const MethodCall& call) {
    calls.push_back(call);
    // Answers with the number of bytes received, which is the answer BluetoothStickerPrinter needs
    // to confirm a label.
    return Future<nlohmann::ordered_json>::value(call.arguments["bytes"].get_binary().size());
  });
  BluetoothStickerPrinter bluetooth(channels, true);
  DirectStickerPrinter printer(loop, bluetooth, std::make_shared<testing::DrawnPages>(labelPages(1)),
                               [](const PrinterDeviceConfig&, const Bytes&) {
                                 // The writer passed to DirectStickerPrinter serves the LAN link
                                 // only, so a Bluetooth label arriving here was sent the wrong
                                 // way.
                                 ADD_FAILURE() << "not the LAN writer";
                                 return Future<void>::done();
                               });
  EXPECT_TRUE(printer.supported(PrinterLinkType::bluetooth));
  EXPECT_FALSE(printer.supported(PrinterLinkType::usb));
  // Port 0 is refused on a LAN link, but the check does not apply once the link is Bluetooth.
  auto config = lanLabelPrinter(0);
  config.device.linkType = PrinterLinkType::bluetooth;
  config.bluetoothDriver = StickerBluetoothDriver::serial;
  config.device.macAddress = "aa:bb:cc:dd:ee:ff";
  const auto run = printer.printPdf(config, {1}, jobOf(1));
  ASSERT_TRUE(loop.runUntil([&] { return run.isDone(); }, 30s));
  EXPECT_EQ(run.get(), 1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].method, "writeBytes");
  EXPECT_TRUE(testing::decodeTspl(calls[0].arguments["bytes"].get_binary(), 400));
}

}  // namespace
}  // namespace tamberlo
