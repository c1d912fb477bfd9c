/*
 * Declares the platform implementation that sends the plugin's calls over a method channel.
 * Callers use it through the platform interface; its overrides differ only in the method name and
 * arguments they pass to one private helper.
 */
#pragma once

#include "niimbot_print/niimbot_print_platform.hpp"
#include "platform/channel/method_channels.hpp"

namespace tamberlo {

// The plugin's native side over the method channel "niimbot_print".
class MethodChannelNiimbotPrint : public NiimbotPrintPlatform {
 public:
  static constexpr const char* kChannel = "niimbot_print";

  explicit MethodChannelNiimbotPrint(MethodChannels& channels) : channels_(channels) {}

  Future<nlohmann::ordered_json> onStartScan(int scanMilliseconds) override;
  Future<nlohmann::ordered_json> onStartConnect(const std::string& deviceJson) override;
  Future<nlohmann::ordered_json> isConnected() override;
  Future<nlohmann::ordered_json> onDisconnect() override;
  Future<nlohmann::ordered_json> onStartPrint(const nlohmann::ordered_json& arguments) override;

 private:
  Future<nlohmann::ordered_json> invoke(const char* method, nlohmann::ordered_json arguments);

  // Held by reference, so the channels must outlive this object.
  MethodChannels& channels_;
};

}  // namespace tamberlo
