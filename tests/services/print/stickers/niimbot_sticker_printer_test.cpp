/*
 * Drives the NIIMBOT printer service against a fake plugin on a manually advanced loop, so
 * pairing, printing and the 90 second timeout run without hardware. NiimbotRig owns the loop, the
 * plugin peer and a connected flag that the peer's answers read and write. A test starts an
 * operation, turns the loop until its future is done, then compares the result, the job phase and
 * the plugin calls the peer recorded. Where a result is read straight after the call, the test
 * also requires that the operation settles without a turn of the loop.
 */
#include "services/print/stickers/niimbot_sticker_printer.hpp"

#include <gtest/gtest.h>

#include "tests/services/print/future_failure.hpp"

#include <QByteArray>
#include <QImage>

#include "core/shell_errors.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "tests/services/print/fake_pdf_pages.hpp"
#include "tests/support/niimbot_plugin_peer.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

// The address has spaces around it and lower-case letters, so tests that expect AA:BB:CC:00:11:22
// also prove that the printer trims and upper-cases it before use.
PrinterDeviceConfig niimbotDevice(const std::string& name = "B21") {
  PrinterDeviceConfig device;
  device.enabled = true;
  device.linkType = PrinterLinkType::bluetooth;
  device.deviceName = name;
  device.macAddress = " aa:bb:cc:00:11:22 ";
  return device;
}

// Labels count from 1 and carry the total, so niimbotJob(2) holds 1 of 2 and 2 of 2. Tests that
// print give the rig the same number of pages.
std::shared_ptr<StickerPrintJob> niimbotJob(int labels) {
  std::vector<StickerPrintLabel> all;
  for (int i = 1; i <= labels; ++i) all.push_back({"กาแฟ", i, labels});
  return std::make_shared<StickerPrintJob>(StickerPrintCountKind::niimbot, all, "50×30 มม.");
}

// A printer that connects when asked and confirms every label.
struct NiimbotRig {
  // Pages are 400 × 240 dots, which is 50 × 30 mm at 203 dpi: 50 × 203 / 25.4 is about 399.6. The
  // answers below capture this, so a rig must stay where it was built and not be copied or moved.
  explicit NiimbotRig(int pages = 2, bool android = true)
      : printer(loop, peer.plugin(),
                std::make_shared<testing::DrawnPages>(std::vector<QImage>(pages, testing::DrawnPages::page(400, 240))),
                android) {
    // The flag is read when the call arrives, so a test can change the link state between two
    // operations and the next question sees it.
    peer.answers["isConnected"] = [this](const MethodCall&) { return Future<Json>::value(connected); };
    peer.answers["onStartConnect"] = [this](const MethodCall&) {
      connected = true;
      return Future<Json>::value("connection_success");
    };
    peer.answers["onDisconnect"] = [this](const MethodCall&) {
      connected = false;
      return Future<Json>::value(true);
    };
    peer.answer("onStartPrint", true);
  }
  // Callers assert the returned bool, so an operation that hangs fails there, before its result is
  // read.
  bool runUntil(const std::function<bool()>& done) { return loop.runUntil(done, 30s); }

  // Declaration order matters: the peer is built on the loop, and the printer takes both in its
  // constructor. Destruction runs the other way, so the printer goes while the loop and peer still
  // exist.
  ManualScheduler loop;
  testing::NiimbotPluginPeer peer{loop};
  // Link state as the plugin sees it. Setting it by hand plays a link made outside the printer
  // object, or one that dropped unnoticed.
  bool connected = false;
  NiimbotStickerPrinter printer;
};

// Turns the refusal into text so a test can compare it with "ok". Only StateError is caught;
// another exception type would escape and fail the test.
std::string sizeRefusal(double w, double h, const std::string& name) {
  try {
    NiimbotStickerPrinter::validateSize(w, h, name);
  } catch (const StateError& e) {
    return e.what();
  }
  return "ok";
}

TEST(NiimbotStickerPrinterTest, ModelsAndSizes) {
  // A null model means the name is refused. Letter case, a NIIMBOT prefix and a tail after '-' or
  // '_' are tolerated, but a letter or a word straight after the model is not: b21_abc is a B21,
  // while B21SX and B21 Pro match nothing.
  const std::pair<const char*, const char*> names[] = {
      {"NIIMBOT B21S-1234", "B21S"},
      {"b21_abc", "B21"},
      {"B1", "B1"},
      {"niimbot  _-b3s", "B3S"},
      {" B21 ", "B21"},
      {"B21SX", nullptr},
      {"B18", nullptr},
      {"B21 Pro", nullptr},
      {"B21S Pro", nullptr},
      {"B3S max", nullptr},
      {"", nullptr},
      {"D11", nullptr},
  };
  for (const auto& [name, model] : names) {
    const auto profile = NiimbotModelProfile::forName(name);
    // Both sides fall back to "none", because building a std::string from a null pointer is
    // undefined.
    EXPECT_EQ(profile ? profile->model : std::string("none"), std::string(model ? model : "none"))
        << "'" << name << "'";
  }
  EXPECT_EQ(sizeRefusal(50, 30, ""), "ok") << "a blank name checks as B21S";
  EXPECT_EQ(sizeRefusal(60, 40, "B21"), "B21 ใช้ขนาดป้ายในแอปกว้าง 20–50 มม. กรุณาตั้งขนาดให้ตรงกับม้วน");
  // 72 mm is the inclusive upper limit for B3S, and the NIIMBOT prefix does not disturb the
  // lookup.
  EXPECT_EQ(sizeRefusal(72, 30, "NIIMBOT B3S"), "ok");
  EXPECT_EQ(sizeRefusal(19.9, 30, "B1"), "B1 ใช้ขนาดป้ายในแอปกว้าง 20–50 มม. กรุณาตั้งขนาดให้ตรงกับม้วน");
  // A bad height gets the same message as a bad width, although the text speaks only of width.
  EXPECT_EQ(sizeRefusal(40, 0, "B3S"), "B3S ใช้ขนาดป้ายในแอปกว้าง 20–72 มม. กรุณาตั้งขนาดให้ตรงกับม้วน");
  // 40 × 30 fits the supported models, so this refusal comes from the name alone.
  EXPECT_EQ(sizeRefusal(40, 30, "B21S Pro"), "รุ่น NIIMBOT นี้ยังไม่รองรับ · เลือก B1, B21, B21S, B3S");
  EXPECT_EQ(NiimbotModelProfile::forName("B3S")->description(),
            "NIIMBOT B3S · ป้ายในแอป 20–72 มม. · หัวพิมพ์ 72 มม. · 203 DPI");
}

TEST(NiimbotStickerPrinterTest, PrintsEachPageAsAnImageWithinTheHead) {
  // The 50 mm label goes out 48 mm wide on a B21 and at its full 50 mm on a B3S, whose head is 72
  // mm.
  for (const auto& [model, printWidth] : {std::pair{"B21", 48.0}, std::pair{"B3S", 50.0}}) {
    NiimbotRig rig(2);
    auto job = niimbotJob(2);
    const auto run = rig.printer.printPdf(niimbotDevice(model), {1}, 50, 30, job);
    ASSERT_TRUE(rig.runUntil([&] { return run.isDone(); })) << model;
    ASSERT_EQ(testing::futureFailure(run), "no failure") << model;
    EXPECT_EQ(run.get(), 2);
    EXPECT_EQ(job->phase(), StickerPrintPhase::completed);
    EXPECT_EQ(rig.printer.connectedAddress(), "AA:BB:CC:00:11:22");
    EXPECT_EQ(rig.printer.inFlight(), 0);
    EXPECT_FALSE(rig.printer.busy());
    std::vector<MethodCall> prints;
    // The peer also records the connection calls, so the print calls are picked out before they
    // are counted.
    for (const auto& call : rig.peer.calls) {
      if (call.method == "onStartPrint") prints.push_back(call);
    }
    ASSERT_EQ(prints.size(), 2u) << model;
    const Json& args = prints[0].arguments;
    // The JSON is compared as text, so key order and number form count: 48.0 has to be sent as a
    // double, since an integer would dump as 48.
    const std::string w = printWidth == 48 ? "48.0" : "50.0";
    EXPECT_EQ(args["layout"].dump(), R"({"width":)" + w +
                                         R"(,"height":30.0,"orientation":"portrait","horizontalAlignment":"center",)"
                                         R"("verticalAlignment":"center","padding":0.0})");
    ASSERT_EQ(args["items"].size(), 1u);
    // Each item is itself a string of JSON inside the arguments, hence the second parse.
    const std::string item = args["items"][0].get<std::string>();
    const Json element = Json::parse(item);
    EXPECT_EQ(element["frame"].dump(), R"({"x":0.0,"y":0.0,"width":)" + w + R"(,"height":30.0})");
    const std::string png = element["imageData"].get<std::string>();
    EXPECT_EQ(item, R"({"type":"image","frame":)" + element["frame"].dump() + R"(,"imageData":")" + png +
                        R"(","rotation":0,"processingType":1,"threshold":127.0})");
    // The picture keeps all 400 dots even where the frame is 48 mm, about 384 dots, so the page is
    // not cropped to the head.
    const QImage picture = QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(png)), "PNG");
    EXPECT_EQ(picture.size(), QSize(400, 240)) << "the whole page at 203 dpi";
  }
}

TEST(NiimbotStickerPrinterTest, APrintAnsweredAfter90SecondsFailsAndKeepsThePrinterBusy) {
  NiimbotRig rig(1);
  Promise<Json> late;
  rig.peer.answers["onStartPrint"] = [&late](const MethodCall&) { return late.future(); };
  auto job = niimbotJob(1);
  const auto run = rig.printer.printPdf(niimbotDevice(), {1}, 50, 30, job);
  // Waiting for both conditions puts the print call in the plugin's hands before the clock is
  // moved.
  ASSERT_TRUE(rig.runUntil([&] { return rig.printer.inFlight() == 1 && job->sending(); }));
  // 89 seconds leave the run open and one more ends it, which pins the limit at 90.
  rig.loop.advance(89s);
  EXPECT_FALSE(run.isDone());
  rig.loop.advance(1s);
  ASSERT_TRUE(run.isDone());
  EXPECT_EQ(testing::futureFailure(run),
            "พิมพ์สำเร็จแล้ว 0 ป้าย · เครื่องพิมพ์ไม่ตอบกลับ กรุณารอหรือลองเปิดแอปใหม่ และตรวจป้ายที่ออกมาก่อนพิมพ์ซ้ำ");
  EXPECT_EQ(job->phase(), StickerPrintPhase::failed);
  // busy() covers the run and inFlight() the plugin call. The run is over here, so the refusals
  // below rest on the call that is still open.
  EXPECT_FALSE(rig.printer.busy());
  EXPECT_EQ(rig.printer.inFlight(), 1) << "the plugin is still printing";

  const size_t callsBefore = rig.peer.calls.size();
  const std::string busy = "กำลังใช้งานเครื่องพิมพ์ กรุณารอสักครู่";
  // check() reports the refusal as an offline result, while scan(), printPdf() and disconnect()
  // fail their futures.
  EXPECT_EQ(rig.printer.check(niimbotDevice()).get(), (PrinterProbeResult{PrinterLinkStatus::offline, busy}));
  EXPECT_EQ(testing::futureFailure(rig.printer.scan()), busy);
  auto second = niimbotJob(1);
  EXPECT_EQ(testing::futureFailure(rig.printer.printPdf(niimbotDevice(), {1}, 50, 30, second)), busy);
  EXPECT_EQ(second->phase(), StickerPrintPhase::failed);
  EXPECT_EQ(testing::futureFailure(rig.printer.disconnect()), "กำลังใช้งาน NIIMBOT กรุณารอ");
  EXPECT_EQ(rig.printer.connectionStatus(niimbotDevice()).get(),
            (PrinterProbeResult{PrinterLinkStatus::checking, "กำลังใช้งานเครื่องพิมพ์"}));
  EXPECT_EQ(rig.peer.calls.size(), callsBefore) << "nothing new reached the plugin";

  // The late answer clears the in-flight call and the printer is usable again. The job has already
  // failed, so its count stays at 0.
  late.setValue(true);
  EXPECT_EQ(rig.printer.inFlight(), 0);
  EXPECT_EQ(job->sent(), 0) << "a late confirmation does not count";
  const auto status = rig.printer.connectionStatus(niimbotDevice());
  ASSERT_TRUE(rig.runUntil([&] { return status.isDone(); }));
  EXPECT_EQ(status.get(), (PrinterProbeResult{PrinterLinkStatus::online, "เชื่อมต่อ B21 แล้ว"}));
}

TEST(NiimbotStickerPrinterTest, OffAndroidEveryOperationRefuses) {
  NiimbotRig rig(1, false);
  auto job = niimbotJob(1);
  const std::string androidOnly = "NIIMBOT เชื่อมผ่านแอป APK บน Android เท่านั้น";
  EXPECT_EQ(testing::futureFailure(rig.printer.printPdf(niimbotDevice(), {1}, 50, 30, job)), androidOnly);
  EXPECT_EQ(job->phase(), StickerPrintPhase::failed);
  EXPECT_EQ(testing::futureFailure(rig.printer.scan()), androidOnly);
  EXPECT_EQ(rig.printer.check(niimbotDevice()).get(), (PrinterProbeResult{PrinterLinkStatus::offline, androidOnly}));
  EXPECT_EQ(rig.printer.connectionStatus(niimbotDevice()).get(),
            (PrinterProbeResult{PrinterLinkStatus::offline, "ยังไม่ได้เปิดใช้งานเครื่อง NIIMBOT ที่รองรับบน Android"}));
  // With nothing to disconnect off Android, this succeeds quietly where the other operations
  // refuse.
  EXPECT_EQ(testing::futureFailure(rig.printer.disconnect()), "no failure");
  EXPECT_TRUE(rig.peer.calls.empty());
}

TEST(NiimbotStickerPrinterTest, ConnectChecksAndAdvice) {
  NiimbotRig rig(1);
  // These three cases each spoil one field of a valid device and are answered at once, before
  // permissions or the plugin come into play.
  auto lan = niimbotDevice();
  lan.linkType = PrinterLinkType::lan;
  EXPECT_EQ(rig.printer.check(lan).get().message, "กรุณาเปิดเครื่องพิมพ์สติกเกอร์และเลือกบลูทูธ");
  EXPECT_EQ(rig.printer.check(niimbotDevice("")).get().message, "รุ่น NIIMBOT นี้ยังไม่รองรับ · เลือก B1, B21, B21S, B3S");
  auto noMac = niimbotDevice();
  noMac.macAddress = "";
  EXPECT_EQ(rig.printer.check(noMac).get().message, "ยังไม่ได้เลือกเครื่องพิมพ์ กรุณาค้นหา NIIMBOT");

  // Readiness settings persist on the peer, so each one is restored before the next case;
  // otherwise the earlier refusal would hide the later one.
  rig.peer.readiness->granted = false;
  auto denied = rig.printer.check(niimbotDevice());
  ASSERT_TRUE(rig.runUntil([&] { return denied.isDone(); }));
  EXPECT_EQ(denied.get(), (PrinterProbeResult{PrinterLinkStatus::offline,
                                              "กรุณาอนุญาตอุปกรณ์ใกล้เคียง / ตำแหน่งให้ TAMBERLO ในการตั้งค่า Android"}));
  rig.peer.readiness->granted = true;
  rig.peer.readiness->enabled = false;
  auto disabled = rig.printer.check(niimbotDevice());
  ASSERT_TRUE(rig.runUntil([&] { return disabled.isDone(); }));
  EXPECT_EQ(disabled.get().message, "Enable Bluetooth to continue.") << "neither 'not enabled' nor 'disabled'";
  rig.peer.readiness->enabled = true;
  // This replaces the rig's connect answer, so the connected flag stays false and no address may
  // be remembered.
  rig.peer.answer("onStartConnect", "failed_pairing");
  auto pairing = rig.printer.check(niimbotDevice());
  ASSERT_TRUE(rig.runUntil([&] { return pairing.isDone(); }));
  EXPECT_EQ(pairing.get().message, "จับคู่ไม่สำเร็จ กรุณายืนยันหน้าต่างจับคู่ของ Android แล้วลองใหม่");
  EXPECT_EQ(rig.printer.connectedAddress(), std::nullopt);
}

TEST(NiimbotStickerPrinterTest, ConnectingAnotherPrinterDisconnectsTheFirst) {
  NiimbotRig rig(1);
  rig.connected = true;  // a printer this app did not connect
  auto checked = rig.printer.check(niimbotDevice());
  ASSERT_TRUE(rig.runUntil([&] { return checked.isDone(); }));
  EXPECT_EQ(checked.get(), (PrinterProbeResult{PrinterLinkStatus::online, "เชื่อมต่อ B21 แล้ว"}));
  // The plugin reports a link whose address the printer does not know, so it is dropped first. The
  // closing isConnected confirms the new link instead of relying on the connect answer alone.
  EXPECT_EQ(rig.peer.methods(),
            (std::vector<std::string>{"isConnected", "onDisconnect", "onStartConnect", "isConnected"}));
  // The argument is one JSON string holding the serialised map, not an object, so its key order is
  // part of the comparison.
  EXPECT_EQ(rig.peer.calls[2].arguments,
            Json(R"({"deviceName":"B21","deviceHardwareAddress":"AA:BB:CC:00:11:22","connectionState":null})"));
  rig.peer.calls.clear();
  auto again = rig.printer.check(niimbotDevice());
  ASSERT_TRUE(rig.runUntil([&] { return again.isDone(); }));
  EXPECT_EQ(rig.peer.methods(), (std::vector<std::string>{"isConnected"})) << "already connected to it";

  // The printer still remembers the address while the plugin says the link is gone, which gives a
  // different message from asking about an address it never connected.
  rig.connected = false;
  auto dropped = rig.printer.connectionStatus(niimbotDevice());
  ASSERT_TRUE(rig.runUntil([&] { return dropped.isDone(); }));
  EXPECT_EQ(dropped.get().message, "การเชื่อมต่อบลูทูธหลุด · กรุณาเชื่อมต่อใหม่");
  auto other = niimbotDevice();
  other.macAddress = "AA:BB:CC:00:11:33";
  EXPECT_EQ(rig.printer.connectionStatus(other).get().message, "ยังไม่ได้เชื่อมเครื่องที่เลือก · เชื่อมต่อในตั้งค่าเครื่องพิมพ์สติกเกอร์");

  // Even with the link down the plugin is asked to disconnect, and an answer of false fails the
  // future. The remembered address is gone once the answer is true.
  rig.peer.answer("onDisconnect", false);
  auto refused = rig.printer.disconnect();
  ASSERT_TRUE(rig.runUntil([&] { return refused.isDone(); }));
  EXPECT_EQ(testing::futureFailure(refused), "ตัดการเชื่อมต่อ NIIMBOT ไม่สำเร็จ");
  rig.peer.answer("onDisconnect", true);
  auto done = rig.printer.disconnect();
  ASSERT_TRUE(rig.runUntil([&] { return done.isDone(); }));
  EXPECT_EQ(testing::futureFailure(done), "no failure");
  EXPECT_EQ(rig.printer.connectedAddress(), std::nullopt);
  EXPECT_FALSE(rig.printer.busy());
}

TEST(NiimbotStickerPrinterTest, ScanKeepsSupportedPrintersOncePerAddress) {
  NiimbotRig rig(1);
  // Null pointers become JSON null, which lets a case leave out the name or the address.
  auto device = [](const char* name, const char* address) {
    Json map = Json::object();
    map["deviceName"] = name ? Json(name) : Json();
    map["deviceHardwareAddress"] = address ? Json(address) : Json();
    map["connectionState"] = 0;
    return map.dump();
  };
  // Six devices go in and two come out. B21S Pro is unsupported, two entries lack an address or a
  // name, and B1 repeats the first address once spaces and case are ignored.
  rig.peer.answer("onStartScan",
                  Json::array({device(" B21-A1 ", " aa:bb:cc:00:00:01 "), device("B21S Pro", "AA:BB:CC:00:00:02"),
                               device("B3S", nullptr), device("B1", "AA:BB:CC:00:00:01"),
                               device(nullptr, "AA:BB:CC:00:00:04"), device("NIIMBOT B3S", "AA:BB:CC:00:00:05")}));
  auto found = rig.printer.scan();
  ASSERT_TRUE(rig.runUntil([&] { return found.isDone(); }));
  ASSERT_EQ(testing::futureFailure(found), "no failure");
  // Names and addresses come back trimmed but in their own letter case, unlike the upper-cased
  // address used for connecting.
  EXPECT_EQ(found.get(),
            (std::vector<NiimbotPrinterDevice>{{"B21-A1", "aa:bb:cc:00:00:01"}, {"NIIMBOT B3S", "AA:BB:CC:00:00:05"}}));
  EXPECT_EQ(rig.peer.calls.back().arguments, Json(6000));
  EXPECT_FALSE(rig.printer.busy());

  rig.peer.readiness->granted = false;
  auto denied = rig.printer.scan();
  ASSERT_TRUE(rig.runUntil([&] { return denied.isDone(); }));
  EXPECT_EQ(testing::futureFailure(denied), "กรุณาอนุญาตอุปกรณ์ใกล้เคียง / ตำแหน่งให้ TAMBERLO ในการตั้งค่า Android");
  EXPECT_FALSE(rig.printer.busy());
}

TEST(NiimbotStickerPrinterTest, StopBetweenLabelsEndsTheRunStopped) {
  NiimbotRig rig(3);
  auto job = niimbotJob(3);
  Promise<Json> first;
  rig.peer.answers["onStartPrint"] = [&first](const MethodCall&) { return first.future(); };
  const auto run = rig.printer.printPdf(niimbotDevice(), {1}, 50, 30, job);
  ASSERT_TRUE(rig.runUntil([&] { return job->sending(); }));
  // The stop arrives while label 1 is with the plugin. That label may finish and counts, labels 2
  // and 3 are not sent, and the run resolves with 1 instead of failing.
  job->requestStop();
  first.setValue(true);
  ASSERT_TRUE(rig.runUntil([&] { return run.isDone(); }));
  EXPECT_EQ(run.get(), 1);
  EXPECT_EQ(job->phase(), StickerPrintPhase::stopped);
  EXPECT_FALSE(rig.printer.busy());
}

}  // namespace
}  // namespace tamberlo
