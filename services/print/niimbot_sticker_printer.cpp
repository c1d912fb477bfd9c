/*
 * Answers each status query at once with offline and a fixed message, whatever device is passed
 * in.
 */
#include "services/print/niimbot_sticker_printer.hpp"

namespace tamberlo {

Future<PrinterProbeResult> NiimbotStickerPrinter::connectionStatus(const PrinterDeviceConfig&) const {
  return Future<PrinterProbeResult>::value(
      {PrinterLinkStatus::offline, "ยังไม่ได้เปิดใช้งานเครื่อง NIIMBOT ที่รองรับบน Android"});
}

}  // namespace tamberlo
