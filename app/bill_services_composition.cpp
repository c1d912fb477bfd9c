/*
 * Assembles the three bill services from the hub's stores, printer and settings and returns each
 * by value. Every call gives a separate service, but they all work on the hub's one set of data.
 * The hub, and the dialogs passed by pointer, must outlive the services built on them.
 */
#include "app/bill_services_composition.hpp"

#include <QFile>

#include "features/till/history/bill_recalc.hpp"

namespace tamberlo {

BillManagementService billManagementService(ShopServicesComposition& hub) {
  return BillManagementService(
      {.queue = hub.saleQueueProvider(),
       .ledger = hub.stockLedgerProvider(),
       .levels = hub.stockLevelStoreProvider(),
       .catalog = hub.catalog,
       .rights = hub.staffPermissionsProvider(),
       .notifications = hub.shopNotificationLogProvider(),
       .sound = hub.posSoundServiceProvider(),
       .logger = hub.logger(),
       .printer = hub.receiptPrinterProvider(),
       .settings = hub.shopSettingsProvider,
       .reprice =
           [&hub](const Sale& bill, const std::vector<CartLine>& lines, double billDiscount) {
             // The settings are read at each repricing, so a change made after the service was
             // built counts for the next corrected bill.
             return recalcBill(bill, lines, billDiscount, hub.shopSettingsProvider.value());
           },
       // Read at the void: the sale services are given after the hub is built.
       .pushSale = [&hub](Sale sale) { return hub.saleServices().pushSale(std::move(sale)); }});
}

FinancialDocumentService financialDocumentService(ShopServicesComposition& hub, PdfPrintDialog& printDialog,
                                                  FileDialogs& files) {
  return FinancialDocumentService({.scheduler = hub.scheduler(),
                                   .printer = hub.receiptPrinterProvider(),
                                   .settings = hub.shopSettingsProvider,
                                   .printDialog = &printDialog,
                                   .files = &files});
}

TaxInvoiceService taxInvoiceService(ShopServicesComposition& hub, PdfPrintDialog& printDialog, FileDialogs& files,
                                    const AssetBundle& assets) {
  // Read once, when the service is made. If the file does not open, the mark stays unset and the
  // service is built without a fallback logo; no error is raised.
  std::optional<std::vector<std::uint8_t>> mark;
  QFile file(assets.filePath("assets/brand/tamberlo-mark.png"));
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = file.readAll();
    // QByteArray holds char, which may be signed; the conversion wraps modulo 256, so a stored
    // -119 becomes 137 (0x89), the first byte of a PNG file.
    mark = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  }
  return TaxInvoiceService({.queue = hub.saleQueueProvider(),
                            .book = hub.taxBuyerStoreProvider(),
                            .printer = hub.receiptPrinterProvider(),
                            .settings = hub.shopSettingsProvider,
                            .session = hub.sessionProvider,
                            .scheduler = hub.scheduler(),
                            .printDialog = &printDialog,
                            .files = &files,
                            .fallbackLogo = std::move(mark)});
}

}  // namespace tamberlo
