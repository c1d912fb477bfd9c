/*
 * Connects slip printing to the ESC/POS classes: it makes a canvas from the printer's settings and
 * wraps the transport as a plain function.
 */
#include "services/print/escpos/slip_sender.hpp"

#include "services/print/escpos/esc_pos_ticket.hpp"

namespace tamberlo {

SlipSender sendThrough(EscPosTransport& transport) {
  // The transport is captured by reference and must outlive the returned function.
  return [&transport](const std::vector<std::uint8_t>& bytes, const PrinterDeviceConfig& config) {
    return transport.printBytes(bytes, config);
  };
}

std::unique_ptr<SlipCanvas> newEscPosTicket(int widthDots, double fontScale) {
  return std::make_unique<EscPosTicket>(widthDots, fontScale);
}

std::unique_ptr<SlipCanvas> beginSlipJob(const SlipCanvasFactory& canvases, const SlipPrinterConfig& printer) {
  const int width = EscPosTicket::widthDotsOf(printer.paperSize);
  const double scale = EscPosTicket::fontScaleOf(printer.fontScale);
  // An empty factory means the raster ticket.
  auto canvas = canvases ? canvases(width, scale) : newEscPosTicket(width, scale);
  canvas->beginJob();
  return canvas;
}

}  // namespace tamberlo
