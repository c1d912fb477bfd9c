/*
 * Wraps the reports, their tables and CSV texts with freedOffLoop and runs building and export
 * through runInBackground, each job's closure sharing ownership of its input so the caller may let
 * go early.
 */
#include "services/reports/shop_report_builds.hpp"

#include "platform/async/off_loop.hpp"

namespace tamberlo {

std::shared_ptr<const ShopReports> shareShopReports(Scheduler& scheduler, ShopReportInputs inputs) {
  const std::shared_ptr<std::unique_ptr<const ShopReports>> held =
      freedOffLoop(scheduler, std::make_unique<const ShopReports>(std::move(inputs)));
  // Points at the reports but shares ownership of held, so the last reader to let go releases the
  // holder and the reports with it.
  return {held, held->get()};
}

Future<SharedShopReportTable> buildShopReportInBackground(Scheduler& scheduler,
                                                          std::shared_ptr<const ShopReports> reports,
                                                          ShopReportKind kind) {
  return runInBackground(scheduler, [&scheduler, reports = std::move(reports), kind]() -> SharedShopReportTable {
    return freedOffLoop(scheduler, reports->build(kind));
  });
}

Future<std::shared_ptr<const std::string>> exportShopReportInBackground(Scheduler& scheduler,
                                                                        SharedShopReportTable table) {
  return runInBackground(scheduler, [&scheduler, table = std::move(table)]() -> std::shared_ptr<const std::string> {
    return freedOffLoop(scheduler, table->exportCsv());
  });
}

}  // namespace tamberlo
