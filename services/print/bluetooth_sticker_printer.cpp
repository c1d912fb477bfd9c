/*
 * Answers each status check at once as offline with a fixed message, ignoring the configuration.
 */
#include "services/print/bluetooth_sticker_printer.hpp"

namespace tamberlo {

Future<PrinterProbeResult> BluetoothStickerPrinter::connectionStatus(const StickerPrinterConfig&) const {
  return Future<PrinterProbeResult>::value({PrinterLinkStatus::offline, "ยังไม่ได้เชื่อมต่อบลูทูธ"});
}

}  // namespace tamberlo
