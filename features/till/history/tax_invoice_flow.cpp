#include "features/till/history/tax_invoice_flow.hpp"

#include <QFile>

#include "core/error_text.hpp"
#include "core/io/file_dialogs.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/till/history/buyer_info_page.hpp"
#include "features/till/parts/till_notice.hpp"
#include "services/bills/document_file_name.hpp"
#include "services/print/pdf/pdf_print_dialog.hpp"
#include "services/print/receipts/receipt_printer.hpp"
#include "services/print/tax_documents/tax_invoice_pdf.hpp"
#include "ui/images/asset_bundle.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo {

namespace {

constexpr double kInvoiceMarginMm = 20;

std::optional<TaxInvoicePdf::Bytes> brandMark(const AssetBundle* assets) {
  if (!assets) return std::nullopt;
  QFile file(assets->filePath("assets/brand/tamberlo-mark.png"));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  return TaxInvoicePdf::Bytes(bytes.begin(), bytes.end());
}

Future<void> printInvoiceSlips(const SalesHistoryServices& given, const SaleDetailHost& givenHost, const Sale& sale) {
  const SalesHistoryServices services = given;
  const SaleDetailHost host = givenHost;
  const Sale invoiced = sale;
  const ShopSettings settings = services.shared.shopSettingsProvider.value();
  if (!settings.slipPrinter.device.enabled) {
    showTillNotice(host.page, "ยังไม่ได้เปิดเครื่องพิมพ์สลิป — ไปที่ตั้งค่าร้าน");
    co_return;
  }
  host.setBusy(true);
  QString notice = "พิมพ์ใบกำกับ " + qs(invoiced.receiptNo) + " แล้ว (ต้นฉบับ + สำเนา)";
  try {
    co_await services.receiptPrinter().printSale(invoiced, {.shopName = settings.shopName,
                                                            .printPromptPayQr = false,
                                                            .printTransferQr = false,
                                                            .documentCopies = {"ต้นฉบับ", "สำเนา"}});
  } catch (...) {
    notice = "พิมพ์สลิปไม่สำเร็จ: " + qs(errorText(std::current_exception()));
  }
  if (!host.shown()) co_return;
  host.setBusy(false);
  showTillNotice(host.page, notice);
}

Future<void> produceInvoicePdf(const SalesHistoryServices& given, const SaleDetailHost& givenHost, const Sale& sale,
                               const BuyerInfo& givenInfo) {
  const SalesHistoryServices services = given;
  const SaleDetailHost host = givenHost;
  const Sale invoiced = sale;
  const BuyerInfo info = givenInfo;
  host.setBusy(true);
  QString notice = "สร้างใบกำกับภาษีแล้ว (ต้นฉบับ + สำเนา)";
  try {
    const std::vector<std::uint8_t> bytes = co_await TaxInvoicePdf::build(
        services.scheduler, combinedBuyerAddress(info), info.name, info.taxId, brandMark(services.assets), invoiced,
        services.shared.shopSettingsProvider.value());
    const std::string fileName = documentFileName(TaxInvoicePdf::fileName(invoiced));
    if (info.action == BuyerInvoiceAction::a4) {
      co_await services.printDialog->print(bytes, {fileName, 210, 297, kInvoiceMarginMm});
    } else {
      co_await services.files->saveFile(
          {.title = "ดาวน์โหลด PDF", .suggestedName = fileName, .bytes = std::string(bytes.begin(), bytes.end())});
    }
  } catch (...) {
    notice = "สร้างใบกำกับไม่สำเร็จ: " + qs(errorText(std::current_exception()));
  }
  if (!host.shown()) co_return;
  host.setBusy(false);
  showTillNotice(host.page, notice);
}

}  // namespace

Future<void> issueTaxInvoice(const SalesHistoryServices& given, const SaleDetailHost& givenHost,
                             const std::string& givenId, const std::string& givenStore) {
  const SalesHistoryServices services = given;
  const SaleDetailHost host = givenHost;
  MemorySaleQueue& queue = services.saleQueue;
  const SaleRow sale = queue.get(givenId, givenStore);
  if (!sale || sale->status == SaleStatus::voided) co_return;
  const auto& session = services.shared.sessionProvider.value();
  const std::string shop = session ? session->storeId : std::string();
  TaxBuyerStore& book = services.taxBuyers();
  const std::string storedTaxId = trimWhitespace(sale->buyerTaxId.value_or(""));
  const std::optional<TaxBuyer> booked =
      !shop.empty() && !storedTaxId.empty() ? book.byTaxId(shop, storedTaxId) : std::nullopt;
  const BuyerInfo initial = prefilledBuyerInfo(*sale, booked);
  const std::optional<BuyerInfo> info = co_await pushPosForm<BuyerInfo>(
      host.page, BuyerInfoPage::kTitle, new BuyerInfoPage({book, queue, services.scheduler, shop}, initial));
  if (!info || !host.shown()) co_return;

  const Sale invoiced = withBuyer(*sale, *info);
  co_await queue.update(invoiced);
  const std::string taxId = trimWhitespace(info->taxId);
  const std::string name = trimWhitespace(info->name);
  if (!shop.empty() && !taxId.empty() && !name.empty()) {
    try {
      co_await book.saveForStore({.storeId = shop,
                                  .taxId = taxId,
                                  .name = name,
                                  .address = trimWhitespace(info->address),
                                  .branch = trimWhitespace(info->branch),
                                  .phone = trimWhitespace(info->phone)});
    } catch (...) {
      if (host.shown()) {
        showTillNotice(host.page, "บันทึกสมุดผู้ซื้อไม่สำเร็จ: " + qs(errorText(std::current_exception())), 3000);
      }
    }
  }
  if (!host.shown()) co_return;
  if (info->action == BuyerInvoiceAction::slip) {
    co_await printInvoiceSlips(services, host, invoiced);
  } else {
    co_await produceInvoicePdf(services, host, invoiced, *info);
  }
}

}  // namespace tamberlo
