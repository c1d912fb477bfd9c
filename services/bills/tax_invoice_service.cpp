/*
 * Writes a buyer onto a past sale and puts out the tax invoice for it. Control runs in a fixed
 * order: read the sale from the queue, store it with the buyer, add the buyer to the book, then
 * print slips or build the PDF. A failure to store the sale ends the run, while later failures
 * turn into notices on a result that still counts as issued. The form's starting values come from
 * the same queue and book, without writing to either.
 */
#include "services/bills/tax_invoice_service.hpp"

#include "core/error_text.hpp"
#include "core/io/file_dialogs.hpp"
#include "domain/models/common/record_text.hpp"
#include "services/bills/document_file_name.hpp"
#include "services/print/pdf/pdf_print_dialog.hpp"
#include "services/print/receipts/receipt_printer.hpp"
#include "services/print/tax_documents/tax_invoice_pdf.hpp"
#include "services/tax/tax_buyer_store.hpp"

namespace tamberlo {

namespace {

using InvoiceOutcome = TaxInvoiceResult::Outcome;

constexpr double kInvoiceMarginMm = 20;

// An empty string stands for no open session; both callers then leave the book alone.
std::string sessionShop(const StateHolder<std::optional<StoreSession>>& session) {
  const auto& current = session.value();
  return current ? current->storeId : std::string();
}

// The buyer joins the shop's book when the form gave a tax id and a name;
// answers the notice of a book that refused it.
Future<std::string> bookBuyer(TaxBuyerStore& book, std::string shop, BuyerInfo info) {
  const std::string taxId = trimWhitespace(info.taxId);
  const std::string name = trimWhitespace(info.name);
  // A skipped buyer gives the same empty answer as a saved one, so the cashier sees no notice for
  // it.
  if (shop.empty() || taxId.empty() || name.empty()) co_return std::string();
  try {
    co_await book.saveForStore({.storeId = shop,
                                .taxId = taxId,
                                .name = name,
                                .address = trimWhitespace(info.address),
                                .branch = trimWhitespace(info.branch),
                                .phone = trimWhitespace(info.phone)});
  } catch (...) {
    co_return "บันทึกสมุดผู้ซื้อไม่สำเร็จ: " + errorText(std::current_exception());
  }
  co_return std::string();
}

// The settings and the sale are taken by value, so they stay in the coroutine's frame while the
// printer is awaited.
Future<std::string> printInvoiceSlips(ReceiptPrinter& printer, ShopSettings settings, Sale invoiced) {
  // Answered as a notice and not as an error, because the buyer is already stored on the sale by
  // now.
  if (!settings.slipPrinter.device.enabled) co_return "ยังไม่ได้เปิดเครื่องพิมพ์สลิป — ไปที่ตั้งค่าร้าน";
  try {
    co_await printer.printSale(invoiced, {.shopName = settings.shopName,
                                          .printPromptPayQr = false,
                                          .printTransferQr = false,
                                          .documentCopies = {"ต้นฉบับ", "สำเนา"}});
  } catch (...) {
    co_return "พิมพ์สลิปไม่สำเร็จ: " + errorText(std::current_exception());
  }
  co_return "พิมพ์ใบกำกับ " + invoiced.receiptNo + " แล้ว (ต้นฉบับ + สำเนา)";
}

Future<std::string> produceInvoicePdf(TaxInvoiceService::Parts parts, Sale invoiced, BuyerInfo info) {
  try {
    const std::vector<std::uint8_t> bytes =
        co_await TaxInvoicePdf::build(parts.scheduler, combinedBuyerAddress(info), info.name, info.taxId,
                                      parts.fallbackLogo, invoiced, parts.settings.value());
    const std::string fileName = documentFileName(TaxInvoicePdf::fileName(invoiced));
    // Slips are handled in issueInvoice before this point, so whatever is not an A4 print is saved
    // as a file.
    if (info.action == BuyerInvoiceAction::a4) {
      co_await parts.printDialog->print(bytes, {fileName, 210, 297, kInvoiceMarginMm});
    } else {
      co_await parts.files->saveFile(
          {.title = "ดาวน์โหลด PDF", .suggestedName = fileName, .bytes = std::string(bytes.begin(), bytes.end())});
    }
  } catch (...) {
    co_return "สร้างใบกำกับไม่สำเร็จ: " + errorText(std::current_exception());
  }
  co_return std::string("สร้างใบกำกับภาษีแล้ว (ต้นฉบับ + สำเนา)");
}

// Takes the parts by value: the caller may be gone before the invoice is out.
Future<TaxInvoiceResult> issueInvoice(TaxInvoiceService::Parts parts, TaxInvoiceRequest request) {
  const SaleRow sale = parts.queue.get(request.saleId, request.storeId);
  // A default result has the outcome skipped and no notices.
  if (!sale || sale->status == SaleStatus::voided) co_return TaxInvoiceResult{};
  const Sale invoiced = withBuyer(*sale, request.buyer);
  try {
    // Stored before anything is printed, so a failed update leaves no paper naming a buyer the
    // sale does not have.
    co_await parts.queue.update(invoiced);
  } catch (...) {
    co_return TaxInvoiceResult{.outcome = InvoiceOutcome::failed,
                               .notice = "ทำรายการไม่สำเร็จ: " + errorText(std::current_exception())};
  }
  TaxInvoiceResult result{.outcome = InvoiceOutcome::issued};
  // The book is the one of the session's store, not of request.storeId. A refusal comes back as
  // text, so the output below still runs.
  result.bookNotice = co_await bookBuyer(parts.book, sessionShop(parts.session), request.buyer);
  if (request.buyer.action == BuyerInvoiceAction::slip) {
    result.notice = co_await printInvoiceSlips(parts.printer, parts.settings.value(), invoiced);
  } else {
    result.notice = co_await produceInvoicePdf(parts, invoiced, request.buyer);
  }
  co_return result;
}

}  // namespace

std::optional<BuyerInfo> TaxInvoiceService::startingBuyer(const std::string& saleId, const std::string& storeId) const {
  const SaleRow sale = parts_.queue.get(saleId, storeId);
  if (!sale || sale->status == SaleStatus::voided) return std::nullopt;
  const std::string shop = sessionShop(parts_.session);
  const std::string storedTaxId = trimWhitespace(sale->buyerTaxId.value_or(""));
  // The book is asked only with an open session and a tax id left after trimming; otherwise the
  // form is filled from the sale alone.
  const std::optional<TaxBuyer> booked =
      !shop.empty() && !storedTaxId.empty() ? parts_.book.byTaxId(shop, storedTaxId) : std::nullopt;
  return prefilledBuyerInfo(*sale, booked);
}

Future<TaxInvoiceResult> TaxInvoiceService::issue(TaxInvoiceRequest request) const {
  // Passing parts_ copies it into the coroutine, which therefore does not depend on this service
  // staying alive.
  return issueInvoice(parts_, std::move(request));
}

}  // namespace tamberlo
