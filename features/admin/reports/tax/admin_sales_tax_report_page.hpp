#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "features/admin/reports/report_page_services.hpp"
#include "features/admin/reports/report_worker_result.hpp"
#include "features/admin/reports/tax/sales_tax_figures.hpp"
#include "platform/async/future.hpp"
#include "platform/state/subscription.hpp"
#include "ui/frames/pos_workspace.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tamberlo {

class LazyRowList;
class SalesTaxStat;

// The figures with what the list needs of each card, made together on the
// worker: reading a year of cards' heights on the loop would be too slow.
struct SalesTaxShown {
  SalesTaxFigures figures;
  std::vector<int> closedHeights;  // each tax sale's closed card with its gap
  std::vector<int> openRows;       // the cards open when the work began, in order
};

// "สรุปรายงานภาษีขาย": the period's sales that count for output VAT, the
// credit notes and voided bills that adjust them, the VAT-able and non-VAT
// goods, and a card per receipt, with three CSV exports. Its figures are
// made on a worker from the report holders whenever they, the period or
// the search change; opened cards stay open while the page lives. It opens
// in parts, one a loop turn: the bar, the header's top, the figures, then
// the cards.
class AdminSalesTaxReportPage : public PosWorkspace {
  Q_OBJECT

 public:
  explicit AdminSalesTaxReportPage(ReportPageServices services, QWidget* parent = nullptr);
  ~AdminSalesTaxReportPage() override;

  // True until every part is in place and the latest figures are shown.
  bool computing() const { return parts_ < kParts || scheduled_ || work_.running(); }
  const SalesTaxFigures& figures() const { return shown_->figures; }
  // Opens a closed receipt card, closes an open one.
  void toggle(int row);
  bool isExpanded(const std::string& saleId) const { return expanded_.count(saleId) > 0; }
  LazyRowList* receipts() const { return list_; }
  Future<void> exportCsv();
  // Pushes the adjustment summary on this period and search.
  void openAdjustmentSummary();

 private:
  static constexpr int kParts = 3;
  void buildNextPartLater();
  void buildTop();
  void buildFigures();
  void schedule();
  void recompute();
  void present(std::shared_ptr<const SalesTaxShown> shown, uint64_t openVersion);
  void showFigures();
  void showRows();
  void showModeLine();
  QWidget* receiptRow(int row);
  int receiptRowHeight(int row) const;

  ReportPageServices s_;
  std::shared_ptr<const SalesTaxShown> shown_ = std::make_shared<const SalesTaxShown>();
  std::set<std::string> expanded_;
  std::vector<int> openRows_;  // the rows of expanded_ in the shown figures, in order
  uint64_t openVersion_ = 0;   // counts the taps, so a result made before one is known
  bool scheduled_ = false;
  int parts_ = 0;  // the parts in place after the bar: top, figures, cards

  QToolButton* export_ = nullptr;
  LazyRowList* list_ = nullptr;
  QLabel* modeLine_ = nullptr;
  QLineEdit* search_ = nullptr;
  std::vector<SalesTaxStat*> stats_;
  QVBoxLayout* headerColumn_ = nullptr;
  QLabel* heading_ = nullptr;
  QWidget* empty_ = nullptr;
  ReportWorkerResult<std::shared_ptr<const SalesTaxShown>> work_{s_.scheduler};
  std::vector<Subscription> watches_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
