/*
 * Puts out a credit note or a cancellation document for a sale, as slips, through the A4 print
 * dialog or as a saved PDF. output passes a copy of the parts to answerDocument, which runs
 * produceDocument and turns whatever it throws into a failed result with a message. The checks
 * inside can therefore simply throw.
 */
#include "services/bills/financial_document_service.hpp"

#include "core/error_text.hpp"
#include "core/io/file_dialogs.hpp"
#include "core/shell_errors.hpp"
#include "services/bills/document_file_name.hpp"
#include "services/print/pdf/pdf_print_dialog.hpp"
#include "services/print/receipts/receipt_printer.hpp"
#include "services/print/tax_documents/cancellation_pdf.hpp"
#include "services/print/tax_documents/credit_note_pdf.hpp"

namespace tamberlo {

namespace {

// The A4 print sheet: 2 cm on every side.
constexpr double kDocumentMarginMm = 20;

// This is a plain function and not a coroutine, so its errors are thrown at the call itself,
// before anything reaches the printer. The two labels ask for an original and a copy.
Future<void> printDocumentSlips(ReceiptPrinter& printer, const ShopSettings& settings, const Sale& document) {
  const PrinterDeviceConfig& device = settings.slipPrinter.device;
  if (!device.enabled) throw StateError("เปิดใช้งานเครื่องพิมพ์สลิปในอุปกรณ์เชื่อมต่อก่อน");
  if (device.linkType == PrinterLinkType::bluetooth) {
    throw StateError("เครื่องพิมพ์สลิปนี้รองรับ USB / LAN หรือเลือกพิมพ์ A4");
  }
  return printer.printSale(document, {.shopName = settings.shopName,
                                      .printPromptPayQr = false,
                                      .printTransferQr = false,
                                      .documentCopies = {"ต้นฉบับ", "สำเนา"}});
}

// Takes the parts by value: the caller may be gone before the document is out.
Future<void> produceDocument(FinancialDocumentService::Parts parts, Sale document, FinancialDocumentOutput output) {
  const ShopSettings settings = parts.settings.value();
  // Return details decide the kind first: a sale that has them becomes a credit note whatever its
  // status, and one without them must be voided.
  const bool creditNote = document.returnInfo != nullptr;
  if (!creditNote && document.status != SaleStatus::voided) throw StateError("ไม่ใช่เอกสารคืนสินค้าหรือยกเลิกบิล");
  if (output == FinancialDocumentOutput::slip) {
    co_await printDocumentSlips(parts.printer, settings, document);
    co_return;
  }
  // Only the chosen branch is built, and both remaining outputs share its bytes.
  const std::vector<std::uint8_t> bytes =
      creditNote ? co_await CreditNotePdf::build(parts.scheduler, document, settings.logoBytes)
                 : co_await CancellationPdf::build(parts.scheduler, document, settings.shopName);
  const std::string fileName =
      documentFileName(creditNote ? CreditNotePdf::fileName(document) : CancellationPdf::fileName(document));
  if (output == FinancialDocumentOutput::a4) {
    // The page is 210 by 297 mm, A4 upright.
    co_await parts.printDialog->print(bytes, {fileName, 210, 297, kDocumentMarginMm});
    co_return;
  }
  co_await parts.files->saveFile(
      {.title = "ดาวน์โหลด PDF", .suggestedName = fileName, .bytes = std::string(bytes.begin(), bytes.end())});
}

Future<FinancialDocumentResult> answerDocument(FinancialDocumentService::Parts parts, Sale document,
                                               FinancialDocumentOutput output) {
  try {
    // Awaiting inside the try matters: errors raised after a suspension are caught here as well.
    co_await produceDocument(parts, std::move(document), output);
  } catch (...) {
    co_return FinancialDocumentResult{
        .ok = false, .message = FinancialDocumentService::kFailedPrefix + errorText(std::current_exception())};
  }
  co_return FinancialDocumentResult{};
}

}  // namespace

Future<FinancialDocumentResult> FinancialDocumentService::output(Sale document, FinancialDocumentOutput output) const {
  return answerDocument(parts_, std::move(document), output);
}

}  // namespace tamberlo
