/*
 * Runs the plugin's scans, connections and prints as coroutines on the loop. Before the platform
 * call each of these awaits the permission and adapter checks, and afterwards it turns the native
 * answer into a device list or a success flag with a message. The connection state and disconnect
 * calls skip the checks and reduce their answer to a bool. Coroutines use members after they
 * resume, so this object must outlive its pending calls.
 */
#include "niimbot_print/niimbot_print.hpp"

#include "platform/channel/method_channel_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kGrantPermission = "Grant the Bluetooth permissions to continue.";
constexpr const char* kEnableBluetooth = "Enable Bluetooth to continue.";

std::string nativeMessage(const MethodChannelError& error, const char* fallback) {
  return error.message().value_or(fallback);
}

// A text is used as it is, since dump() would add quotes and escapes; other values become their
// JSON form.
std::string answerText(const Json& answer) { return answer.is_string() ? answer.get<std::string>() : answer.dump(); }

bool layoutFits(const NiimbotLabelLayout& layout) {
  const double w = layout.size.width;
  const double h = layout.size.height;
  const double p = layout.padding;
  // Padding counts on both sides and must leave room: on a 50 x 30 label 14 passes (28 < 30),
  // while 15 is refused (30 < 30 fails). A NaN fails these comparisons too.
  return w > 0 && h > 0 && p >= 0 && 2 * p < w && 2 * p < h;
}

}  // namespace

NiimbotPrint::NiimbotPrint(std::shared_ptr<NiimbotPrintPlatform> platform, std::shared_ptr<BluetoothHelper> bluetooth,
                           std::shared_ptr<PermissionsHelper> permissions, LogHelper log)
    : platform_(std::move(platform)),
      bluetooth_(std::move(bluetooth)),
      permissions_(std::move(permissions)),
      log_(log) {}

Future<std::optional<std::string>> NiimbotPrint::isAllPassed() {
  const bool granted = co_await permissions_->isBluetoothPermissionGranted();
  if (!granted) {
    log_.error(kGrantPermission, "bluetooth_permission_status");
    co_return std::string(kGrantPermission);
  }
  // Asked only once the permission is granted, so at most one refusal is reported.
  const bool enabled = co_await bluetooth_->isBluetoothEnabled();
  if (!enabled) {
    log_.error(kEnableBluetooth, "bluetooth_status");
    co_return std::string(kEnableBluetooth);
  }
  co_return std::nullopt;
}

Future<std::vector<BlueDeviceInfoModel>> NiimbotPrint::onStartScan(OnError onError) {
  if (scanning_) {
    onError("Another scan is already in progress.");
    co_return std::vector<BlueDeviceInfoModel>{};
  }
  // Set before the first await, so a second call made while this one is suspended is turned away.
  scanning_ = true;
  std::optional<std::string> refusal;
  std::vector<BlueDeviceInfoModel> devices;
  try {
    refusal = co_await isAllPassed();
    if (!refusal) {
      const Json answer = co_await platform_->onStartScan(kScanMilliseconds);
      if (answer.is_array()) {
        // Each entry is itself a JSON text and needs its own parse; one malformed entry fails the
        // whole scan.
        for (const Json& entry : answer)
          devices.push_back(BlueDeviceInfoModel::fromMap(Json::parse(answerText(entry))));
      }
    }
  } catch (const MethodChannelError& e) {
    refusal = nativeMessage(e, "Scan failed");
    log_.error(std::current_exception(), "onStartScan");
  } catch (...) {
    // Other errors, such as a parse failure, reach the caller through the future; without this
    // reset every later scan would be refused.
    scanning_ = false;
    throw;
  }
  // Cleared before onError runs, so the callback may start a new scan.
  scanning_ = false;
  if (refusal) {
    onError(*refusal);
    co_return std::vector<BlueDeviceInfoModel>{};
  }
  co_return devices;
}

Future<void> NiimbotPrint::onStartConnect(const BlueDeviceInfoModel& device, OnResult onResult) {
  // Taken before the first await, because the referenced device may be gone once the coroutine
  // resumes.
  const std::string deviceJson = device.toMap().dump();
  if (const auto refusal = co_await isAllPassed()) {
    onResult(false, *refusal);
    co_return;
  }
  Json answer;
  try {
    answer = co_await platform_->onStartConnect(deviceJson);
  } catch (const MethodChannelError& e) {
    log_.error(std::current_exception(), "onStartConnect");
    onResult(false, nativeMessage(e, "Connection failed"));
    co_return;
  }
  if (answer == Json("connection_success")) {
    onResult(true, "Connection succeeded");
  } else if (answer == Json("connection_failed")) {
    onResult(false, "Connection failed");
  } else if (answer == Json("failed_pairing")) {
    onResult(false, "Unable to pair the device");
  } else {
    onResult(false, "Printer model is not supported");
  }
}

Future<bool> NiimbotPrint::flagCall(Future<Json> call, const char* method) {
  try {
    const Json answer = co_await call;
    // Only the boolean true counts: null, 1 and the text "true" give false.
    co_return answer == Json(true);
  } catch (const MethodChannelError&) {
    log_.error(std::current_exception(), method);
  }
  co_return false;
}

Future<bool> NiimbotPrint::isConnected() { return flagCall(platform_->isConnected(), "isConnected"); }

Future<bool> NiimbotPrint::onDisconnect() { return flagCall(platform_->onDisconnect(), "onDisconnect"); }

void NiimbotPrint::validateElements(const NiimbotPrintElements& elements, const NiimbotLabelLayout& layout) {
  if (elements.empty())
    throw NiimbotPrintException(NiimbotPrintErrorCode::emptyElements, "Print data cannot be empty.");
  for (size_t i = 0; i < elements.size(); ++i) {
    const NiimbotRect& frame = elements[i]->frame();
    const int index = static_cast<int>(i);
    // The negated comparisons also refuse a NaN size; x and y may be 0.
    if (!(frame.width > 0) || !(frame.height > 0) || frame.x < 0 || frame.y < 0) {
      throw NiimbotPrintException(NiimbotPrintErrorCode::invalidDimensions,
                                  "Element frame must use positive dimensions and coordinates", index);
    }
    // Touching the edge is allowed: x 10 with width 40 fits a label 50 wide, width 41 does not.
    if (frame.x + frame.width > layout.size.width || frame.y + frame.height > layout.size.height) {
      throw NiimbotPrintException(NiimbotPrintErrorCode::elementOutOfBounds,
                                  "Element frame exceeds the logical label bounds", index);
    }
  }
}

Json NiimbotPrint::formatElements(const NiimbotPrintElements& elements) {
  Json items = Json::array();
  for (const auto& element : elements) items.push_back(element->toMap().dump());
  return items;
}

Future<void> NiimbotPrint::onStartPrint(NiimbotPrintElements elements, NiimbotLabelLayout layout, OnResult onResult) {
  // Label and elements are checked before any await, so a bad print is reported during the call
  // itself, without asking for the permission.
  if (!layoutFits(layout)) {
    onResult(false, "Invalid label dimensions or padding");
    co_return;
  }
  try {
    validateElements(elements, layout);
  } catch (const NiimbotPrintException& e) {
    onResult(false, e.message());
    co_return;
  }
  if (const auto refusal = co_await isAllPassed()) {
    onResult(false, *refusal);
    co_return;
  }
  Json arguments = Json::object();
  arguments["items"] = formatElements(elements);
  arguments["layout"] = layout.toMap();
  Json answer;
  try {
    answer = co_await platform_->onStartPrint(arguments);
  } catch (const MethodChannelError& e) {
    log_.error(std::current_exception(), "onStartPrint");
    onResult(false, nativeMessage(e, "Print failed"));
    co_return;
  }
  if (answer == Json(true)) {
    onResult(true, "Print succeeded");
  } else if (answer.is_null() || answer == Json(false)) {
    onResult(false, "Print failed");
  } else {
    onResult(false, answerText(answer));
  }
}

}  // namespace tamberlo
