#include "services/print/receipt_printer.hpp"

#include "core/shell_errors.hpp"

namespace tamberlo {

Future<void> ReceiptPrinter::printSale(const Sale&, const ReceiptPrintOptions&) {
  const auto& device = settings().slipPrinter.device;
  if (!device.enabled || device.linkType == PrinterLinkType::bluetooth) return Future<void>::done();
  // No LAN transport yet: a print that cannot happen must not pass as printed.
  return Future<void>::failed(UnsupportedOperationError("receipt printing over the LAN is not available yet"));
}

std::unique_ptr<ReceiptPrinter> createReceiptPrinter(ReceiptPrinter::SettingsReader settings) {
  return std::make_unique<ReceiptPrinter>(std::move(settings));
}

}  // namespace tamberlo
