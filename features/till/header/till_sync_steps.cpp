#include "features/till/header/till_sync_steps.hpp"

#include "core/shell_errors.hpp"
#include "features/hub/till_providers.hpp"
#include "services/catalog/shelf_state.hpp"
#include "services/sync/till_manual_sync.hpp"

namespace tamberlo {
namespace {

// A result that is not ok fails its step with its message.
template <class Result>
Future<void> failUnlessOk(Future<Result> result) {
  return result.then([](const Result& r) {
    if (!r.ok) throw StateError(r.message);
  });
}

}  // namespace

ManualSyncSteps tillSyncSteps(TillProviders& hub, ShelfState& shelf, const TillSyncSources& sources,
                              const TillSyncRun& run) {
  const std::string storeId = run.session.storeId;
  ManualSyncSteps steps;
  steps.emplace_back("โปรโมชั่น", [&hub] { return hub.promotionStoreProvider().refresh(); });
  steps.emplace_back("ภาษีซื้อ", [&hub] { return hub.purchaseTaxStoreProvider().refresh(); });
  steps.emplace_back("ค่าใช้จ่าย",
                     [&hub, storeId] { return failUnlessOk(hub.expenseStoreProvider().pullFromCloud(storeId)); });
  steps.emplace_back("ลำดับหมวดหมู่", [&shelf, storeId] { return shelf.syncCategoryOrder(storeId); });
  steps.emplace_back("ลำดับสินค้า", [&shelf, storeId] { return shelf.syncShelfOrder(storeId); });
  if (sources.pushSales && sources.pullSales) {
    steps.emplace_back("บิล", tillBillStep(hub.saleQueueProvider(), sources, run));
  }
  steps.emplace_back("สมาชิก",
                     [&hub, storeId] { return failUnlessOk(hub.memberStoreProvider().pullFromCloud(storeId)); });
  steps.emplace_back("พนักงาน",
                     [&hub, storeId] { return failUnlessOk(hub.staffStoreProvider().reloadForSync(storeId)); });
  if (sources.hydrateSettingsFromCloud) {
    steps.emplace_back("ข้อมูลร้าน",
                       [sources, session = run.session] { return sources.hydrateSettingsFromCloud(session); });
  }
  if (sources.pullProductPatches && sources.applyProductPatches) {
    steps.emplace_back("สินค้า", [sources, storeId, mounted = run.mounted] {
      return sources.pullProductPatches(storeId).then([sources, storeId, mounted](const ShopCloudSyncResult& r) {
        if (!r.ok) throw StateError(r.message);
        if (mounted && !mounted()) return Future<void>::done();
        return sources.applyProductPatches(storeId).then([](int) {});
      });
    });
  }
  return steps;
}

}  // namespace tamberlo
