#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "features/admin/reports/report_data_holders.hpp"
#include "features/admin/reports/report_page_services.hpp"
#include "features/admin/reports/report_worker_result.hpp"
#include "features/admin/reports/resolve_line_cost.hpp"
#include "features/admin/reports/sales/sales_dashboard_figures.hpp"
#include "platform/state/subscription.hpp"

class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

namespace tamberlo {

class PosChip;
class PosPeriodSelector;

enum class DashboardChartStyle { bar, line };

// The owner's one-screen summary of a day, month, year or range of its
// own (today on every visit, not the shared report period): eight figures,
// a chart of product sales, the best sellers, categories and payment
// channels. Its sales come from the range's own source; figures are
// computed on a worker.
class ShopSalesDashboard : public QWidget {
  Q_OBJECT

 public:
  explicit ShopSalesDashboard(ReportPageServices& services, QWidget* parent = nullptr);

  const DashboardChartPeriod& chartPeriod() const { return chart_; }
  void setPeriod(const ReportPeriod& period);
  void setChartStyle(DashboardChartStyle style);
  void refresh();
  bool computing() const { return waitingFacts_ || work_.running(); }
  const std::optional<DashboardFigures>& figures() const { return figures_; }
  PosPeriodSelector* picker() const { return picker_; }

 private:
  void watchRange();
  void schedule();
  void recompute();
  void computeWith(SharedReportCatalogFacts facts);
  void showState();
  void show(DashboardFigures figures);
  // "วันนี้" for today, else the period's label.
  QString periodCaption() const;
  QWidget* chartPanel();
  QWidget* listsGrid();

  ReportPageServices& s_;
  DashboardChartPeriod chart_;
  DashboardChartStyle style_ = DashboardChartStyle::bar;
  std::shared_ptr<DashboardSales> sales_;
  std::optional<DashboardFigures> figures_;
  ReportCatalogFactsCopy catalogCopy_;
  bool waitingFacts_ = false;
  PosPeriodSelector* picker_;
  QToolButton* refresh_;
  QProgressBar* progress_;
  QLabel* message_;
  QVBoxLayout* content_;
  bool scheduled_ = false;
  ReportWorkerResult<DashboardFigures> work_{s_.scheduler};
  std::vector<Subscription> rangeWatches_;
  std::vector<Subscription> watches_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
