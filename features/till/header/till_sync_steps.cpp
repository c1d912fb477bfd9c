#include "features/till/header/till_sync_steps.hpp"

#include "core/shell_errors.hpp"
#include "services/catalog/shelf_state.hpp"
#include "services/members/member_store.hpp"
#include "services/promo/promotion_store.hpp"
#include "services/staff/staff_store.hpp"
#include "services/stores/expense_store.hpp"
#include "services/sync/sale_queue.hpp"
#include "services/sync/till_manual_sync.hpp"
#include "services/tax/purchase_tax_store.hpp"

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

ManualSyncSteps tillSyncSteps(const TillSyncStores& stores, MemorySaleQueue& sales, ShelfState& shelf,
                              const TillSyncSources& sources, const TillSyncRun& run) {
  const std::string storeId = run.session.storeId;
  ManualSyncSteps steps;
  steps.emplace_back("โปรโมชั่น", [stores] { return stores.promotions().refresh(); });
  steps.emplace_back("ภาษีซื้อ", [stores] { return stores.purchaseTax().refresh(); });
  steps.emplace_back("ค่าใช้จ่าย", [stores, storeId] { return failUnlessOk(stores.expenses().pullFromCloud(storeId)); });
  steps.emplace_back("ลำดับหมวดหมู่", [&shelf, storeId] { return shelf.syncCategoryOrder(storeId); });
  steps.emplace_back("ลำดับสินค้า", [&shelf, storeId] { return shelf.syncShelfOrder(storeId); });
  if (sources.pushSales && sources.pullSales) {
    steps.emplace_back("บิล", tillBillStep(sales, sources, run));
  }
  steps.emplace_back("สมาชิก", [stores, storeId] { return failUnlessOk(stores.members().pullFromCloud(storeId)); });
  steps.emplace_back("พนักงาน", [stores, storeId] { return failUnlessOk(stores.staff().reloadForSync(storeId)); });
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
