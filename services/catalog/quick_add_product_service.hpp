#pragma once

#include <functional>
#include <string>

#include "domain/models/catalog/product.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "services/catalog/product_save_service.hpp"

namespace tamberlo {

class CatalogProviders;
class StockLedger;

// A product made at the till for a barcode the catalogue does not know:
// stored as the shop's patch first, and only once the device holds it put
// into the catalogue and the stock ledger (stock 0), announced and offered
// to the central catalogue. A refused write leaves every holder as it was,
// so no product lives only in memory.
class QuickAddProductService {
 public:
  struct Parts {
    CatalogProviders& catalog;
    StockLedger& ledger;
    Scheduler& scheduler;
    // Fails when the device refuses the patch.
    std::function<Future<void>(std::string storeId, Product product)> storePatch;
    std::function<void(const Product& product)> logNewProduct;
    // Started, never awaited.
    std::function<Future<void>(Product product)> contributeToCentral;
  };

  explicit QuickAddProductService(Parts parts) : parts_(std::move(parts)) {}

  // Answers saved with the record, or refused with the Thai reason. Never
  // fails; holds what it needs itself, so the caller may go meanwhile.
  Future<ProductSaveResult> add(std::string storeId, Product product) const;

 private:
  Parts parts_;
};

}  // namespace tamberlo
