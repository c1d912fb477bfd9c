#include "services/catalog/import/product_import.hpp"

#include <unordered_set>

#include "platform/async/off_loop.hpp"
#include "services/catalog/import/product_import_plan.hpp"

namespace tamberlo {

namespace {

constexpr const char* kProductImportNotStored = "บันทึกข้อมูลในเครื่องไม่สำเร็จ";

using ProductImportWrites = std::vector<ProductPatchUpsert>;

bool sliceSpent(std::chrono::steady_clock::time_point end) { return std::chrono::steady_clock::now() >= end; }

}  // namespace

std::string ProductImportResult::notice() const {
  std::string text = "นำเข้าแล้ว · ใหม่ " + std::to_string(created) + " · อัปเดต " + std::to_string(updated);
  if (skipped > 0) text += " · ข้าม " + std::to_string(skipped);
  return text;
}

Future<ProductImportResult> ProductImport::run(std::string storeId,
                                               std::shared_ptr<const std::vector<ProductCsvRow>> rows) {
  const ProductImportServices services = services_;
  CatalogIndex& index = services.catalog.catalogIndexProvider();
  // The planner's look-ups hold a row or more for every line of the file:
  // freed on a worker.
  std::shared_ptr<ProductImportPlanner> planner = freedOffLoop(
      services.scheduler, ProductImportPlanner(std::move(rows), services.catalog.categoriesProvider.value(), storeId,
                                               services.clock.now()));
  while (!planner->step(index, std::chrono::steady_clock::now() + kSliceTime))
    co_await nextLoopTurn(services.scheduler);
  ProductImportPlan plan = planner->takePlan();
  planner.reset();
  ProductImportResult result{.created = plan.created, .updated = plan.updated, .skipped = plan.skipped};
  // The tables grow once, each in a turn of its own, not inside a slice:
  // room only, the catalogue stays as it is until the device answers.
  co_await nextLoopTurn(services.scheduler);
  index.reserveMoreProducts(size_t(plan.created));
  co_await nextLoopTurn(services.scheduler);
  index.reserveMoreBarcodes(size_t(plan.created));
  co_await nextLoopTurn(services.scheduler);
  services.ledger.reserve(index.length() + size_t(plan.created));
  // Shared with the store's job, not copied: a large file's records are many.
  const std::shared_ptr<const ProductImportWrites> writes = freedOffLoop(services.scheduler, std::move(plan.writes));
  const ProductPatchUpsertResult stored = co_await services.patches.upsertAll(storeId, writes);
  const std::unordered_set<std::string> refused(stored.refused.begin(), stored.refused.end());

  // What the device stored, a slice a turn, from a turn of its own: the
  // store's answer takes a turn by itself.
  co_await nextLoopTurn(services.scheduler);
  auto sliceEnd = std::chrono::steady_clock::now() + kSliceTime;
  for (const ProductPatchUpsert& write : *writes) {
    if (refused.contains(write.product.id)) continue;
    index.upsert(write.product);
    services.ledger.set(write.product.id, write.product.stock);
    if (!sliceSpent(sliceEnd)) continue;
    co_await nextLoopTurn(services.scheduler);
    sliceEnd = std::chrono::steady_clock::now() + kSliceTime;
  }
  if (refused.size() < writes->size() || writes->empty()) {
    services.catalog.categoriesProvider.set(std::move(plan.categories));
    touchCatalog(services.catalog);
  }
  if (!refused.empty()) {
    result.failure = stored.message.empty() ? kProductImportNotStored : stored.message;
    co_return result;
  }
  result.ok = true;
  co_return result;
}

}  // namespace tamberlo
