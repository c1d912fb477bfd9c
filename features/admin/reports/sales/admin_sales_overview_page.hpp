#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "features/admin/reports/report_page_services.hpp"
#include "features/admin/reports/report_worker_result.hpp"
#include "features/admin/reports/sales/sales_overview_figures.hpp"
#include "platform/async/future.hpp"
#include "platform/state/subscription.hpp"
#include "ui/frames/pos_workspace.hpp"

class QVBoxLayout;

namespace tamberlo {

// "รายงานยอดขาย": the product sales of the shared period, its bills, cost,
// profit and margin, the open shift, sales by time, payment and product,
// and the members' store credit; exports the period's receipts as CSV.
// The figures are computed on a worker from the shared sales list; a newer
// change drops an older result.
class AdminSalesOverviewPage : public PosWorkspace {
  Q_OBJECT

 public:
  explicit AdminSalesOverviewPage(ReportPageServices services, QWidget* parent = nullptr);
  ~AdminSalesOverviewPage() override;

  // The download action.
  Future<void> exportCsv();
  // True until the figures are computed and every panel is in place.
  bool computing() const { return waitingFacts_ || work_.running() || !panelsLeft_.empty(); }
  const std::optional<SalesOverviewFigures>& figures() const { return figures_; }

 private:
  void schedule();
  void recompute();
  void computeWith(SharedReportCatalogFacts facts);
  void show(SalesOverviewFigures figures);
  void showFailure(const QString& message);
  void clearReport();
  void dropFigures();
  void addPanelNextTurn(uint64_t shown);
  void afterPaintPass(uint64_t shown);
  QWidget* cards() const;
  QWidget* shiftPanel() const;
  QWidget* periodPanel() const;
  QWidget* paymentPanel() const;
  QWidget* productPanel() const;
  QWidget* creditPanel() const;

  ReportPageServices s_;
  QVBoxLayout* report_;
  std::optional<SalesOverviewFigures> figures_;
  ReportPeriod shownPeriod_ = ReportPeriod::allTime();
  // The panels of the shown figures not yet in place, and which showing
  // they belong to.
  std::deque<std::function<QWidget*()>> panelsLeft_;
  uint64_t shown_ = 0;
  ReportCatalogFactsCopy costCopy_;
  bool waitingFacts_ = false;
  bool scheduled_ = false;
  ReportWorkerResult<SalesOverviewFigures> work_{s_.scheduler};
  std::vector<Subscription> watches_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
