#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "domain/models/devices/printer_device_config.hpp"
#include "domain/models/devices/slip_printer_config.hpp"
#include "platform/async/future.hpp"
#include "services/print/escpos/esc_pos_transport.hpp"
#include "services/print/slips/slip_canvas.hpp"

namespace tamberlo {

// Hands a finished job to a printer: EscPosTransport::printBytes.
using SlipSender = std::function<Future<void>(const std::vector<std::uint8_t>&, const PrinterDeviceConfig&)>;
SlipSender sendThrough(EscPosTransport& transport);

// Makes the canvas of one job (width in dots, font scale).
using SlipCanvasFactory = std::function<std::unique_ptr<SlipCanvas>(int widthDots, double fontScale)>;
// The raster ticket.
std::unique_ptr<SlipCanvas> newEscPosTicket(int widthDots, double fontScale);
// A new job for the slip printer's paper and font scale, begun.
std::unique_ptr<SlipCanvas> beginSlipJob(const SlipCanvasFactory& canvases, const SlipPrinterConfig& printer);

}  // namespace tamberlo
