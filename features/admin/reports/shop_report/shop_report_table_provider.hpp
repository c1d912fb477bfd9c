#pragma once

#include <functional>
#include <memory>

#include "features/admin/reports/report_page_services.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/state/subscription.hpp"
#include "services/reports/shop_report_builds.hpp"
#include "services/reports/shop_report_kind.hpp"

namespace tamberlo {

// The detailed table of one report kind for the signed-in shop and the
// shared period, kept up to date while held: it reads what the kind reads
// from the holders (the period's or the whole history's sales, the
// catalogue, this device's records, the cloud supplement), has the table
// service build it and publishes the latest table; an older build is
// dropped.
class ShopReportTableProvider {
 public:
  ShopReportTableProvider(ReportPageServices& services, ShopReportKind kind);
  ~ShopReportTableProvider();
  ShopReportTableProvider(const ShopReportTableProvider&) = delete;
  ShopReportTableProvider& operator=(const ShopReportTableProvider&) = delete;

  ShopReportKind kind() const { return kind_; }
  // Null until the first table is built.
  StateHolder<SharedShopReportTable>& table() { return table_; }
  bool building() const { return building_; }

  // Loads the kind's supplement again and, for a kind of sales, the
  // source its sales come from; not awaited.
  void refresh();

 private:
  void stale();
  Future<void> gather(uint64_t generation);
  bool readsWholeHistory() const { return kind_ == ShopReportKind::cancellations; }

  ReportPageServices& s_;
  ShopReportKind kind_;
  StateHolder<SharedShopReportTable> table_{nullptr};
  std::vector<Subscription> watches_;
  bool scheduled_ = false;
  bool building_ = false;
  uint64_t generation_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
