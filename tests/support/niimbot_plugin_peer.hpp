/*
 * Puts the plugin on a channel whose far end is played here. A call that reaches the host handler
 * is recorded and gets the answer set for its method, or a null JSON value when there is none.
 * Readiness is asked apart from the channel, through one shared object.
 */
#pragma once
// The NIIMBOT plugin's native side as the Android build has it, played by a
// test over the "niimbot_print" channel, with Bluetooth readiness the test
// decides.
#include <functional>
#include <memory>
#include <vector>

#include "niimbot_print/method_channel_niimbot_print.hpp"
#include "niimbot_print/niimbot_print.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/channel/method_channels.hpp"
#include "platform/log/logger.hpp"

namespace tamberlo::testing {

struct ReadinessAnswers : PermissionsHelper, BluetoothHelper {
  bool granted = true;
  bool enabled = true;
  Future<bool> isBluetoothPermissionGranted() override { return Future<bool>::value(granted); }
  Future<bool> isBluetoothEnabled() override { return Future<bool>::value(enabled); }
};

struct LinesLogger : Logger {
  std::vector<std::string> lines;
  void debug(std::string_view line) override { lines.emplace_back(line); }
};

class NiimbotPluginPeer {
 public:
  using Json = nlohmann::ordered_json;
  using Answer = std::function<Future<Json>(const MethodCall&)>;

  explicit NiimbotPluginPeer(ManualScheduler& loop) : loop_(loop) {
    // The handler captures this, so the peer must stay in place and outlive the calls on its
    // channels.
    channels.setHostHandler(MethodChannelNiimbotPrint::kChannel, [this](const MethodCall& call) {
      calls.push_back(call);
      if (const auto scripted = answers.find(call.method); scripted != answers.end()) return scripted->second(call);
      return Future<Json>::value(Json());
    });
  }

  std::shared_ptr<NiimbotPrint> plugin() {
    // One object serves as both helpers, so changing its flags also reaches plugins already made.
    return std::make_shared<NiimbotPrint>(std::make_shared<MethodChannelNiimbotPrint>(channels), readiness, readiness,
                                          LogHelper(log, loop_));
  }
  void answer(const std::string& method, Json value) {
    // Stays in force for later calls of the method until replaced. For a reply that fails or
    // depends on the arguments, put a function into answers directly.
    answers[method] = [value](const MethodCall&) { return Future<Json>::value(value); };
  }
  std::vector<std::string> methods() const {
    std::vector<std::string> out;
    for (const auto& call : calls) out.push_back(call.method);
    return out;
  }

  MethodChannels channels;
  std::shared_ptr<ReadinessAnswers> readiness = std::make_shared<ReadinessAnswers>();
  LinesLogger log;
  std::map<std::string, Answer> answers;
  std::vector<MethodCall> calls;

 private:
  ManualScheduler& loop_;
};

}  // namespace tamberlo::testing
