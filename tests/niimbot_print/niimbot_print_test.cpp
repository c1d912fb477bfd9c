/*
 * Runs the label printing plugin against a peer that plays the native side of its method channel.
 * A test scripts the peer's answer by method name, calls the plugin, then checks the callback or
 * future, the arguments the peer recorded and the log. Bad layouts, bad frames and missing
 * Bluetooth readiness are refused by the plugin itself; what passes goes over the channel, and the
 * answer or error is turned into a result. The last test puts the Bluetooth wait on a
 * `ManualScheduler`, so its three seconds take no real time.
 */
#include "niimbot_print/niimbot_print.hpp"

#include <gtest/gtest.h>

#include "platform/async/manual_scheduler.hpp"
#include "platform/channel/method_channel_error.hpp"
#include "tests/support/niimbot_plugin_peer.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

struct Outcome {
  int calls = 0;
  bool success = false;
  std::string message;
  NiimbotPrint::OnResult callback() {
    // The lambda keeps `this`, so the Outcome has to stay in place until the answer has come.
    // Counting the calls tells one answer from none or two, which the last values alone would
    // hide.
    return [this](bool ok, const std::string& text) {
      ++calls;
      success = ok;
      message = text;
    };
  }
};

// A one-element list around the first four bytes of a PNG, which go out as base64 (`iVBORw==` in
// the expected JSON). The frame is x, y, width, height.
NiimbotPrintElements imageIn(NiimbotRect frame) {
  return {std::make_shared<NiimbotImageElement>(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}, frame,
                                                NiimbotRotation::degree0, 1, 127.0)};
}

NiimbotLabelLayout layoutOf(double w, double h, double padding = 0) { return {.size = {w, h}, .padding = padding}; }

struct PluginRig {
  ManualScheduler loop;
  testing::NiimbotPluginPeer peer{loop};
  std::shared_ptr<NiimbotPrint> plugin = peer.plugin();
  Outcome print(NiimbotPrintElements elements, NiimbotLabelLayout layout) {
    Outcome out;
    plugin->onStartPrint(std::move(elements), layout, out.callback());
    // `out` is returned without advancing `loop`, so this helper suits answers that are ready at
    // once, not pending ones.
    return out;
  }
};

TEST(NiimbotPrintTest, LayoutAndElementChecks) {
  PluginRig rig;
  // The peer says yes to a print, so a failure in the table comes from the plugin's own checks.
  rig.peer.answer("onStartPrint", true);
  const std::string badLayout = "Invalid label dimensions or padding";
  struct Case {
    const char* what;
    NiimbotPrintElements elements;
    NiimbotLabelLayout layout;
    bool success;
    std::string message;
  };
  // Padding counts on both sides: 24 twice uses up the width of 48, while 23.9 twice leaves 0.2
  // and is accepted. A frame may fill the label exactly; 0 + 48.1 exceeds the width of 48 and 1 +
  // 30 exceeds the height of 30, so both are refused.
  const Case cases[] = {
      {"padding 24 on 48 × 60", imageIn({0, 0, 48, 60}), layoutOf(48, 60, 24), false, badLayout},
      {"padding 23.9 on 48 × 60", imageIn({0, 0, 48, 60}), layoutOf(48, 60, 23.9), true, "Print succeeded"},
      {"negative padding", imageIn({0, 0, 48, 60}), layoutOf(48, 60, -1), false, badLayout},
      {"zero width", imageIn({0, 0, 48, 60}), layoutOf(0, 60), false, badLayout},
      {"no elements", {}, layoutOf(48, 30), false, "Print data cannot be empty."},
      {"frame exactly the label", imageIn({0, 0, 48, 30}), layoutOf(48, 30), true, "Print succeeded"},
      {"frame 0.1 mm wider", imageIn({0, 0, 48.1, 30}), layoutOf(48, 30), false,
       "Element frame exceeds the logical label bounds"},
      {"frame below the label", imageIn({0, 1, 48, 30}), layoutOf(48, 30), false,
       "Element frame exceeds the logical label bounds"},
      {"zero-height frame", imageIn({0, 0, 48, 0}), layoutOf(48, 30), false,
       "Element frame must use positive dimensions and coordinates"},
      {"negative x", imageIn({-1, 0, 10, 10}), layoutOf(48, 30), false,
       "Element frame must use positive dimensions and coordinates"},
  };
  for (const auto& c : cases) {
    const Outcome out = rig.print(c.elements, c.layout);
    EXPECT_EQ(out.calls, 1) << c.what;
    EXPECT_EQ(out.success, c.success) << c.what;
    EXPECT_EQ(out.message, c.message) << c.what;
  }
  // The element number appears only when one was given, and 0 counts as given, so the first
  // element is named too.
  EXPECT_STREQ(NiimbotPrintException(NiimbotPrintErrorCode::elementOutOfBounds,
                                     "Element frame exceeds the logical label bounds", 0)
                   .what(),
               "NiimbotPrintException(elementOutOfBounds, element 0): Element frame exceeds the logical label bounds");
  EXPECT_STREQ(NiimbotPrintException(NiimbotPrintErrorCode::emptyElements, "Print data cannot be empty.").what(),
               "NiimbotPrintException(emptyElements): Print data cannot be empty.");
}

TEST(NiimbotPrintTest, PrintSendsJsonTextsAndReadsTheAnswer) {
  PluginRig rig;
  // `true` is success, and a text is the reason for a failure, passed on unchanged. `false` and
  // null carry no reason and share the general text.
  const std::pair<Json, std::pair<bool, std::string>> answers[] = {
      {Json(true), {true, "Print succeeded"}},
      {Json(false), {false, "Print failed"}},
      {Json(), {false, "Print failed"}},
      {Json("Printer cover open"), {false, "Printer cover open"}},
  };
  for (const auto& [answer, expected] : answers) {
    rig.peer.answer("onStartPrint", answer);
    const Outcome out = rig.print(imageIn({0, 0, 48, 30}), layoutOf(48, 30));
    EXPECT_EQ(out.calls, 1);
    EXPECT_EQ(std::pair(out.success, out.message), expected) << answer.dump();
  }
  // The items are JSON texts inside the JSON, hence the escaped quotes, while the layout is a
  // plain object. `ordered_json` keeps keys in insertion order, so the whole text can be compared.
  EXPECT_EQ(rig.peer.calls.back().arguments.dump(),
            R"({"items":["{\"type\":\"image\",\"frame\":{\"x\":0.0,\"y\":0.0,\"width\":48.0,\"height\":30.0},)"
            R"(\"imageData\":\"iVBORw==\",\"rotation\":0,\"processingType\":1,\"threshold\":127.0}"],)"
            R"("layout":{"width":48.0,"height":30.0,"orientation":"portrait","horizontalAlignment":"center",)"
            R"("verticalAlignment":"center","padding":0.0}})");

  rig.peer.answers["onStartPrint"] = [](const MethodCall&) {
    return Future<Json>::failed(MethodChannelError("PRINT", "Paper jam"));
  };
  Outcome jam = rig.print(imageIn({0, 0, 48, 30}), layoutOf(48, 30));
  EXPECT_EQ(std::pair(jam.success, jam.message), std::pair(false, std::string("Paper jam")));
  rig.peer.answers["onStartPrint"] = [](const MethodCall&) {
    return Future<Json>::failed(MethodChannelError("PRINT"));
  };
  EXPECT_EQ(rig.print(imageIn({0, 0, 48, 30}), layoutOf(48, 30)).message, "Print failed");
  EXPECT_NE(rig.peer.log.lines.back().find("An error occurred when trying to onStartPrint"), std::string::npos);
}

TEST(NiimbotPrintTest, ReadinessRefusesBeforeTheNativeSide) {
  PluginRig rig;
  rig.peer.readiness->granted = false;
  Outcome refused = rig.print(imageIn({0, 0, 48, 30}), layoutOf(48, 30));
  EXPECT_EQ(refused.message, "Grant the Bluetooth permissions to continue.");
  EXPECT_NE(rig.peer.log.lines.back().find("bluetooth_permission_status"), std::string::npos);
  rig.peer.readiness->granted = true;
  rig.peer.readiness->enabled = false;
  Outcome off;
  rig.plugin->onStartConnect(BlueDeviceInfoModel{}, off.callback());
  EXPECT_EQ(std::pair(off.success, off.message), std::pair(false, std::string("Enable Bluetooth to continue.")));
  std::vector<std::string> errors;
  // A scan reports its refusal through the error callback, and the future still finishes, with an
  // empty list, instead of failing.
  const auto found = rig.plugin->onStartScan([&](const std::string& m) { errors.push_back(m); });
  EXPECT_TRUE(found.get().empty());
  EXPECT_EQ(errors, std::vector<std::string>{"Enable Bluetooth to continue."});
  EXPECT_FALSE(rig.plugin->scanning());
  EXPECT_TRUE(rig.peer.calls.empty());
}

TEST(NiimbotPrintTest, ConnectAnswers) {
  PluginRig rig;
  // Just one text means success. A text the plugin does not know is reported as an unsupported
  // model, as null is, and not passed on the way a print answer would be.
  const std::pair<Json, std::pair<bool, std::string>> answers[] = {
      {Json("connection_success"), {true, "Connection succeeded"}},
      {Json("connection_failed"), {false, "Connection failed"}},
      {Json("failed_pairing"), {false, "Unable to pair the device"}},
      {Json("B1 firmware 2"), {false, "Printer model is not supported"}},
      {Json(), {false, "Printer model is not supported"}},
  };
  BlueDeviceInfoModel device;
  device.deviceName = "B21";
  device.deviceHardwareAddress = "AA:BB:CC:00:11:22";
  for (const auto& [answer, expected] : answers) {
    rig.peer.answer("onStartConnect", answer);
    Outcome out;
    rig.plugin->onStartConnect(device, out.callback());
    EXPECT_EQ(out.calls, 1);
    EXPECT_EQ(std::pair(out.success, out.message), expected) << answer.dump();
  }
  // The argument is one string of JSON text, not an object, so it is compared with a `Json`
  // string. The unset `connectionState` is sent as null.
  EXPECT_EQ(rig.peer.calls.back().arguments,
            Json(R"({"deviceName":"B21","deviceHardwareAddress":"AA:BB:CC:00:11:22","connectionState":null})"));
  rig.peer.answers["onStartConnect"] = [](const MethodCall&) {
    return Future<Json>::failed(MethodChannelError("CONNECT"));
  };
  Outcome failed;
  rig.plugin->onStartConnect(device, failed.callback());
  EXPECT_EQ(std::pair(failed.success, failed.message), std::pair(false, std::string("Connection failed")));
}

TEST(NiimbotPrintTest, ScanDecodesDevicesOnceAtATime) {
  PluginRig rig;
  // Held open by hand, so the first scan is still running when the second is tried. The refusal
  // leaves the first alone: `scan` gets its devices once this is answered.
  Promise<Json> pending;
  rig.peer.answers["onStartScan"] = [&pending](const MethodCall&) { return pending.future(); };
  std::vector<std::string> errors;
  const auto scan = rig.plugin->onStartScan([&](const std::string& m) { errors.push_back(m); });
  EXPECT_TRUE(rig.plugin->scanning());
  EXPECT_TRUE(rig.plugin->onStartScan([&](const std::string& m) { errors.push_back(m); }).get().empty());
  EXPECT_EQ(errors, std::vector<std::string>{"Another scan is already in progress."});
  EXPECT_EQ(rig.peer.calls.at(0).arguments, Json(6000));
  pending.setValue(
      Json::array({R"({"deviceName":"B21-1","deviceHardwareAddress":"AA:BB:CC:00:00:01","connectionState":2})",
                   R"({"deviceName":null,"deviceHardwareAddress":null,"connectionState":null})"}));
  ASSERT_TRUE(scan.isDone());
  EXPECT_FALSE(rig.plugin->scanning());
  const auto devices = scan.get();
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].deviceName, "B21-1");
  EXPECT_EQ(devices[0].toMap().dump(),
            R"({"deviceName":"B21-1","deviceHardwareAddress":"AA:BB:CC:00:00:01","connectionState":2})");
  EXPECT_EQ(devices[1].deviceName, std::nullopt);

  // A null answer means no devices and adds no error. `errors` therefore ends with two entries,
  // the refused second scan and the failed one.
  rig.peer.answer("onStartScan", Json());
  EXPECT_TRUE(rig.plugin->onStartScan([&](const std::string& m) { errors.push_back(m); }).get().empty());
  rig.peer.answers["onStartScan"] = [](const MethodCall&) { return Future<Json>::failed(MethodChannelError("SCAN")); };
  EXPECT_TRUE(rig.plugin->onStartScan([&](const std::string& m) { errors.push_back(m); }).get().empty());
  EXPECT_EQ(errors.back(), "Scan failed");
  EXPECT_EQ(errors.size(), 2u);
  EXPECT_FALSE(rig.plugin->scanning());

  // A number where a name belongs fails the future itself, unlike a channel error, which gives an
  // empty list. The scanning flag is cleared on this path too; left set, it would refuse later
  // scans.
  rig.peer.answer("onStartScan", Json::array({R"({"deviceName":7})"}));
  EXPECT_TRUE(rig.plugin->onStartScan([](const std::string&) {}).hasError()) << "a wrong type reaches the caller";
  EXPECT_FALSE(rig.plugin->scanning());
}

TEST(NiimbotPrintTest, QueriesAnswerFalseWithoutAClearYes) {
  PluginRig rig;
  EXPECT_FALSE(rig.plugin->isConnected().get()) << "no answer";
  rig.peer.answer("isConnected", true);
  EXPECT_TRUE(rig.plugin->isConnected().get());
  rig.peer.answers["onDisconnect"] = [](const MethodCall&) { return Future<Json>::failed(MethodChannelError("X")); };
  EXPECT_FALSE(rig.plugin->onDisconnect().get());
  EXPECT_NE(rig.peer.log.lines.back().find("An error occurred when trying to onDisconnect"), std::string::npos);
  // A missing plugin is not turned into false as the channel error above is; the caller gets it as
  // an error.
  rig.peer.answers["isConnected"] = [](const MethodCall&) {
    return Future<Json>::failed(MissingPluginError("niimbot_print", "isConnected"));
  };
  EXPECT_TRUE(rig.plugin->isConnected().hasError()) << "only the native side's errors are caught";
}

// An adapter driven by hand: it keeps the callbacks of the latest `listen`, so a test can call
// `state` or `end` itself. `listening` goes up on `listen` and down when the Subscription ends, so
// 0 means the helper has let go.
struct ScriptedAdapter : BluetoothAdapterStates {
  std::function<void(bool)> state;
  std::function<void()> end;
  int listening = 0;
  Subscription listen(std::function<void(bool)> onState, std::function<void()> onEnd,
                      std::function<void(std::exception_ptr)>) override {
    state = std::move(onState);
    end = std::move(onEnd);
    ++listening;
    return Subscription([this] { --listening; });
  }
};

TEST(NiimbotPrintTest, AdapterWaitIsThreeSecondsOnTheScheduler) {
  ManualScheduler loop;
  auto adapter = std::make_shared<ScriptedAdapter>();
  AdapterBluetoothHelper helper(loop, adapter);
  const auto silent = helper.isBluetoothEnabled();
  // One millisecond short of the limit the answer is still open; the next one brings false and
  // ends the subscription.
  loop.advance(2999ms);
  EXPECT_FALSE(silent.isDone());
  loop.advance(1ms);
  EXPECT_FALSE(silent.get());
  EXPECT_EQ(adapter->listening, 0);

  const auto on = helper.isBluetoothEnabled();
  adapter->state(false);
  EXPECT_FALSE(on.isDone()) << "an off state keeps waiting";
  adapter->state(true);
  EXPECT_TRUE(on.get());
  // A stream that ends before it reports on counts as off, without waiting for the limit; so does
  // a missing adapter, checked last.
  const auto ended = helper.isBluetoothEnabled();
  adapter->end();
  EXPECT_FALSE(ended.get());
  EXPECT_EQ(adapter->listening, 0);
  EXPECT_FALSE(AdapterBluetoothHelper(loop, nullptr).isBluetoothEnabled().get());
}

}  // namespace
}  // namespace tamberlo
