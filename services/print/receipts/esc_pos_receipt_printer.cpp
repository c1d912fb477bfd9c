/*
 * Prints a sale as one ticket per copy label. printSale reads the settings once and turns away
 * printers that are off or cannot be reached, then printCopies draws, sends and pauses, copy by
 * copy. writeSaleBody picks the document for each ticket. All copies of a print use the same
 * settings, even if the shop changes them meanwhile.
 */
#include "services/print/receipts/esc_pos_receipt_printer.hpp"

#include "core/demo_shop.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "services/print/escpos/cash_drawer_service.hpp"
#include "services/print/receipts/sale_slip.hpp"
#include "services/print/receipts/tax_document_slips.hpp"
#include "services/print/receipts/void_note.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;

constexpr auto kPauseBetweenCopies = 400ms;

// Either store id is enough to mark the demo shop, so a demo sale does not open a real shop's
// drawer.
bool opensDrawer(const Sale& sale, const ShopSettings& settings) {
  return sale.status != SaleStatus::voided && !sale.returnInfo && !DemoShop::isDemo(sale.storeId) &&
         !DemoShop::isDemo(settings.storeId) && settings.slipPrinter.openDrawerOnPrint;
}

}  // namespace

Future<void> EscPosReceiptPrinter::printSale(const Sale& sale, const ReceiptPrintOptions& options) {
  ShopSettings settings = settings_();
  const PrinterDeviceConfig& device = settings.slipPrinter.device;
  // Comes before the link check, so a printer that is off counts as done even when its link could
  // not be served.
  if (!device.enabled) return Future<void>::done();
  // A link this platform cannot serve must not pass as printed.
  if (const auto refusal = EscPosTransport::linkRefusal(device)) return Future<void>::failed(StateError(*refusal));
  // device points into settings, so it must not be used after this move.
  return printCopies(sale, options, std::move(settings));
}

// Takes its arguments by value because the coroutine can resume after the caller's sale and
// options are gone. devices_ is still reached through this, so the printer must outlive the print.
Future<void> EscPosReceiptPrinter::printCopies(Sale sale, ReceiptPrintOptions options, ShopSettings settings) {
  std::vector<std::string> labels = options.documentCopies;
  if (labels.empty()) labels.push_back("");
  const SlipPrinterConfig& printer = settings.slipPrinter;
  for (size_t copy = 0; copy < labels.size(); ++copy) {
    const bool last = copy + 1 == labels.size();
    // Declared outside the block so that the canvas is released before the waits and only the
    // bytes stay.
    std::vector<std::uint8_t> bytes;
    {
      const auto canvas = beginSlipJob(devices_.canvases, printer);
      writeSaleBody(*canvas, labels[copy], sale, settings, options);
      if (last && opensDrawer(sale, settings)) canvas->appendBytes(kDrawerPulse);
      canvas->cut(printer.cutAfterPrint);
      bytes = canvas->toBytes();
    }
    const Future<void> sent = devices_.send(bytes, printer.device);
    co_await sent;
    if (!last) {
      const Future<void> pause = delayFor(*devices_.scheduler, kPauseBetweenCopies);
      co_await pause;
    }
  }
}

void EscPosReceiptPrinter::writeSaleBody(SlipCanvas& canvas, const std::string& copyLabel, const Sale& sale,
                                         const ShopSettings& settings, const ReceiptPrintOptions& options) const {
  // The void test comes first, so a voided return or a voided sale with a buyer still prints as a
  // void note. After it, one non-blank value among tax ID, buyer name and copy label is enough for
  // the full tax invoice, unless the sale is a return.
  if (sale.status == SaleStatus::voided) {
    writeVoidNote(canvas, copyLabel, sale, settings, options.shopName);
  } else if (!sale.returnInfo &&
             !(isBlank(sale.buyerTaxId.value_or("")) && isBlank(sale.buyerName.value_or("")) && isBlank(copyLabel))) {
    writeFullTaxInvoiceBody(canvas, copyLabel, sale, settings, options.shopName);
  } else if (!sale.returnInfo) {
    writeSaleSlip(canvas, sale, settings, options, devices_.paymentQrPicture);
  } else {
    writeCreditNoteBody(canvas, copyLabel, sale, settings);
  }
}

std::unique_ptr<ReceiptPrinter> createReceiptPrinter(ReceiptPrinter::SettingsReader settings,
                                                     ReceiptPrinterDevices devices) {
  return std::make_unique<EscPosReceiptPrinter>(std::move(settings), std::move(devices));
}

}  // namespace tamberlo
