#include "features/till/header/till_device_status.hpp"

#include <algorithm>
#include <memory>

namespace tamberlo {
namespace {

PrinterProbeResult offline(std::string message) { return {PrinterLinkStatus::offline, std::move(message)}; }

Future<PrinterProbeResult> started(const std::function<Future<PrinterProbeResult>()>& probe) {
  try {
    return probe();
  } catch (...) {
    return Future<PrinterProbeResult>::error(std::current_exception());
  }
}

Future<PrinterProbeResult> stickerProbe(const TillDeviceProbes& probes, const StickerPrinterConfig& sticker) {
  if (sticker.device.linkType != PrinterLinkType::bluetooth) return probes.printer(sticker.device);
  if (sticker.bluetoothDriver == StickerBluetoothDriver::niimbot) return probes.niimbot(sticker.device);
  return probes.bluetoothSticker(sticker);
}

bool online(const DeviceStatusRow& row) { return row.result.status == PrinterLinkStatus::online; }

}  // namespace

Future<PrinterProbeResult> checkDevice(Scheduler& scheduler, bool enabled,
                                       const std::function<Future<PrinterProbeResult>()>& probe) {
  if (!enabled) return Future<PrinterProbeResult>::value(offline("ปิดใช้งาน"));
  return withTimeout(scheduler, started(probe), kDeviceProbeLimit, "device probe").onError([](std::exception_ptr) {
    return offline("หมดเวลาตรวจการเชื่อมต่อ");
  });
}

Future<std::vector<DeviceStatusRow>> probeTillDevices(Scheduler& scheduler, const TillDeviceProbes& probes,
                                                      const ShopSettings& settings) {
  const PrinterDeviceConfig slip = settings.slipPrinter.device;
  const StickerPrinterConfig sticker = settings.stickerPrinter;
  const ThaiIdCardReaderConfig reader = settings.idCardReader;
  auto slipCheck = checkDevice(scheduler, slip.enabled, [probes, slip] { return probes.printer(slip); });
  auto stickerCheck =
      checkDevice(scheduler, sticker.device.enabled, [probes, sticker] { return stickerProbe(probes, sticker); });
  auto readerCheck =
      checkDevice(scheduler, reader.device.enabled, [probes, reader] { return probes.cardReader(reader); });
  auto rows = std::make_shared<std::vector<DeviceStatusRow>>(
      std::vector<DeviceStatusRow>{{"เครื่องพิมพ์สลิป", slip.enabled, {}, slip.summary()},
                                   {"เครื่องพิมพ์สติ๊กเกอร์", sticker.device.enabled, {}, sticker.device.summary()},
                                   {"เครื่องอ่านบัตรประชาชน", reader.device.enabled, {}, reader.summary()}});
  // Each check never fails; the three are joined before the rows are given.
  return slipCheck.then([rows, stickerCheck, readerCheck](const PrinterProbeResult& r) {
    (*rows)[0].result = r;
    return stickerCheck.then([rows, readerCheck](const PrinterProbeResult& r) {
      (*rows)[1].result = r;
      return readerCheck.then([rows](const PrinterProbeResult& r) {
        (*rows)[2].result = r;
        return *rows;
      });
    });
  });
}

HeaderTone deviceTone(const std::vector<DeviceStatusRow>& rows, bool checking) {
  if (checking) return HeaderTone::amber;
  bool anyEnabled = false;
  bool notReady = false;
  for (const auto& row : rows) {
    if (!row.enabled) continue;
    if (row.result.status == PrinterLinkStatus::checking) return HeaderTone::amber;
    anyEnabled = true;
    notReady = notReady || !online(row);
  }
  if (!anyEnabled) return HeaderTone::grey;
  return notReady ? HeaderTone::red : HeaderTone::green;
}

std::string deviceStatusSummary(const std::vector<DeviceStatusRow>& rows, bool checking) {
  if (checking) return "กำลังตรวจอุปกรณ์…";
  const auto enabled = std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.enabled; });
  if (enabled == 0) return "สถานะอุปกรณ์ · ยังไม่ได้เปิดเครื่องพิมพ์/อ่านบัตร";
  const auto notOnline = std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.enabled && !online(r); });
  if (notOnline == 0) return "สถานะอุปกรณ์ · เชื่อมต่อครบ " + std::to_string(enabled) + " เครื่อง";
  return "สถานะอุปกรณ์ · มี " + std::to_string(notOnline) + " เครื่องที่ไม่พร้อม";
}

}  // namespace tamberlo
