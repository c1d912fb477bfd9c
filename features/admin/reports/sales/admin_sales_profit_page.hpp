#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "features/admin/reports/report_page_services.hpp"
#include "features/admin/reports/report_worker_result.hpp"
#include "features/admin/reports/sales/sales_profit_figures.hpp"
#include "platform/state/subscription.hpp"
#include "ui/frames/pos_workspace.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tamberlo {

class ReportTileList;

using SharedProfitFigures = std::shared_ptr<const SalesProfitFigures>;

// "สรุปยอดขาย · ต้นทุน · กำไร": the period's goods sold, their cost and the
// profit, receipt by receipt, the counter services listed apart. Figures
// are computed on a worker; a tapped receipt opens to its lines, and the
// receipts left open stay open through period and search changes.
class AdminSalesProfitPage : public PosWorkspace {
  Q_OBJECT

 public:
  explicit AdminSalesProfitPage(ReportPageServices services, QWidget* parent = nullptr);

  bool computing() const { return waitingFacts_ || work_.running() || !partsLeft_.empty(); }
  const SalesProfitFigures& figures() const { return *figures_; }
  // Opens a closed receipt, closes an open one.
  void toggle(int row);
  bool isOpen(const std::string& saleId) const { return open_.count(saleId) > 0; }

 private:
  void addPartNextTurn();
  void addSelector();
  void addFigures();
  void addReceipts();
  void addServices();
  void schedule();
  void recompute();
  void computeWith(SharedReportCatalogFacts facts);
  void show(SharedProfitFigures figures);
  void showNote();
  void showFigures();
  void resetReceipts();
  void resetServices();
  void showServices();

  ReportPageServices s_;
  // Made and freed on workers: a year of receipts takes the loop too long to
  // copy or free.
  SharedProfitFigures figures_;
  ReportCatalogFactsCopy costCopy_;
  bool waitingFacts_ = false;
  std::shared_ptr<const ReportCatalogFacts> costs_;
  double approxCostPercent_ = 0;
  std::set<std::string> open_;
  // The costed receipts searches filter, and what they were made from.
  std::shared_ptr<const SalesProfitBase> base_;
  ReportSalesList baseSales_;
  ReportPeriod basePeriod_ = ReportPeriod::allTime();
  SharedReportCatalogFacts baseCosts_;
  double baseApprox_ = 0;
  QVBoxLayout* column_;
  QLabel* note_;
  // The parts below are null until their turn has added them.
  std::deque<std::function<void()>> partsLeft_;
  QLineEdit* search_ = nullptr;
  QVBoxLayout* figureBox_ = nullptr;
  QLabel* heading_ = nullptr;
  QWidget* empty_ = nullptr;
  ReportTileList* receipts_ = nullptr;
  QWidget* services_ = nullptr;
  QLabel* servicesLine_ = nullptr;
  ReportTileList* serviceList_ = nullptr;
  bool scheduled_ = false;
  ReportWorkerResult<SharedProfitFigures> work_{s_.scheduler};
  std::vector<Subscription> watches_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
