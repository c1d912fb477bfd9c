#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "niimbot_print/niimbot_helpers.hpp"
#include "niimbot_print/niimbot_models.hpp"
#include "niimbot_print/niimbot_print_platform.hpp"

namespace tamberlo {

// The NIIMBOT print plugin's facade: checks the Bluetooth permission and
// adapter before every scan, connection and print, validates what is
// printed and talks to the native side. Lives on the loop. Only the native
// side's MethodChannelErrors are caught; other errors reach the caller.
class NiimbotPrint {
 public:
  using OnError = std::function<void(const std::string& message)>;
  using OnResult = std::function<void(bool success, const std::string& message)>;

  NiimbotPrint(std::shared_ptr<NiimbotPrintPlatform> platform, std::shared_ptr<BluetoothHelper> bluetooth,
               std::shared_ptr<PermissionsHelper> permissions, LogHelper log);

  bool scanning() const { return scanning_; }

  // The devices in the native order; onError gets every refusal or failure,
  // the list then being empty.
  Future<std::vector<BlueDeviceInfoModel>> onStartScan(OnError onError);
  Future<void> onStartConnect(const BlueDeviceInfoModel& device, OnResult onResult);
  Future<bool> isConnected();
  Future<bool> onDisconnect();
  Future<void> onStartPrint(NiimbotPrintElements elements, NiimbotLabelLayout layout, OnResult onResult);

  static constexpr int kScanMilliseconds = 6000;

 private:
  // The first readiness refusal, or none.
  Future<std::optional<std::string>> isAllPassed();
  // NiimbotPrintException for the first element that cannot be printed.
  static void validateElements(const NiimbotPrintElements& elements, const NiimbotLabelLayout& layout);
  static nlohmann::ordered_json formatElements(const NiimbotPrintElements& elements);
  Future<bool> flagCall(Future<nlohmann::ordered_json> call, const char* method);

  std::shared_ptr<NiimbotPrintPlatform> platform_;
  std::shared_ptr<BluetoothHelper> bluetooth_;
  std::shared_ptr<PermissionsHelper> permissions_;
  LogHelper log_;
  bool scanning_ = false;
};

}  // namespace tamberlo
