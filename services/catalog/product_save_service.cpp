/*
 * Takes an edited product through a barcode check and an awaited device write, then updates memory
 * and announces the save. The work after the write is cut up by waits for the next loop turn, and
 * the answer comes last. An invalid barcode or a refused write returns before memory is touched.
 * The helpers for barcode checks and for taking in a stored product are free functions, and the
 * quick add at the till uses the latter too.
 */
#include "services/catalog/product_save_service.hpp"

#include <algorithm>
#include <cmath>

#include "core/format/slip_money.hpp"
#include "domain/models/common/record_text.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "services/catalog/inventory_alerts.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"
#include "services/notifications/shop_notification_log.hpp"
#include "services/sound/pos_sound_service.hpp"
#include "services/stock_levels/stock_ledger.hpp"

namespace tamberlo {
namespace {

// A smaller difference is no price change: going from 20 to 20.00005 logs nothing.
constexpr double kProductSavePriceTolerance = 0.0001;
constexpr const char* kProductSaveLocalFailure = "บันทึกข้อมูลในเครื่องไม่สำเร็จ";

ProductSaveResult productSaveAnswer(ProductSaveResult::Outcome outcome, std::string message, Product record = {}) {
  return ProductSaveResult{.outcome = outcome, .message = std::move(message), .record = std::move(record)};
}

// A new product gets its own notice and never a price notice, having no old price to compare. The
// low-stock check is given this product alone, while the near-expiry scan gets the whole shop and
// runs only if this product is near expiry.
void logSavedProduct(const ProductSaveService::Parts& parts, const ProductSaveRequest& request) {
  const Product& record = request.record;
  if (!request.original) {
    parts.alerts.logNewProductNotification(record);
  } else if (std::abs(request.original->price - record.price) > kProductSavePriceTolerance) {
    parts.notifications.logShopNotification(priceAdjustBody(record.name, request.original->price, record.price),
                                            "ปรับราคา", ShopNotificationType::priceAdjust, {.amount = record.price});
  }
  parts.alerts.checkAndLogLowStock({record.id}, request.storeId);
  if (InventoryAlerts::productIsNearExpiry(record, parts.clock.now())) {
    parts.alerts.scanAndLogNearExpiry(request.storeId);
  }
}

// Takes the parts by value: the caller may be gone before the write answers.
Future<ProductSaveResult> saveProduct(ProductSaveService::Parts parts, ProductSaveRequest request) {
  // Both references point into request, which lives in the coroutine's frame and so stays valid
  // across the waits.
  const Product& record = request.record;
  const std::optional<Product>& original = request.original;
  // An unchanged first barcode is not checked, so a product that already shares its code with
  // another can still be saved.
  if (!request.barcode.empty() && barcodeIsNewFor(original, request.barcode) &&
      barcodeHeldByOther(parts.catalog.catalogIndexProvider(), request.barcode, original ? original->id : "")) {
    co_return productSaveAnswer(ProductSaveResult::Outcome::invalid, "บาร์โค้ดนี้ใช้กับสินค้าอื่นแล้ว กรุณาเปลี่ยนเลข");
  }
  // Differences up to 1e-9 count as rounding, not as an adjustment. A new product has no earlier
  // stock and is never one.
  const bool stockAdjustment = original && std::abs(record.stock - original->stock) > 1e-9;
  // A new product always counts as configured, an existing one only if the switch was used.
  const bool vatConfigured = !original || request.vatChosen;
  const ProductPatchUpsertResult stored = co_await parts.patches.upsertAll(
      request.storeId,
      {ProductPatchUpsert{.product = record, .stockAdjustment = stockAdjustment, .vatConfigured = vatConfigured}});
  // One product was sent, so any refused entry means this one.
  if (!stored.refused.empty()) {
    co_return productSaveAnswer(ProductSaveResult::Outcome::refused,
                                stored.message.empty() ? kProductSaveLocalFailure : stored.message);
  }
  // What follows the write is spread over turns of its own: the store's own
  // completion, the holders (every catalogue view rebuilds), the sound, the
  // notifications and the caller's answer are too long for one.
  co_await nextLoopTurn(parts.scheduler);
  holdStoredProduct(parts.catalog, parts.ledger, request.record, request.madeCategory);
  co_await nextLoopTurn(parts.scheduler);
  // Its future is dropped: the save does not wait for the contribution or report how it ended.
  if (parts.contributeToCentral) parts.contributeToCentral(record);
  parts.sound.play(PosSoundEvent::saveOk);
  co_await nextLoopTurn(parts.scheduler);
  logSavedProduct(parts, request);
  co_await nextLoopTurn(parts.scheduler);
  co_return productSaveAnswer(ProductSaveResult::Outcome::saved, "", record);
}

}  // namespace

// The index lookup settles most cases: no hit means free, and a hit on another product means held.
// Only a hit on the product itself needs the full walk. If A and B share a code and the index
// answers A, saving A finds B by walking. A new product passes an empty selfId.
bool barcodeHeldByOther(const CatalogIndex& index, std::string_view barcode, const std::string& selfId) {
  const std::string typed = trimWhitespace(barcode);
  if (typed.empty()) return false;
  const Product* found = index.byBarcode(typed);
  if (!found) return false;
  if (found->id != selfId) return true;
  // The index keeps one product per code: others may share this product's.
  const std::string_view key = CatalogIndex::normalizeBarcode(typed);
  for (const Product& product : index.products()) {
    if (product.id == selfId) continue;
    for (const std::string& code : product.barcodes) {
      const std::string trimmed = trimWhitespace(code);
      // Both sides are normalized alike, and blank codes are skipped so that they match nothing.
      if (!trimmed.empty() && CatalogIndex::normalizeBarcode(trimmed) == key) return true;
    }
  }
  return false;
}

void holdStoredProduct(CatalogProviders& catalog, StockLedger& ledger, const Product& record,
                       const std::optional<Category>& madeCategory) {
  if (madeCategory) {
    const std::vector<Category>& list = catalog.categoriesProvider.value();
    // Either match is enough, so a category with a known name but a new id is not added twice.
    const bool held = std::any_of(list.begin(), list.end(), [&](const Category& c) {
      return c.id == madeCategory->id || c.name == madeCategory->name;
    });
    if (!held) {
      // Works on a copy, since the provider's list is read-only here, and hands the new list over
      // through set.
      std::vector<Category> next = list;
      next.push_back(*madeCategory);
      catalog.categoriesProvider.set(std::move(next));
    }
  }
  catalog.catalogIndexProvider().upsert(record);
  ledger.set(record.id, record.stock);
  // Comes last, so that a view woken by the new revision finds the category, product and stock
  // already in place.
  touchCatalog(catalog);
}

// Only the first barcode counts as the current one: for a product with codes A and B, entering A
// is not new but entering B is.
bool barcodeIsNewFor(const std::optional<Product>& product, const std::string& barcode) {
  return !product || product->barcodes.empty() || product->barcodes.front() != barcode;
}

std::string priceAdjustBody(const std::string& name, double oldPrice, double newPrice) {
  return name + " · " + formatSlipMoney(oldPrice) + " → " + formatSlipMoney(newPrice) + " บาท";
}

// Copies the parts for the coroutine. Most of them are references, so the objects behind them must
// outlive the save.
Future<ProductSaveResult> ProductSaveService::save(ProductSaveRequest request) const {
  return saveProduct(parts_, std::move(request));
}

}  // namespace tamberlo
