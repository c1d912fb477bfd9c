#pragma once

#include "app/shop_services_composition.hpp"
#include "core/io/file_dialogs.hpp"
#include "services/bills/bill_management_service.hpp"
#include "services/bills/financial_document_service.hpp"
#include "services/bills/tax_invoice_service.hpp"
#include "services/print/pdf/pdf_print_dialog.hpp"
#include "ui/images/asset_bundle.hpp"

namespace tamberlo {

// The corrections and voids of stored bills over the hub's stores, priced
// by the till's rules with the shop's current settings.
BillManagementService billManagementService(ShopServicesComposition& hub);

// The credit notes' and cancelled bills' documents over the hub's receipt
// printer and the system's dialogs.
FinancialDocumentService financialDocumentService(ShopServicesComposition& hub, PdfPrintDialog& printDialog,
                                                  FileDialogs& files);

// Tax invoices over the hub's sale history, buyers' book and receipt
// printer, the system's dialogs, with the program's mark for a shop
// without a logo.
TaxInvoiceService taxInvoiceService(ShopServicesComposition& hub, PdfPrintDialog& printDialog, FileDialogs& files,
                                    const AssetBundle& assets);

}  // namespace tamberlo
