#pragma once

#include <functional>

#include "services/hardware/thai_id_card_reader_service.hpp"
#include "services/print/escpos/printer_probe.hpp"
#include "services/print/stickers/bluetooth_sticker_printer.hpp"
#include "services/print/stickers/direct_sticker_printer.hpp"
#include "services/print/stickers/niimbot_sticker_printer.hpp"

namespace tamberlo {

// The devices the printers page checks and prints through, each asked at
// its use: the run makes each at its first.
struct PrinterDevices {
  std::function<PrinterProbe&()> probe;
  std::function<BluetoothStickerPrinter&()> bluetoothStickers;
  std::function<NiimbotStickerPrinter&()> niimbotStickers;
  std::function<DirectStickerPrinter&()> directStickers;
  std::function<ThaiIdCardReaderService&()> cardReader;
};

}  // namespace tamberlo
