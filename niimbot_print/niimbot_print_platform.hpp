#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/async/future.hpp"

namespace tamberlo {

// The native side of the NIIMBOT print plugin. Answers come back as the
// native side gave them (null when it gave none); its refusals fail the
// future with a MethodChannelError.
class NiimbotPrintPlatform {
 public:
  virtual ~NiimbotPrintPlatform() = default;
  // A list of JSON texts, one device map each.
  virtual Future<nlohmann::ordered_json> onStartScan(int scanMilliseconds) = 0;
  // "connection_success", "connection_failed", "failed_pairing" or another text.
  virtual Future<nlohmann::ordered_json> onStartConnect(const std::string& deviceJson) = 0;
  virtual Future<nlohmann::ordered_json> isConnected() = 0;
  virtual Future<nlohmann::ordered_json> onDisconnect() = 0;
  // {"items": JSON texts of the elements, "layout": the layout's map}; a flag
  // or a text describing a failure.
  virtual Future<nlohmann::ordered_json> onStartPrint(const nlohmann::ordered_json& arguments) = 0;
};

}  // namespace tamberlo
