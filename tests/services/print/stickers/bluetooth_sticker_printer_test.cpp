/*
 * Runs BluetoothStickerPrinter against BridgePeer, a scripted host handler that records every call
 * it gets. A test sets the peer's answer, builds the printer with a flag for Android or not, calls
 * it and reads the future at once, since the answers are ready immediately; one test holds its
 * answer back to keep the printer busy. Together they cover the arguments that are sent, the
 * settings refused before the bridge is called, and how raw answers and errors turn into results
 * and texts.
 */
#include "services/print/stickers/bluetooth_sticker_printer.hpp"

#include <gtest/gtest.h>

#include "tests/services/print/future_failure.hpp"

#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "platform/channel/method_channel_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// Upper case on purpose, while the characteristic below is lower case: the tests expect the
// printer to send and return both in lower case.
constexpr const char* kServiceUuid = "0000FF00-0000-1000-8000-00805F9B34FB";
constexpr const char* kCharacteristicUuid = "0000ff02-0000-1000-8000-00805f9b34fb";

// The default address has spaces around it and lower-case letters, so each call that sends it also
// exercises trimming and upper-casing.
StickerPrinterConfig serialPrinter(const std::string& mac = " aa:bb:cc:dd:ee:0f ") {
  StickerPrinterConfig config;
  config.language = StickerPrinterLanguage::tspl;
  config.device.enabled = true;
  config.device.linkType = PrinterLinkType::bluetooth;
  config.device.macAddress = mac;
  config.bluetoothDriver = StickerBluetoothDriver::serial;
  return config;
}

// Starts from serialPrinter and so keeps its link and address. The characteristic can be replaced
// to test a missing or malformed one.
StickerPrinterConfig blePrinter(const std::string& characteristic = kCharacteristicUuid) {
  auto config = serialPrinter();
  config.bluetoothDriver = StickerBluetoothDriver::ble;
  config.bleServiceUuid = kServiceUuid;
  config.bleCharacteristicUuid = characteristic;
  config.bleWriteWithoutResponse = true;
  return config;
}

// The native bridge as the Android build has it, played by the test.
struct BridgePeer {
  MethodChannels channels;
  std::vector<MethodCall> calls;
  // Until a test sets something else, the bridge answers with a JSON null.
  std::function<Future<Json>(const MethodCall&)> answer = [](const MethodCall&) { return Future<Json>::value(Json()); };
  BridgePeer() {
    // The handler captures `this`, so a peer must stay where it was built. The call is recorded
    // before it is answered, so calls that end in an error are counted too.
    channels.setHostHandler(BluetoothStickerPrinter::kChannel, [this](const MethodCall& call) {
      calls.push_back(call);
      return answer(call);
    });
  }
  void answerWith(Json value) {
    answer = [value](const MethodCall&) { return Future<Json>::value(value); };
  }
};

TEST(BluetoothStickerPrinterTest, ConnectionMapCarriesTheUpperCasedMacInKeyOrder) {
  BridgePeer peer;
  BluetoothStickerPrinter printer(peer.channels, true);
  // Three is the number of bytes sent below; any other answer would fail the print.
  peer.answerWith(3);
  const auto sent = printer.printBytes(blePrinter(), {1, 2, 3});
  ASSERT_TRUE(sent.isDone());
  EXPECT_EQ(testing::futureFailure(sent), "no failure");
  ASSERT_EQ(peer.calls.size(), 1u);
  EXPECT_EQ(peer.calls[0].method, "writeBytes");
  // Works on a copy: the binary bytes are compared on their own and then removed, so that the text
  // compare covers just the other keys.
  Json args = peer.calls[0].arguments;
  EXPECT_EQ(static_cast<const std::vector<std::uint8_t>&>(args["bytes"].get_binary()),
            (std::vector<std::uint8_t>{1, 2, 3}));
  args.erase("bytes");
  // ordered_json keeps keys in the order they were inserted, so this text also fixes their order,
  // not only their values.
  EXPECT_EQ(args.dump(),
            R"({"address":"AA:BB:CC:DD:EE:0F","driver":"ble","service":"0000ff00-0000-1000-8000-00805f9b34fb",)"
            R"("characteristic":"0000ff02-0000-1000-8000-00805f9b34fb","withoutResponse":true})");
}

TEST(BluetoothStickerPrinterTest, OnlyAnAnswerOfEveryByteConfirmsTheLabel) {
  const std::string shortWrite = "ส่งข้อมูลไม่ครบ ตรวจป้ายที่ออกแล้วก่อนพิมพ์ซ้ำ";
  // Four bytes are sent, and only the number 4 confirms them. Too few, too many, no answer and the
  // text "4" all count as an incomplete write.
  const std::pair<Json, std::string> cases[] = {
      {Json(4), "no failure"}, {Json(3), shortWrite}, {Json(), shortWrite},
      {Json("4"), shortWrite}, {Json(5), shortWrite},
  };
  for (const auto& [answer, expected] : cases) {
    BridgePeer peer;
    BluetoothStickerPrinter printer(peer.channels, true);
    peer.answerWith(answer);
    EXPECT_EQ(testing::futureFailure(printer.printBytes(serialPrinter(), {9, 9, 9, 9})), expected) << answer.dump();
    // A failed write must free the printer just like a good one, or no later label could be sent.
    EXPECT_FALSE(printer.busy()) << answer.dump();
  }
  BridgePeer peer;
  BluetoothStickerPrinter printer(peer.channels, true);
  // An empty label is refused before the bridge hears of it.
  EXPECT_EQ(testing::futureFailure(printer.printBytes(serialPrinter(), {})), "ไม่มีข้อมูลป้ายสำหรับพิมพ์");
  EXPECT_TRUE(peer.calls.empty());
}

TEST(BluetoothStickerPrinterTest, SecondCallWhileOneWaitsIsRefused) {
  BridgePeer peer;
  Promise<Json> pending;
  // The promise is left open, so the first print stays on its way while the other calls are made.
  peer.answer = [&pending](const MethodCall&) { return pending.future(); };
  BluetoothStickerPrinter printer(peer.channels, true);
  const auto first = printer.printBytes(serialPrinter(), {1, 2});
  EXPECT_TRUE(printer.busy());
  EXPECT_EQ(testing::futureFailure(printer.printBytes(serialPrinter(), {1})), "กำลังใช้เครื่องพิมพ์บลูทูธ กรุณารอ");
  EXPECT_EQ(testing::futureFailure(printer.disconnect()), "กำลังใช้เครื่องพิมพ์บลูทูธ กรุณารอ");
  // check does not fail its future as printBytes and disconnect do; it reports the refusal as an
  // offline result. connectionStatus reports the same situation as checking.
  EXPECT_EQ(printer.check(serialPrinter()).get(),
            (PrinterProbeResult{PrinterLinkStatus::offline, "กำลังใช้เครื่องพิมพ์บลูทูธ กรุณารอ"}));
  EXPECT_EQ(printer.connectionStatus(serialPrinter()).get(),
            (PrinterProbeResult{PrinterLinkStatus::checking, "กำลังใช้งานเครื่องพิมพ์"}));
  EXPECT_TRUE(printer.busy()) << "the status query leaves busy alone";
  // The one call is the first print; none of the later ones got through.
  EXPECT_EQ(peer.calls.size(), 1u);
  // Two matches the number of bytes in the first print, so it succeeds and the printer is free
  // again.
  pending.setValue(2);
  EXPECT_EQ(testing::futureFailure(first), "no failure");
  EXPECT_FALSE(printer.busy());
}

TEST(BluetoothStickerPrinterTest, OffAndroidNothingReachesTheChannel) {
  BridgePeer peer;
  // The false flag stands for a platform other than Android. The channel has a handler, so an
  // empty call list shows that the printer itself held the calls back.
  BluetoothStickerPrinter printer(peer.channels, false);
  const std::string androidOnly = "บลูทูธพิมพ์ตรงผ่านแอป APK บน Android เท่านั้น";
  EXPECT_EQ(testing::futureFailure(printer.printBytes(serialPrinter(), {1})), androidOnly);
  EXPECT_EQ(testing::futureFailure(printer.endpoints(blePrinter())), androidOnly);
  EXPECT_EQ(testing::futureFailure(printer.devices(StickerBluetoothDriver::serial)), androidOnly);
  EXPECT_EQ(testing::futureFailure(printer.disconnect()), androidOnly);
  EXPECT_EQ(testing::futureFailure(printer.openSettings()), androidOnly);
  EXPECT_EQ(printer.check(serialPrinter()).get(), (PrinterProbeResult{PrinterLinkStatus::offline, androidOnly}));
  // The status query gives the plain not-connected text here, while the other calls explain that
  // Android is needed.
  EXPECT_EQ(printer.connectionStatus(serialPrinter()).get(),
            (PrinterProbeResult{PrinterLinkStatus::offline, "ยังไม่ได้เชื่อมต่อบลูทูธ"}));
  EXPECT_TRUE(peer.calls.empty());
}

TEST(BluetoothStickerPrinterTest, ConfigurationChecksComeBeforeTheBridge) {
  BridgePeer peer;
  BluetoothStickerPrinter printer(peer.channels, true);
  // Two ways to have no usable link: a driver that this printer does not handle, and a device set
  // to LAN. Both get the same message.
  auto niimbot = serialPrinter();
  niimbot.bluetoothDriver = StickerBluetoothDriver::niimbot;
  auto lan = serialPrinter();
  lan.device.linkType = PrinterLinkType::lan;
  const std::string pickLink = "เปิดใช้งานและเลือก Bluetooth Classic หรือ BLE ก่อน";
  EXPECT_EQ(testing::futureFailure(printer.printBytes(niimbot, {1})), pickLink);
  EXPECT_EQ(testing::futureFailure(printer.printBytes(lan, {1})), pickLink);
  // Five pairs instead of six, so this is not a complete address.
  EXPECT_EQ(testing::futureFailure(printer.printBytes(serialPrinter("AA:BB:CC:DD:EE"), {1})),
            "ค้นหาและเลือกเครื่องพิมพ์บลูทูธก่อน");
  const std::string pickEndpoint = "ค้นหาและเลือกช่องส่งข้อมูล BLE ตามคู่มือเครื่องก่อน";
  // One characteristic is empty, the other has 11 digits in its last group where a UUID has 12.
  for (const std::string bad : {"", "0000ff02-0000-1000-8000-00805f9b34f"}) {
    EXPECT_EQ(testing::futureFailure(printer.printBytes(blePrinter(bad), {1})), pickEndpoint) << bad;
    EXPECT_EQ(printer.check(blePrinter(bad)).get(), (PrinterProbeResult{PrinterLinkStatus::offline, pickEndpoint}));
  }
  EXPECT_TRUE(peer.calls.empty());
  // Looking up endpoints is how a characteristic gets chosen, so it has to work while that setting
  // is still empty.
  peer.answerWith(Json::array());
  EXPECT_EQ(testing::futureFailure(printer.endpoints(blePrinter(""))), "no failure")
      << "endpoints need no chosen endpoint";
  ASSERT_EQ(peer.calls.size(), 1u);
  EXPECT_EQ(peer.calls[0].arguments["characteristic"], "");
  EXPECT_EQ(testing::futureFailure(printer.endpoints(serialPrinter())), "เลือก Bluetooth BLE ก่อน");
}

TEST(BluetoothStickerPrinterTest, BridgeErrorsBecomeStateErrorsWithTheirMessage) {
  BridgePeer peer;
  BluetoothStickerPrinter printer(peer.channels, true);
  // The bridge's own message wins: printBytes fails with it and check puts it into an offline
  // result. connectionStatus drops it and shows its usual text.
  peer.answer = [](const MethodCall&) { return Future<Json>::failed(MethodChannelError("io", "socket closed")); };
  EXPECT_EQ(testing::futureFailure(printer.printBytes(serialPrinter(), {1})), "socket closed");
  EXPECT_EQ(printer.check(serialPrinter()).get(), (PrinterProbeResult{PrinterLinkStatus::offline, "socket closed"}));
  EXPECT_EQ(printer.connectionStatus(serialPrinter()).get(),
            (PrinterProbeResult{PrinterLinkStatus::offline, "ยังไม่ได้เชื่อมต่อบลูทูธ"}));
  // Without a message from the bridge, the text depends on the operation: one for printing,
  // another for opening the settings.
  peer.answer = [](const MethodCall&) { return Future<Json>::failed(MethodChannelError("io")); };
  EXPECT_EQ(testing::futureFailure(printer.printBytes(serialPrinter(), {1})), "เชื่อมต่อบลูทูธไม่สำเร็จ");
  EXPECT_EQ(testing::futureFailure(printer.openSettings()), "เปิดตั้งค่าบลูทูธไม่สำเร็จ");
  EXPECT_FALSE(printer.busy());
}

TEST(BluetoothStickerPrinterTest, CheckAndStatusReadTheBridgeAnswers) {
  BridgePeer peer;
  BluetoothStickerPrinter printer(peer.channels, true);
  // Only the boolean true confirms a connection; the text "true" further down counts as
  // unconfirmed.
  peer.answerWith(true);
  EXPECT_EQ(printer.check(serialPrinter()).get(),
            (PrinterProbeResult{PrinterLinkStatus::online, "เชื่อมต่อบลูทูธแล้ว · ทดสอบพิมพ์เพื่อตรวจคำสั่งและขนาดป้าย"}));
  EXPECT_EQ(peer.calls.back().method, "connect");
  peer.answerWith("true");
  EXPECT_EQ(printer.check(serialPrinter()).get(),
            (PrinterProbeResult{PrinterLinkStatus::offline, "เครื่องพิมพ์ไม่ยืนยันการเชื่อมต่อ"}));
  // Busy outranks connected. A missing "busy" key does not count as busy, and a null answer reads
  // the same as not connected.
  const std::pair<Json, PrinterProbeResult> statuses[] = {
      {Json{{"busy", true}, {"connected", true}}, {PrinterLinkStatus::checking, "กำลังใช้งานเครื่องพิมพ์"}},
      {Json{{"busy", false}, {"connected", true}}, {PrinterLinkStatus::online, "เชื่อมต่อบลูทูธ"}},
      {Json{{"connected", false}}, {PrinterLinkStatus::offline, "ยังไม่ได้เชื่อมต่อ · กดเช็คในตั้งค่าเครื่องพิมพ์"}},
      {Json(), {PrinterLinkStatus::offline, "ยังไม่ได้เชื่อมต่อ · กดเช็คในตั้งค่าเครื่องพิมพ์"}},
  };
  for (const auto& [answer, expected] : statuses) {
    peer.answerWith(answer);
    EXPECT_EQ(printer.connectionStatus(serialPrinter()).get(), expected) << answer.dump();
    EXPECT_EQ(peer.calls.back().method, "status");
  }
}

TEST(BluetoothStickerPrinterTest, EndpointsKeepValidBooleanEntriesOnce) {
  BridgePeer peer;
  BluetoothStickerPrinter printer(peer.channels, true);
  // Of the seven entries two survive. The third equals the first once the case is evened out; the
  // fourth differs in withoutResponse and stays. The others are dropped for a flag given as text,
  // a service that is a number, a missing service, and an entry that is not an object.
  peer.answerWith(Json::array({
      Json{{"service", kServiceUuid},
           {"characteristic", "0000FF02-0000-1000-8000-00805F9B34FB"},
           {"withoutResponse", true}},
      Json{{"service", kServiceUuid}, {"characteristic", kCharacteristicUuid}, {"withoutResponse", "true"}},
      Json{{"service", kServiceUuid}, {"characteristic", kCharacteristicUuid}, {"withoutResponse", true}},
      Json{{"service", kServiceUuid}, {"characteristic", kCharacteristicUuid}, {"withoutResponse", false}},
      Json{{"service", 12}, {"characteristic", kCharacteristicUuid}, {"withoutResponse", false}},
      Json{{"characteristic", kCharacteristicUuid}, {"withoutResponse", false}},
      Json("not a map"),
  }));
  const auto found = printer.endpoints(blePrinter());
  ASSERT_FALSE(found.hasError()) << testing::futureFailure(found);
  const std::string service = "0000ff00-0000-1000-8000-00805f9b34fb";
  EXPECT_EQ(found.get(), (std::vector<BluetoothStickerEndpoint>{{service, kCharacteristicUuid, true},
                                                                {service, kCharacteristicUuid, false}}));
  peer.answerWith(Json());
  EXPECT_TRUE(printer.endpoints(blePrinter()).get().empty()) << "no answer is no endpoint";
}

TEST(BluetoothStickerPrinterTest, DevicesOncePerAddressSortedByName) {
  BridgePeer peer;
  BluetoothStickerPrinter printer(peer.channels, true);
  // A blank name is replaced by the address, and entries without a valid address are dropped. The
  // address AA:BB:CC:DD:EE:FF comes twice in different case; it is listed once, with the later
  // name. The expected order follows the bytes of the names: digits, upper case, lower case, then
  // Thai.
  peer.answerWith(Json::array({
      Json{{"address", "11:22:33:44:55:66"}, {"name", "Xprinter"}},
      Json{{"address", " 11:22:33:44:55:6a "}, {"name", " "}},
      Json{{"address", "AA:BB:CC:DD:EE:FF"}, {"name", "  Gprinter GP-3120  "}},
      Json{{"address", "aa:bb:cc:dd:ee:ff"}, {"name", "Gprinter renamed"}},
      Json{{"address", "not a mac"}, {"name", "dropped"}},
      Json{{"name", "no address"}},
      Json{{"address", "01:02:03:04:05:06"}, {"name", "เครื่องพิมพ์"}},
      Json{{"address", "01:02:03:04:05:07"}, {"name", "xprinter"}},
  }));
  const auto found = printer.devices(StickerBluetoothDriver::serial);
  ASSERT_FALSE(found.hasError()) << testing::futureFailure(found);
  // The driver decides the bridge method: serial lists paired devices, BLE starts a scan.
  EXPECT_EQ(peer.calls.back().method, "pairedDevices");
  EXPECT_EQ(found.get(), (std::vector<BluetoothStickerDevice>{{"11:22:33:44:55:6A", "11:22:33:44:55:6A"},
                                                              {"Gprinter renamed", "AA:BB:CC:DD:EE:FF"},
                                                              {"Xprinter", "11:22:33:44:55:66"},
                                                              {"xprinter", "01:02:03:04:05:07"},
                                                              {"เครื่องพิมพ์", "01:02:03:04:05:06"}}));
  peer.answerWith(Json());
  EXPECT_TRUE(printer.devices(StickerBluetoothDriver::ble).get().empty());
  EXPECT_EQ(peer.calls.back().method, "scanBle");
  // NIIMBOT devices have their own search, so this one refuses that driver.
  EXPECT_EQ(testing::futureFailure(printer.devices(StickerBluetoothDriver::niimbot)), "ใช้ปุ่มค้นหา NIIMBOT");
}

}  // namespace
}  // namespace tamberlo
