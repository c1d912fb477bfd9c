/*
 * Asks the Bluetooth and the NIIMBOT sticker printer for their connection status and checks that
 * each future is answered with an offline result and its own text.
 */
#include <gtest/gtest.h>

#include "services/print/bluetooth_sticker_printer.hpp"
#include "services/print/niimbot_sticker_printer.hpp"

namespace tamberlo {
namespace {

// Neither printer has a channel on this platform: both answer offline.
TEST(StickerPrinterStatusTest, BothAnswerOfflineWithTheirTexts) {
  StickerPrinterConfig sticker;
  // The device is enabled, on a Bluetooth link and named, so the offline answers are not due to a
  // device that is switched off.
  sticker.device.enabled = true;
  sticker.device.linkType = PrinterLinkType::bluetooth;
  sticker.device.deviceName = "B21";
  EXPECT_EQ(BluetoothStickerPrinter().connectionStatus(sticker).get(),
            (PrinterProbeResult{PrinterLinkStatus::offline, "ยังไม่ได้เชื่อมต่อบลูทูธ"}));
  EXPECT_EQ(NiimbotStickerPrinter().connectionStatus(sticker.device).get(),
            (PrinterProbeResult{PrinterLinkStatus::offline, "ยังไม่ได้เปิดใช้งานเครื่อง NIIMBOT ที่รองรับบน Android"}));
}

}  // namespace
}  // namespace tamberlo
