/*
 * Runs the whole invoice exchange as one coroutine: find a starting buyer, wait for the form, then
 * issue and show the notices. After both waits it asks the host whether it is still shown before
 * touching it, and each early exit completes the future without a notice.
 */
#include "features/till/history/tax_invoice_flow.hpp"

#include "features/till/history/buyer_info_page.hpp"
#include "features/till/parts/till_notice.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo {

Future<void> issueTaxInvoice(const SalesHistoryServices& given, const SaleDetailHost& givenHost,
                             const std::string& givenId, const std::string& givenStore) {
  // The parameters are references that may be gone once the first co_await suspends, so the
  // coroutine works on its own copies.
  const SalesHistoryServices services = given;
  const SaleDetailHost host = givenHost;
  const std::string saleId = givenId;
  const std::string storeId = givenStore;
  const TaxInvoiceService invoices = services.taxInvoices();
  const std::optional<BuyerInfo> initial = invoices.startingBuyer(saleId, storeId);
  if (!initial) co_return;
  // The form gets the session's shop, while the invoice is issued under the `storeId` passed in.
  const std::string shop = services.shared.sessionStoreId();
  const std::optional<BuyerInfo> info = co_await pushPosForm<BuyerInfo>(
      host.page, BuyerInfoPage::kTitle,
      new BuyerInfoPage({services.taxBuyers(), services.saleQueue, services.scheduler, shop}, *initial));
  if (!info || !host.shown()) co_return;
  host.setBusy(true);
  const TaxInvoiceResult issued = co_await invoices.issue({.saleId = saleId, .storeId = storeId, .buyer = *info});
  if (!host.shown()) co_return;
  host.setBusy(false);
  if (!issued.bookNotice.empty()) showTillNotice(host.page, qs(issued.bookNotice), 3000);
  if (!issued.notice.empty()) showTillNotice(host.page, qs(issued.notice));
}

}  // namespace tamberlo
