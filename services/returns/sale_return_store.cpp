/*
 * Records a return in the shop's cloud documents in one transaction and keeps a copy of the
 * request on the device until the outcome is settled. Committing validates the request, stores its
 * text under the shop's key and then runs the transaction, which reads the bill again, prices the
 * return, restocks the products, numbers the credit note and writes the results together. The
 * request's id is also the credit note's document id, and its fingerprint is saved in the note, so
 * a repeated request finds the note and gets the recorded return back instead of a second refund.
 * Committing leaves the device's copy in place; it is removed by forgetPending, which
 * abandonPending calls once it has seen that no note exists.
 */
#include "services/returns/sale_return_store.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <regex>
#include <set>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "domain/models/common/record_text.hpp"
#include "services/returns/return_cents.hpp"
#include "services/returns/return_error.hpp"
#include "services/returns/shop_stock_documents.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using Patches = std::map<std::string, Json>;

// Shop time is UTC+7; a credit note belongs to the shop-time year.
constexpr std::chrono::seconds kShopOffset{25200};
// The Thai message in commitInTransaction spells this number out; change both together.
constexpr size_t kMaxRefundDocuments = 100;

bool blank(std::string_view text) { return trimWhitespace(text).empty(); }

// Characters as the user counts them: UTF-8 code points.
size_t characters(std::string_view text) {
  size_t count = 0;
  // Counts every byte that is not a continuation byte (10xxxxxx). The three bytes of "ก" count as
  // 1, and "ที่" counts as 3, since the vowel and the tone mark are code points of their own.
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

// ASCII digits only: spaces, dashes and Thai digits fail.
bool thirteenDigits(std::string_view text) {
  return text.size() == 13 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Anything missing or of the wrong type counts as a different request, so an unrelated document
// under the same id is not taken for this return.
bool sameFingerprint(const Json& creditNote, const std::string& fingerprint) {
  auto info = creditNote.find("returnInfo");
  if (info == creditNote.end() || !info->is_object()) return false;
  auto hash = info->find("requestHash");
  return hash != info->end() && hash->is_string() && hash->get<std::string>() == fingerprint;
}

std::string nowText(const DateTime& now) { return now.toUtc().toIso8601String(); }

// The quantities each restocked product gets back, pack bases included.
std::map<std::string, double> restockQuantities(const ReturnRequest& request, const std::vector<CartLine>& returned,
                                                const std::string& shop) {
  std::map<std::string, double> back;
  auto add = [&](const Product& product, double qty) {
    // The product comes from the request, not from the cloud, so its shop and numbers are checked
    // before they can reach the shared stock. NaN and infinity are refused too, as they would
    // spoil every later sum.
    if (normalizePhone(product.storeId) != shop || !std::isfinite(product.stock) || !std::isfinite(product.packQty) ||
        product.packQty < 0 || product.id.empty() || !std::isfinite(qty) || qty <= 0) {
      throw ReturnError("ข้อมูลสต็อกสินค้าไม่ถูกต้อง");
    }
    // Added up, because two lines may hold the same product or packs of the same base.
    back[product.id] += qty;
  };
  const std::set<std::string> restock(request.restockLineIds.begin(), request.restockLineIds.end());
  for (const CartLine& line : returned) {
    if (!restock.contains(line.lineId)) continue;
    auto found = request.stockProducts.find(line.productId);
    if (found == request.stockProducts.end() || found->second.id != line.productId) {
      throw ReturnError("ไม่พบสินค้าในคลัง กรุณาคืนเงินโดยไม่คืนเข้าสต็อก");
    }
    const Product& product = found->second;
    // The quote's lines carry negative quantities; the restock needs them positive.
    const double qty = -line.qty;
    add(product, qty);
    // A returned pack goes back as itself and as its units. Two packs of 12 add 2 to the pack and
    // 24 to the base. The line's own pack data wins over the product's, as in
    // SaleReturnFlow::stockSnapshots.
    const std::string baseId = line.packOfId ? *line.packOfId : product.packOfId.value_or("");
    const double packQty = line.packOfId ? line.packQty : product.packQty;
    if (!std::isfinite(packQty) || packQty < 0) throw ReturnError("ข้อมูลแพ็กในบิลเดิมไม่ถูกต้อง");
    // A base equal to the product itself would be counted twice.
    if (baseId.empty() || packQty == 0 || baseId == product.id) continue;
    auto base = request.stockProducts.find(baseId);
    if (base == request.stockProducts.end() || base->second.id != baseId) {
      throw ReturnError("ไม่พบสินค้าหน่วยย่อยของแพ็ก");
    }
    add(base->second, qty * packQty);
  }
  return back;
}

// The shared-stock patches after the restock; the ones changed are returned.
Patches restockPatches(const ReturnRequest& request, const std::map<std::string, double>& back, Json& patches,
                       const std::string& shop, const DateTime& now) {
  Patches changed;
  for (const auto& [productId, qty] : back) {
    // A missing patch, or one that is not an object, is treated as empty and built anew below.
    const Json old =
        patches.contains(productId) && patches[productId].is_object() ? patches[productId] : Json::object();
    if (!old.empty() && !ownedByShop(old, shop)) throw ReturnError("ข้อมูลคลังไม่ได้อยู่ในร้านนี้");
    const Product& product = request.stockProducts.at(productId);
    const bool shared = old.contains("stockManaged") && old["stockManaged"] == true;
    // Once the stock is shared, the cloud's level is the one to add to and the device's is
    // ignored. With 10 on the device, 7 in the cloud and 2 returned, the result is 9. If the stock
    // is not shared yet, it is 12, and the product becomes shared from then on.
    double start = product.stock;
    if (shared) {
      // A shared product without a numeric level fails here instead of falling back to the
      // device's number.
      if (!old.contains("stock") || !old["stock"].is_number()) throw ReturnError("ข้อมูลสต็อกสินค้าไม่ถูกต้อง");
      start = old["stock"].get<double>();
    }
    // The order of layers matters: the request's product first, the existing patch over it, the
    // new stock last. The other way round, an old device copy would overwrite fields already
    // changed in the cloud.
    Json patch = product.toJson();
    for (const auto& [key, value] : old.items()) patch[key] = value;
    patch["stock"] = start + qty;
    patch["stockManaged"] = true;
    // Set once, when sharing starts; an existing time is kept.
    if (!old.contains("stockManagedSince") || !old["stockManagedSince"].is_string()) {
      patch["stockManagedSince"] = nowText(now);
    }
    // The full map is what gets written back; the changed part goes to the device with the commit.
    patches[productId] = patch;
    changed[productId] = patch;
  }
  return changed;
}

int64_t counterOf(const Json& counters, const std::string& year) {
  auto it = counters.find(year);
  return it != counters.end() && it->is_number() ? it->get<int64_t>() : 0;
}

std::optional<std::string> nonEmpty(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// The credit note is a sale with negative amounts. A refund of 10700 satang with 700 VAT gives a
// total of -107.00, a VAT amount of -7.00 and a net credit of 10000. The request's expected
// amounts may be used here because checkAgainstSource has already found them equal to the quote's.
Sale buildCreditNote(const ReturnRequest& request, const Sale& source, const ReturnQuote& quote,
                     const std::string& fingerprint, const std::string& number, const DateTime& now) {
  auto info = std::make_shared<SaleReturnInfo>();
  info->sourceSaleId = source.id;
  info->sourceReceiptNo = source.receiptNo;
  info->sourceDate = source.createdAt;
  info->reason = trimWhitespace(request.reason);
  info->requestHash = fingerprint;
  info->originalNetCents = moneyCents(source.total - source.vatAmount);
  info->previousCreditNetCents = quote.previousCreditNetCents;
  info->creditNetCents = request.expectedCents - quote.vatCents;
  info->taxDocument = request.taxDocument;
  info->issuerName = request.issuerName;
  info->issuerAddress = request.issuerAddress;
  info->issuerTaxId = request.issuerTaxId;
  info->issuerBranch = request.issuerBranch;
  info->caseId = request.caseId;
  info->paymentReference = request.paymentReference;
  info->restockLineIds = request.restockLineIds;

  Sale note;
  note.id = request.id;
  note.storeId = request.storeId;
  note.soldBy = request.actor;
  note.createdAt = now;
  note.lines = quote.lines;
  note.subtotal = note.total = -static_cast<double>(request.expectedCents) / 100.0;
  note.discount = 0;
  note.vatAmount = -static_cast<double>(quote.vatCents) / 100.0;
  // A single payment carries the whole refund, so it equals the note's total and leaves no change.
  PaymentSplit refund{.method = request.method, .amount = -static_cast<double>(request.expectedCents) / 100.0};
  if (request.method == PaymentMethod::promptPay) refund.label = "เงินโอน";
  note.payments = {refund};
  note.change = 0;
  note.receiptNo = number;
  note.memberId = source.memberId;
  note.memberPhone = source.memberPhone;
  note.memberName = source.memberName;
  note.status = SaleStatus::active;
  note.buyerName = nonEmpty(request.buyerName);
  note.buyerTaxId = nonEmpty(request.buyerTaxId);
  note.buyerAddress = nonEmpty(request.buyerAddress);
  // The transaction that writes the note also writes the stock, so nothing is left to upload or
  // apply for it.
  note.cloudSynced = true;
  note.stockApplied = true;
  note.receiptPrinted = false;
  note.returnInfo = std::move(info);
  return note;
}

void checkAgainstSource(const ReturnRequest& request, const Sale& source, const ReturnQuote& quote) {
  // The quote is made from the bill as the transaction read it. If another return has changed the
  // amounts since the user confirmed, the request is refused rather than paid at a different
  // price.
  if (quote.refundCents != request.expectedCents || quote.vatCents != request.expectedVatCents) {
    throw ReturnError("ยอดหรือจำนวนคืนเปลี่ยนแล้ว กรุณาตรวจบิลเดิมก่อนคืนเงิน");
  }
  if (source.vatAmount > 0 && !request.taxDocument) throw ReturnError("บิลที่มีภาษีต้องออกใบลดหนี้ภาษี");
  const std::string sourceTaxId = trimWhitespace(source.buyerTaxId.value_or(""));
  // If the bill names a buyer by tax id, the tax credit note must name the same one; surrounding
  // spaces do not count. For a bill without a tax id, the buyer in the request is accepted as
  // given.
  if (request.taxDocument && !sourceTaxId.empty()) {
    const bool same = trimWhitespace(request.buyerTaxId) == sourceTaxId &&
                      trimWhitespace(request.buyerName) == trimWhitespace(source.buyerName.value_or("")) &&
                      trimWhitespace(request.buyerAddress) == trimWhitespace(source.buyerAddress.value_or(""));
    if (!same) throw ReturnError("ผู้ซื้อในใบลดหนี้ต้องตรงกับใบกำกับภาษีเดิม");
  }
  std::set<std::string> returnedIds;
  for (const CartLine& line : quote.lines) returnedIds.insert(line.lineId);
  std::set<std::string> seen;
  for (const std::string& id : request.restockLineIds) {
    // Each id must be one of the returned lines and appear once; insert reports a repeat through
    // its second value.
    if (!seen.insert(id).second || !returnedIds.contains(id)) throw ReturnError("รายการคืนเข้าสต็อกไม่ถูกต้อง");
  }
}

}  // namespace

// Bills and credit notes share this collection. The id becomes a path segment, which is why
// validate refuses a slash in saleId.
std::string SaleReturnStore::receiptPath(const std::string& storeId, const std::string& saleId) {
  return "shopSales/" + storeId + "/receipts/" + saleId;
}

// Pads to six digits and does not cut longer ones: year 2031 with counter 42 gives CN2031-000042,
// and counter 1234567 keeps all seven.
std::string SaleReturnStore::creditNoteNumber(int year, int64_t counter) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%06lld", static_cast<long long>(counter));
  return "CN" + std::to_string(year) + "-" + digits;
}

Future<void> SaleReturnStore::requireCloudShop(const std::string& storeId) {
  co_await scope_.requireCloud(storeId);
  DemoShop::requireCloudFeature(storeId);
}

Future<Sale> SaleReturnStore::findOriginal(std::string storeId, std::string receiptNo) {
  const std::string shop = normalizePhone(storeId);
  co_await requireCloudShop(shop);
  const std::vector<Json> found = co_await database_.findReceipt(shop, trimWhitespace(receiptNo));
  // Two bills with the same number cannot be told apart here, so anything but a single match
  // fails.
  if (found.size() != 1) throw ReturnError("ไม่พบบิล หรือเลขบิลซ้ำ กรุณาตรวจสอบประวัติขาย");
  Sale sale;
  try {
    sale = Sale::fromJson(found.front());
  } catch (const std::exception&) {
    throw ReturnError("บิลนี้คืนสินค้าไม่ได้");
  }
  // A credit note, recognised by its returnInfo, cannot itself be returned, and neither can a
  // voided bill.
  if (normalizePhone(sale.storeId) != shop || sale.returnInfo || sale.status == SaleStatus::voided) {
    throw ReturnError("บิลนี้คืนสินค้าไม่ได้");
  }
  co_return sale;
}

std::optional<ReturnRequest> SaleReturnStore::pending(const std::string& storeId) const {
  const auto stored = preferences_.getString(std::string(pref_keys::kPendingReturnPrefix) + storeId);
  // Text that cannot be read as a request gives the same answer as no text: nothing pending.
  if (!stored || stored->empty()) return std::nullopt;
  try {
    return ReturnRequest::fromJson(Json::parse(*stored));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Needs only the request and the permissions, so SaleReturnFlow::check can run it before the
// confirmation and commit runs it again.
void SaleReturnStore::validate(const ReturnRequest& r, const StaffPermissionSet& permissions) {
  const bool allowed = permissions.contains(StaffPermission::orders) &&
                       permissions.contains(StaffPermission::voidBill) &&
                       (r.restockLineIds.empty() || permissions.contains(StaffPermission::products));
  if (!allowed) throw ReturnError("ต้องมีสิทธิ์จัดการคืนสินค้า คืน/ยกเลิกบิล และปรับสต็อก");

  // The transaction compares storeId as it stands with normalized shop ids, so it must already be
  // in this ten-digit form.
  static const std::regex shopCode("^0[0-9]{9}$");
  static const std::regex refundId("^refund_[A-Za-z0-9_-]{16,64}$");
  const auto within = [](const std::string& text, size_t most) { return characters(text) <= most; };
  // Covers form and size. The last condition also refuses custom and split, which fromJson can
  // read. Length limits count characters and not bytes, so 500 Thai letters still fit in the
  // reason.
  const bool complete =
      std::regex_match(r.storeId, shopCode) && std::regex_match(r.id, refundId) && !r.saleId.empty() &&
      r.saleId.find('/') == std::string::npos && !blank(r.reason) && within(r.reason, 500) &&
      r.quantities.size() <= 300 && r.stockProducts.size() <= 600 && r.expectedCents >= 0 && r.expectedVatCents >= 0 &&
      r.expectedVatCents <= r.expectedCents && within(r.issuerName, 200) && within(r.buyerName, 200) &&
      within(r.issuerTaxId, 200) && within(r.buyerTaxId, 200) && within(r.paymentReference, 200) &&
      within(r.actor, 200) && within(r.issuerAddress, 1000) && within(r.buyerAddress, 1000) && !blank(r.actor) &&
      !blank(r.issuerName) &&
      (r.method == PaymentMethod::cash || r.method == PaymentMethod::promptPay || r.method == PaymentMethod::card);
  if (!complete) throw ReturnError("ข้อมูลการคืนเงินไม่ครบหรือไม่ถูกต้อง");

  if (r.method != PaymentMethod::cash && blank(r.paymentReference)) {
    throw ReturnError("ระบุเลขอ้างอิงการโอนคืนหรือคืนเงินผ่านผู้ให้บริการ");
  }
  if (r.taxDocument && !(thirteenDigits(r.issuerTaxId) && thirteenDigits(r.buyerTaxId) && !blank(r.issuerAddress) &&
                         !blank(r.buyerName) && !blank(r.buyerAddress))) {
    throw ReturnError("ใบลดหนี้ภาษีต้องมีชื่อ ที่อยู่ และเลขผู้เสียภาษีของร้านกับผู้ซื้อครบ");
  }
}

// The order of steps matters: the request is stored on the device before the transaction starts.
// If the connection drops with the outcome unknown, the same request, with the same id, can then
// be sent again.
Future<ReturnCommit> SaleReturnStore::commit(ReturnRequest request, StaffPermissionSet permissions) {
  co_await requireCloudShop(request.storeId);
  validate(request, permissions);
  const std::string key = std::string(pref_keys::kPendingReturnPrefix) + request.storeId;
  const auto stored = pending(request.storeId);
  // The same fingerprint means a retry and may go on. A different one would overwrite a return
  // whose outcome is still unknown.
  if (stored && stored->fingerprint() != request.fingerprint()) {
    throw ReturnError("มีรายการคืนที่ยังไม่ยืนยันผล กรุณาตรวจรายการเดิมก่อน");
  }
  const bool kept = co_await deletionGuardedSetString(fence_, preferences_, key, request.toJson().dump());
  // Without the stored copy a lost answer could not be followed up, so nothing is sent.
  if (!kept) throw ReturnError("บันทึกรายการรอตรวจสอบไม่ได้ กรุณาลองใหม่");

  // Shared, as a late attempt may still run after this call has failed.
  auto result = std::make_shared<std::optional<ReturnCommit>>();
  co_await database_.transaction(
      [this, request, result](ReturnTransaction& transaction) { return commitInto(transaction, request, result); });
  co_return std::move(**result);
}

Future<void> SaleReturnStore::commitInto(ReturnTransaction& transaction, ReturnRequest request,
                                         std::shared_ptr<std::optional<ReturnCommit>> result) {
  *result = co_await commitInTransaction(transaction, std::move(request));
}

Future<ReturnCommit> SaleReturnStore::commitInTransaction(ReturnTransaction& transaction, ReturnRequest request) {
  const std::string shop = request.storeId;
  co_await scope_.requireCloud(shop);

  // All four documents are read before the first write, so the decisions below rest on what this
  // transaction read.
  const std::optional<Json> sourceDoc = co_await transaction.get(receiptPath(shop, request.saleId));
  const std::optional<Json> noteDoc = co_await transaction.get(receiptPath(shop, request.id));
  const std::optional<Json> salesDoc = co_await transaction.get(shopSalesPath(shop));
  const std::optional<Json> patchesDoc = co_await transaction.get(productPatchesPath(shop));

  if (!sourceDoc) throw ReturnError("บิลเดิมยังไม่ซิงก์ กรุณาซิงก์ประวัติขายก่อน");
  Sale source;
  try {
    source = Sale::fromJson(*sourceDoc);
  } catch (const std::exception&) {
    throw ReturnError("บิลนี้คืนสินค้าไม่ได้");
  }
  if (source.id != request.saleId || normalizePhone(source.storeId) != shop) {
    throw ReturnError("บิลไม่ได้อยู่ในร้านนี้");
  }
  Json patches = objectField(patchesDoc, "patches");
  const std::string fingerprint = request.fingerprint();

  // The return was already recorded by an earlier attempt. This comes before the quote because the
  // bill now includes these quantities, and pricing them again could fail or give another amount.
  // Nothing is written: the caller gets the bill as it is now, the saved note and the current
  // patches of the request's products.
  if (noteDoc) {
    if (!ownedByShop(*noteDoc, shop) || !sameFingerprint(*noteDoc, fingerprint)) {
      throw ReturnError("เลขรายการนี้ถูกใช้แล้ว กรุณาตรวจประวัติการคืน");
    }
    ReturnCommit recorded{.source = source, .creditNote = Sale::fromJson(*noteDoc)};
    for (const auto& [productId, product] : request.stockProducts) {
      if (patches.contains(productId)) recorded.patches[productId] = patches[productId];
    }
    co_return recorded;
  }

  // Checked after the repeat case, so the hundredth return of a bill can still be confirmed by a
  // retry.
  if (source.refundDocumentIds.size() >= kMaxRefundDocuments) throw ReturnError("บิลนี้มีเอกสารคืนครบ 100 รายการแล้ว");
  const ReturnQuote quote = quoteSaleReturn(source, request.quoteQuantities());
  checkAgainstSource(request, source, quote);

  // One reading of the clock serves the note's date, the stock times and the year of the number.
  const DateTime now = clock_.now().toUtc();
  const std::map<std::string, double> back = restockQuantities(request, quote.lines, shop);
  // Also updates patches in place; that full map is what writeProductPatches receives below.
  const Patches changed = restockPatches(request, back, patches, shop, now);

  Json counters = objectField(salesDoc, "creditNoteCounters");
  Json since = objectField(salesDoc, "stockManagedSince");
  for (const auto& [productId, patch] : changed) since[productId] = patch.at("stockManagedSince");
  // The year is taken in shop time: 2030-12-31 at 18:30 UTC is 01:30 on 1 January 2031, so the
  // note is numbered CN2031.
  const int year = now.add(kShopOffset).year();
  const std::string yearKey = std::to_string(year);
  // The counter is raised in the same transaction that writes the note, so a failed attempt uses
  // up no number.
  const int64_t counter = counterOf(counters, yearKey) + 1;
  counters[yearKey] = counter;

  const Sale creditNote = buildCreditNote(request, source, quote, fingerprint, creditNoteNumber(year, counter), now);
  std::vector<std::string> refunds = source.refundDocumentIds;
  refunds.push_back(request.id);
  const Sale after = source.copyWith({.returnedQuantities = quote.returnedQuantities, .refundDocumentIds = refunds});

  // Asked again because the reads above were awaited; a refusal here comes before the first write.
  co_await scope_.requireCloud(shop);
  transaction.set(shopSalesPath(shop),
                  Json{{"storeId", shop}, {"creditNoteCounters", counters}, {"stockManagedSince", since}});
  transaction.set(receiptPath(shop, source.id),
                  Json{{"returnedQuantities", after.toJson()["returnedQuantities"]}, {"refundDocumentIds", refunds}});
  Json noteJson = creditNote.toJson();
  // Keeps on the note what was put back for each product, pack bases included, such as 2 for the
  // pack and 24 for its base.
  Json putBack = Json::object();
  for (const auto& [productId, qty] : back) putBack[productId] = qty;
  noteJson["managedStockQuantities"] = putBack;
  transaction.set(receiptPath(shop, request.id), noteJson, false);
  // A refund without restocking leaves the product patches unwritten.
  if (!changed.empty()) {
    writeProductPatches(transaction, shop, patches, now);
  }
  co_return ReturnCommit{.source = after, .creditNote = creditNote, .patches = changed};
}

Future<void> SaleReturnStore::abandonPending(ReturnRequest request) {
  co_await requireCloudShop(request.storeId);
  // A note in the cloud means the refund was recorded. The pending request is then kept, as
  // recording it again is how the device gets the credit note.
  const auto recorded = co_await database_.get(receiptPath(request.storeId, request.id));
  if (recorded) throw ReturnError("รายการบันทึกแล้ว กรุณาตรวจสอบรายการเดิมเพื่อรับใบลดหนี้");
  forgetPending(request);
}

void SaleReturnStore::forgetPending(const ReturnRequest& request) {
  const auto stored = pending(request.storeId);
  // Removes the stored request only if it is this one, so finishing one return cannot erase
  // another that is still waiting.
  if (stored && stored->fingerprint() == request.fingerprint()) {
    preferences_.remove(std::string(pref_keys::kPendingReturnPrefix) + request.storeId);
  }
}

}  // namespace tamberlo
