#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/time/clock.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "services/catalog/csv/product_csv.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"
#include "services/stock_levels/stock_ledger.hpp"

namespace tamberlo {

// What an import answers: the counts of its notice, or the Thai failure.
struct ProductImportResult {
  bool ok = false;
  std::string failure;
  int created = 0;
  int updated = 0;
  int skipped = 0;

  // "นำเข้าแล้ว · ใหม่ N · อัปเดต N", with " · ข้าม N" when any was skipped.
  std::string notice() const;
};

struct ProductImportServices {
  Scheduler& scheduler;
  Clock& clock;
  CatalogProviders& catalog;
  StockLedger& ledger;
  ShopProductPatchStore& patches;
};

// A product file into the shop's catalogue: the rows are planned over the
// index a slice a turn, their products stored as patches in one write, and
// only what the device stored reaches the index, the ledger and the
// categories, a slice a turn too. Runs on when its caller is gone.
class ProductImport {
 public:
  // How long the import works in one loop turn.
  static constexpr auto kSliceTime = std::chrono::milliseconds(6);

  explicit ProductImport(ProductImportServices services) : services_(services) {}

  Future<ProductImportResult> run(std::string storeId, std::shared_ptr<const std::vector<ProductCsvRow>> rows);

 private:
  ProductImportServices services_;
};

}  // namespace tamberlo
