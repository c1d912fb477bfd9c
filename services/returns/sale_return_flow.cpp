/*
 * Prepares a return for confirmation, then records it in the cloud and on the device. The check
 * prices the draft and turns it into a request that carries the quoted amounts as the expected
 * ones. Recording hands that same request to the store, then copies the committed bill, credit
 * note and product patches into the sale queue, the patch cache, the catalogue and the stock
 * ledger.
 */
#include "services/returns/sale_return_flow.hpp"

#include <algorithm>
#include <set>

#include "core/error_text.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/uuid/uuid.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"
#include "services/returns/return_error.hpp"
#include "services/shop_rules/shop_phone.hpp"
#include "services/stock_levels/stock_ledger.hpp"
#include "services/sync/sale_queue.hpp"

namespace tamberlo {
namespace {

// A null row belongs to no shop. The shop must be passed already normalized, as only the sale's
// side is normalized here.
bool ofShop(const SaleRow& sale, const std::string& shop) { return sale && normalizePhone(sale->storeId) == shop; }

bool saleOfShopWaiting(const std::vector<SaleRow>& pending, const std::vector<SaleRow>& unstocked,
                       const std::string& shop) {
  const auto waiting = [&shop](const SaleRow& sale) { return ofShop(sale, shop); };
  return std::any_of(pending.begin(), pending.end(), waiting) ||
         std::any_of(unstocked.begin(), unstocked.end(), waiting);
}

// A map keeps the first of two equal keys; line ids appear once in ReturnQuantities, so no
// quantity is lost.
std::map<std::string, double> quantityMap(const ReturnQuantities& quantities) {
  return {quantities.begin(), quantities.end()};
}

}  // namespace

// A tick can remain after its line's quantity is gone, and the store refuses a restock id that is
// not being returned. With quantities for A and B and ticks C, A, the result is A.
std::vector<std::string> SaleReturnFlow::restockedLines(const SaleReturnDraft& draft) {
  std::set<std::string> chosen;
  for (const auto& [lineId, qty] : draft.quantities) chosen.insert(lineId);
  std::vector<std::string> restocked;
  for (const std::string& lineId : draft.restockLineIds) {
    if (chosen.contains(lineId)) restocked.push_back(lineId);
  }
  return restocked;
}

// The ledger's level replaces the catalogue's, because the store starts from this number when the
// product has no shared stock yet.
Product SaleReturnFlow::snapshotOf(const Product& product) const {
  return product.copyWith({.stock = parts_.ledger.of(product.id)});
}

// Collects every product the store will need for the restock. The choice of pack base here must
// agree with restockQuantities in the store, which fails when a base is missing from the request.
std::map<std::string, Product> SaleReturnFlow::stockSnapshots(const SaleReturnDraft& draft,
                                                              const std::vector<std::string>& restocked) const {
  const CatalogIndex& index = parts_.catalog.catalogIndexProvider();
  const std::set<std::string> wanted(restocked.begin(), restocked.end());
  std::map<std::string, Product> snapshots;
  for (const CartLine& line : draft.source.lines) {
    if (!wanted.contains(line.lineId)) continue;
    const Product* product = index.byId(line.productId);
    if (!product) throw ReturnError("ไม่พบ " + line.name + " ในคลัง กรุณาปิดคืนเข้าสต็อก");
    snapshots[product->id] = snapshotOf(*product);
    // The pack recorded on the bill's line wins over the catalogue's, and base and size come from
    // the same place. A line sold as a pack of 12 still counts 12 units if the catalogue now says
    // 10.
    const std::string baseId = line.packOfId ? *line.packOfId : product->packOfId.value_or("");
    const double packQty = line.packOfId ? line.packQty : product->packQty;
    // Written as a negation so that a NaN pack size is skipped as well.
    if (baseId.empty() || !(packQty > 0) || baseId == product->id) continue;
    const Product* base = index.byId(baseId);
    if (!base) throw ReturnError("ไม่พบสินค้าหน่วยย่อยของแพ็ก");
    snapshots[base->id] = snapshotOf(*base);
  }
  return snapshots;
}

// The draft is taken by value because the coroutine suspends at the queue and the caller's copy
// may be gone when it resumes.
Future<CheckedSaleReturn> SaleReturnFlow::check(SaleReturnDraft draft, StaffPermissionSet permissions) const {
  const std::string shop = normalizePhone(draft.storeId);
  const std::vector<SaleRow> pending = co_await parts_.queue.pending();
  if (saleOfShopWaiting(pending, parts_.queue.needingStockApplied(), shop)) {
    throw ReturnError("มีบิลขายที่ยังไม่ซิงก์หรือยังไม่ตัดสต็อก กรุณาซิงก์ให้เสร็จก่อนคืนสินค้า");
  }
  const ReturnQuote quote = quoteSaleReturn(draft.source, draft.quantities);
  // Asked before the store's validation so that the user reads which field is missing.
  // invoiceConfirmed does not travel in the request, so it has to be enforced here.
  if (trimWhitespace(draft.reason).empty()) throw ReturnError("ระบุเหตุผลการคืนสินค้า");
  if (draft.taxDocument && !draft.invoiceConfirmed) throw ReturnError("ตรวจสอบและยืนยันว่าบิลเดิมออกใบกำกับภาษีแล้ว");
  if (draft.method != PaymentMethod::cash && trimWhitespace(draft.paymentReference).empty()) {
    throw ReturnError("ระบุเลขอ้างอิงการคืนเงิน");
  }
  const std::vector<std::string> restocked = restockedLines(draft);
  // Each check makes a new id, and so a new fingerprint. A retry must reuse the request returned
  // from here; checking the draft again would make a different return. The expected amounts let
  // the store refuse if its own quote of the cloud bill differs.
  ReturnRequest request{.id = "refund_" + newUuidV4(),
                        .storeId = draft.storeId,
                        .saleId = draft.source.id,
                        .actor = draft.actor,
                        .reason = trimWhitespace(draft.reason),
                        .caseId = draft.caseId,
                        .paymentReference = trimWhitespace(draft.paymentReference),
                        .quantities = quantityMap(draft.quantities),
                        .restockLineIds = restocked,
                        .stockProducts = stockSnapshots(draft, restocked),
                        .expectedCents = quote.refundCents,
                        .expectedVatCents = quote.vatCents,
                        .method = draft.method,
                        .taxDocument = draft.taxDocument,
                        .issuerName = trimWhitespace(draft.issuerName),
                        .issuerAddress = trimWhitespace(draft.issuerAddress),
                        .issuerTaxId = trimWhitespace(draft.issuerTaxId),
                        .issuerBranch = draft.issuerBranch,
                        .buyerName = trimWhitespace(draft.buyerName),
                        .buyerAddress = trimWhitespace(draft.buyerAddress),
                        .buyerTaxId = trimWhitespace(draft.buyerTaxId)};
  SaleReturnStore::validate(request, permissions);
  co_return CheckedSaleReturn{.request = std::move(request), .quote = quote};
}

Future<RecordedSaleReturn> SaleReturnFlow::record(ReturnRequest request, StaffPermissionSet permissions) {
  RecordedSaleReturn recorded{.commit = co_await parts_.store.commit(request, std::move(permissions))};
  // The refund is already in the cloud at this point. A local failure is reported beside the
  // commit instead of thrown, so that a recorded return does not look like a failed one.
  try {
    co_await bringDeviceInLine(request, recorded.commit);
  } catch (...) {
    recorded.localFailure = errorText(std::current_exception());
  }
  // Only once the device holds the return: a cut or a refused write before
  // leaves the request to be recorded again, which repeats the local steps
  // with the same credit note.
  if (!recorded.localFailure) parts_.store.forgetPending(request);
  co_return recorded;
}

Future<void> SaleReturnFlow::bringDeviceInLine(const ReturnRequest& givenRequest, const ReturnCommit& givenCommit) {
  // Copied before the first suspension, so the later steps do not depend on the caller's objects.
  const ReturnRequest request = givenRequest;
  const ReturnCommit commit = givenCommit;
  co_await parts_.queue.cacheReturnCommit(commit.source, commit.creditNote);
  ProductPatchSet committed;
  for (const auto& [productId, patch] : commit.patches) committed.assign(productId, patch);
  co_await parts_.patches.cacheCommittedStock(request.storeId, committed);
  CatalogIndex& index = parts_.catalog.catalogIndexProvider();
  for (const auto& [productId, patch] : commit.patches) {
    const std::optional<Product> product = ShopProductPatchStore::productFromPatch(patch);
    if (!product) continue;
    index.upsert(*product);
    // Sets the level and does not add to it, so repeating these steps for the same commit counts
    // no stock twice.
    parts_.ledger.set(product->id, product->stock);
  }
  touchCatalog(parts_.catalog);
}

}  // namespace tamberlo
