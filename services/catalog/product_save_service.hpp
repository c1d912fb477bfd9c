#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "domain/models/catalog/category.hpp"
#include "domain/models/catalog/product.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/time/clock.hpp"

namespace tamberlo {

class CatalogProviders;
class InventoryAlerts;
class PosSoundService;
class ShopNotificationLog;
class ShopProductPatchStore;
class StockLedger;
class CatalogIndex;

// Whether a product other than `selfId` holds `barcode` (trimmed), leading
// zeros not counting.
bool barcodeHeldByOther(const CatalogIndex& index, std::string_view barcode, const std::string& selfId);
// The code is new for the product: a new one, one without barcodes, or not
// its first barcode.
bool barcodeIsNewFor(const std::optional<Product>& product, const std::string& barcode);

// A product the device has stored enters memory in one step: its new
// category (when no category of the shop's list has its id or name), the
// catalogue, its stock and the revision every catalogue view watches.
void holdStoredProduct(CatalogProviders& catalog, StockLedger& ledger, const Product& record,
                       const std::optional<Category>& madeCategory = std::nullopt);

// The body of the "ปรับราคา" notification.
std::string priceAdjustBody(const std::string& name, double oldPrice, double newPrice);

// One product as the editor saves it: the record it built from the form.
struct ProductSaveRequest {
  std::string storeId;
  // None for a new product.
  std::optional<Product> original;
  Product record;
  // The barcode field, trimmed: checked against the other products when it
  // is new for this one.
  std::string barcode;
  // The category the record names when no category of the till's list has
  // its name; it joins the shop's list with the product.
  std::optional<Category> madeCategory;
  // The VAT switch was worked on the page.
  bool vatChosen = false;
};

// What a save answered: the stored record, or the reason in Thai. A save
// that was not checked through changed nothing; one that the device refused
// changed nothing either, but had passed its checks.
struct ProductSaveResult {
  enum class Outcome { saved, invalid, refused };
  Outcome outcome = Outcome::saved;
  std::string message;
  Product record;

  bool ok() const { return outcome == Outcome::saved; }
};

// Saves a product of the shop: checks its barcode against the catalogue,
// stores it on the device, and only then puts it into the catalogue, the
// stock ledger and the shop's category list; then the sound, the central
// contribution and the notifications a new product or a price change calls
// for. A refused write leaves every holder as it was.
class ProductSaveService {
 public:
  struct Parts {
    CatalogProviders& catalog;
    StockLedger& ledger;
    ShopProductPatchStore& patches;
    InventoryAlerts& alerts;
    ShopNotificationLog& notifications;
    PosSoundService& sound;
    Scheduler& scheduler;
    const Clock& clock;
    std::function<Future<void>(Product product)> contributeToCentral;
  };

  explicit ProductSaveService(Parts parts) : parts_(std::move(parts)) {}

  // Never fails; holds what it needs itself, so the caller may go meanwhile.
  Future<ProductSaveResult> save(ProductSaveRequest request) const;

 private:
  Parts parts_;
};

}  // namespace tamberlo
