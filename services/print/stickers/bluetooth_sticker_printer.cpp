/*
 * Drives sticker printers over a method channel on Android: finds devices and BLE endpoints,
 * probes the link and sends label bytes. Jobs pass through run(), which lets one job in at a time
 * by way of busy_ and turns channel errors into StateError. connectionMap() checks the settings
 * and builds the arguments for calls to a chosen printer, while endpointsOf() and devicesOf()
 * filter what the channel answers. Status queries and opening the settings screen bypass run() and
 * leave busy_ alone.
 */
#include "services/print/stickers/bluetooth_sticker_printer.hpp"

#include <QString>
#include <algorithm>
#include <regex>
#include <type_traits>

#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/channel/method_channel_error.hpp"
#include "services/print/stickers/bluetooth_mac.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kAndroidOnly = "บลูทูธพิมพ์ตรงผ่านแอป APK บน Android เท่านั้น";
constexpr const char* kBluetoothBusy = "กำลังใช้เครื่องพิมพ์บลูทูธ กรุณารอ";
constexpr const char* kPrinterInUse = "กำลังใช้งานเครื่องพิมพ์";
constexpr const char* kNotConnected = "ยังไม่ได้เชื่อมต่อบลูทูธ";

// A value as text: strings as they are, missing as empty, others by their
// JSON form.
std::string bridgeText(const Json& entry, const char* key) {
  const auto found = entry.find(key);
  if (found == entry.end() || found->is_null()) return {};
  return found->is_string() ? found->get<std::string>() : found->dump();
}

std::string channelMessage(const MethodChannelError& error, const char* fallback) {
  const auto& message = error.message();
  return message && !message->empty() ? *message : std::string(fallback);
}

// An answer that is not an array gives an empty list, and malformed entries are skipped rather
// than failing the whole search.
std::vector<BluetoothStickerEndpoint> endpointsOf(const Json& answer) {
  std::vector<BluetoothStickerEndpoint> out;
  if (!answer.is_array()) return out;
  for (const Json& entry : answer) {
    if (!entry.is_object()) continue;
    const auto kind = entry.find("withoutResponse");
    if (kind == entry.end() || !kind->is_boolean()) continue;
    // Lower-cased before the comparison below, so UUIDs that differ in letter case alone count as
    // the same.
    BluetoothStickerEndpoint endpoint{asciiLowerCase(bridgeText(entry, "service")),
                                      asciiLowerCase(bridgeText(entry, "characteristic")), kind->get<bool>()};
    if (!BluetoothStickerPrinter::validUuid(endpoint.service) ||
        !BluetoothStickerPrinter::validUuid(endpoint.characteristic)) {
      continue;
    }
    if (std::find(out.begin(), out.end(), endpoint) == out.end()) out.push_back(std::move(endpoint));
  }
  return out;
}

// QString compares UTF-16 code units, which differs from byte order beyond the basic plane:
// U+1F600 starts with D83D and sorts before U+FF21, though its UTF-8 bytes sort after.
bool byNameInCodeUnits(const BluetoothStickerDevice& a, const BluetoothStickerDevice& b) {
  return QString::fromStdString(a.name) < QString::fromStdString(b.name);
}

std::vector<BluetoothStickerDevice> devicesOf(const Json& answer) {
  std::vector<BluetoothStickerDevice> out;
  if (!answer.is_array()) return out;
  for (const Json& entry : answer) {
    if (!entry.is_object()) continue;
    // Normalized first, so one printer reported in two letter cases is listed once.
    std::string address = normalizedMac(bridgeText(entry, "address"));
    if (!isMacAddress(address)) continue;
    std::string name = trimWhitespace(bridgeText(entry, "name"));
    // A nameless printer shows its address, so the list has no blank row.
    if (name.empty()) name = address;
    const auto same =
        std::find_if(out.begin(), out.end(), [&](const BluetoothStickerDevice& d) { return d.address == address; });
    // A repeated address keeps its first entry and takes the later name.
    if (same != out.end()) {
      same->name = std::move(name);
    } else {
      out.push_back({std::move(name), std::move(address)});
    }
  }
  // Stable, so printers with equal names stay in the order they were found.
  std::stable_sort(out.begin(), out.end(), byNameInCodeUnits);
  return out;
}

}  // namespace

BluetoothStickerPrinter::BluetoothStickerPrinter(MethodChannels& channels, bool isAndroid)
    : channels_(channels), isAndroid_(isAndroid) {}

// Accepts the full 8-4-4-4-12 form in either letter case; a short form such as 180a is refused.
bool BluetoothStickerPrinter::validUuid(std::string_view text) {
  static const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$", std::regex::icase);
  return std::regex_match(text.begin(), text.end(), uuid);
}

// Throws StateError before anything is sent if the settings cannot work. With `endpoint` false the
// BLE UUIDs may still be unset, as they are before endpoints() has found them.
Json BluetoothStickerPrinter::connectionMap(const StickerPrinterConfig& config, bool endpoint) {
  const auto& device = config.device;
  if (!device.enabled || device.linkType != PrinterLinkType::bluetooth ||
      config.bluetoothDriver == StickerBluetoothDriver::niimbot) {
    throw StateError("เปิดใช้งานและเลือก Bluetooth Classic หรือ BLE ก่อน");
  }
  const std::string mac = normalizedMac(device.macAddress);
  if (!isMacAddress(mac)) throw StateError("ค้นหาและเลือกเครื่องพิมพ์บลูทูธก่อน");
  if (endpoint && config.bluetoothDriver == StickerBluetoothDriver::ble &&
      (!validUuid(config.bleServiceUuid) || !validUuid(config.bleCharacteristicUuid))) {
    throw StateError("ค้นหาและเลือกช่องส่งข้อมูล BLE ตามคู่มือเครื่องก่อน");
  }
  Json map = Json::object();
  map["address"] = mac;
  map["driver"] = toName(config.bluetoothDriver);
  map["service"] = asciiLowerCase(config.bleServiceUuid);
  map["characteristic"] = asciiLowerCase(config.bleCharacteristicUuid);
  map["withoutResponse"] = config.bleWriteWithoutResponse;
  return map;
}

void BluetoothStickerPrinter::requireAndroid() const {
  if (!isAndroid_) throw StateError(kAndroidOnly);
}

Future<Json> BluetoothStickerPrinter::invoke(const std::string& method, Json arguments) {
  return channels_.invoke(kChannel, MethodCall{method, std::move(arguments)});
}

// Holds `action` by value in the coroutine frame. The actions are lambdas that are coroutines
// themselves, and their captures must live until the awaited work ends.
template <class T, class Action>
Future<T> BluetoothStickerPrinter::run(Action action) {
  requireAndroid();
  // Stands before the try block, so a refused call does not clear the busy_ flag of the job that
  // is running.
  if (busy_) throw StateError(kBluetoothBusy);
  busy_ = true;
  std::exception_ptr failure;
  try {
    Future<T> running = action();
    if constexpr (std::is_void_v<T>) {
      co_await running;
      // Cleared before returning, so the caller can start its next job as soon as it resumes.
      busy_ = false;
      co_return;
    } else {
      T result = co_await running;
      busy_ = false;
      co_return result;
    }
  } catch (const MethodChannelError& e) {
    // Channel errors take the channel's own message, or the fallback if that is missing or empty.
    // Other exceptions pass on unchanged.
    failure = std::make_exception_ptr(StateError(channelMessage(e, "เชื่อมต่อบลูทูธไม่สำเร็จ")));
  } catch (...) {
    failure = std::current_exception();
  }
  // Both failure paths meet here, so a failed job does not leave the printer marked as busy.
  busy_ = false;
  std::rethrow_exception(failure);
}

Future<void> BluetoothStickerPrinter::printBytes(const StickerPrinterConfig& config, std::vector<std::uint8_t> bytes) {
  // The config is captured as a copy, since the job can outlast the caller's reference.
  return run<void>([this, config, bytes = std::move(bytes)]() -> Future<void> {
    if (bytes.empty()) throw StateError("ไม่มีข้อมูลป้ายสำหรับพิมพ์");
    Json arguments = connectionMap(config);
    arguments["bytes"] = Json::binary(bytes);
    const Json written = co_await invoke("writeBytes", std::move(arguments));
    // The channel must answer with the exact number of bytes sent: 500 for a 512-byte label is a
    // failure. Part of the label may be out by then, so nothing is resent here.
    if (!written.is_number_integer() || written.get<long long>() != static_cast<long long>(bytes.size())) {
      throw StateError("ส่งข้อมูลไม่ครบ ตรวจป้ายที่ออกแล้วก่อนพิมพ์ซ้ำ");
    }
  });
}

// Reports failures as an offline result carrying the error text instead of throwing, the refusal
// while another job runs included.
Future<PrinterProbeResult> BluetoothStickerPrinter::check(const StickerPrinterConfig& config) {
  try {
    co_await run<void>([this, config]() -> Future<void> {
      const Json connected = co_await invoke("connect", connectionMap(config));
      if (connected != Json(true)) throw StateError("เครื่องพิมพ์ไม่ยืนยันการเชื่อมต่อ");
    });
  } catch (...) {
    co_return PrinterProbeResult{PrinterLinkStatus::offline, errorText(std::current_exception())};
  }
  co_return PrinterProbeResult{PrinterLinkStatus::online, "เชื่อมต่อบลูทูธแล้ว · ทดสอบพิมพ์เพื่อตรวจคำสั่งและขนาดป้าย"};
}

// Does not set busy_, so a status query does not lock out a print. While a job runs it answers at
// once, without calling the channel.
Future<PrinterProbeResult> BluetoothStickerPrinter::connectionStatus(const StickerPrinterConfig& config) {
  if (busy_) co_return PrinterProbeResult{PrinterLinkStatus::checking, kPrinterInUse};
  Json status;
  try {
    requireAndroid();
    status = co_await invoke("status", connectionMap(config));
  } catch (...) {
    co_return PrinterProbeResult{PrinterLinkStatus::offline, kNotConnected};
  }
  // Only a JSON true counts; a missing key, another type or an answer that is not an object reads
  // as false.
  const auto flag = [&status](const char* key) {
    return status.is_object() && status.contains(key) && status[key] == Json(true);
  };
  // Tested before the connection, so a printer that is both connected and busy shows as in use.
  if (flag("busy")) co_return PrinterProbeResult{PrinterLinkStatus::checking, kPrinterInUse};
  if (flag("connected")) co_return PrinterProbeResult{PrinterLinkStatus::online, "เชื่อมต่อบลูทูธ"};
  co_return PrinterProbeResult{PrinterLinkStatus::offline, "ยังไม่ได้เชื่อมต่อ · กดเช็คในตั้งค่าเครื่องพิมพ์"};
}

Future<std::vector<BluetoothStickerEndpoint>> BluetoothStickerPrinter::endpoints(const StickerPrinterConfig& config) {
  return run<std::vector<BluetoothStickerEndpoint>>([this, config]() -> Future<std::vector<BluetoothStickerEndpoint>> {
    if (config.bluetoothDriver != StickerBluetoothDriver::ble) throw StateError("เลือก Bluetooth BLE ก่อน");
    // Passes false because the UUIDs are what this call looks up.
    const Json answer = co_await invoke("endpoints", connectionMap(config, false));
    co_return endpointsOf(answer);
  });
}

Future<std::vector<BluetoothStickerDevice>> BluetoothStickerPrinter::devices(StickerBluetoothDriver driver) {
  return run<std::vector<BluetoothStickerDevice>>([this, driver]() -> Future<std::vector<BluetoothStickerDevice>> {
    if (driver == StickerBluetoothDriver::niimbot) throw StateError("ใช้ปุ่มค้นหา NIIMBOT");
    // BLE printers are found by a scan, the others from the paired devices.
    const Json answer = co_await invoke(driver == StickerBluetoothDriver::ble ? "scanBle" : "pairedDevices", Json());
    co_return devicesOf(answer);
  });
}

// Bypasses run(), so the settings can be opened while a job is running; the error translation is
// therefore repeated here.
Future<void> BluetoothStickerPrinter::openSettings() {
  requireAndroid();
  try {
    co_await invoke("openSettings", Json());
  } catch (const MethodChannelError& e) {
    throw StateError(channelMessage(e, "เปิดตั้งค่าบลูทูธไม่สำเร็จ"));
  }
}

// Goes through run(), so it is refused during a job and cannot cut off a label being sent.
Future<void> BluetoothStickerPrinter::disconnect() {
  return run<void>([this]() -> Future<void> { co_await invoke("disconnect", Json()); });
}

}  // namespace tamberlo
