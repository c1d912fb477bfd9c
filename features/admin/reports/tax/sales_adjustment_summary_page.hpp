/*
 * Declares a report page that keeps its filters, two page indexes and the last finished summary as
 * its state, along with the services it works with. The setters change that state and redraw, with
 * a new background summary only where the period changes. The accessors and exports read the
 * finished summary, so they yield nothing until the first one has arrived.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/io/text_files.hpp"
#include "features/admin/parts/staff_access.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/state/subscription.hpp"
#include "platform/time/clock.hpp"
#include "services/reports/report_period.hpp"
#include "services/reports/sales_adjustment_summary.hpp"
#include "ui/frames/pos_workspace.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QVBoxLayout;

namespace tamberlo {

class PosChip;
class PosPeriodSelector;
class ReportDataHolders;
struct TillSharedState;

// The reference members are not owned, so what they refer to must outlive the page. An unset
// files.download turns the exports into no-ops.
struct SalesAdjustmentSummaryPageServices {
  TillSharedState& shared;
  StaffAccess access;
  ReportDataHolders& reports;
  Scheduler& scheduler;
  const Clock& clock;
  TextFiles files;
  std::function<void()> leave;
};

// "สรุปยกเลิกสินค้า / ใบลดหนี้": the voided bills and credit notes of a
// period as a paged table, with their totals and a per-product summary.
class SalesAdjustmentSummaryPage : public PosWorkspace {
  Q_OBJECT

 public:
  static constexpr int kRowsPerPage = 50;

  SalesAdjustmentSummaryPage(SalesAdjustmentSummaryPageServices services, std::optional<ReportPeriod> initialPeriod,
                             std::string initialQuery, QWidget* parent = nullptr);
  ~SalesAdjustmentSummaryPage() override;

  void setPeriod(const ReportPeriod& period);
  void setKind(const std::string& kind);
  void setPage(int page);
  void setProductPage(int page);
  Future<void> exportDocuments();
  Future<void> exportTaxSummary();

  // What the page shows once its summary is in; none while the first one runs.
  const std::shared_ptr<const SalesAdjustmentSummary>& summary() const { return summary_; }
  // Documents left after the kind filter, across all pages.
  std::vector<SaleRow> shownDocuments() const;
  // Zero-based and capped at the last page, so it can be lower than the page last set.
  int currentPage() const;
  int pageCount() const;
  QTableWidget* documentsTable() const { return table_; }

 private:
  void buildExportMenu();
  QWidget* documentPager();
  QWidget* productSection();
  void recompute();
  void render();
  void renderDocuments(const std::vector<SaleRow>& shown);
  void renderFigures();
  void renderProducts();
  void showDocument(const Sale& sale);
  bool allowed() const;
  QWidget* section(const QString& title, const QString& subtitle, const char* name, QWidget* content);

  // Must stay ahead of period_, whose initializer reads the clock from here.
  SalesAdjustmentSummaryPageServices s_;
  ReportPeriod period_;
  // One of "all", "voids" or "credits".
  std::string kind_ = "all";
  // The page asked for, which may lie past the end when the list shrinks; currentPage() gives the
  // one shown.
  int page_ = 0;
  int productPage_ = 0;
  // Number of the newest run; results carrying an older number are dropped.
  uint64_t generation_ = 0;
  std::shared_ptr<const SalesAdjustmentSummary> summary_;

  QToolButton* refresh_ = nullptr;
  QToolButton* export_ = nullptr;
  QWidget* content_ = nullptr;
  QLabel* refused_ = nullptr;
  PosPeriodSelector* selector_ = nullptr;
  QLineEdit* query_ = nullptr;
  std::vector<std::pair<std::string, PosChip*>> chips_;
  QLabel* countLine_ = nullptr;
  QLabel* hint_ = nullptr;
  QTableWidget* table_ = nullptr;
  QWidget* pager_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  QLabel* pageText_ = nullptr;
  QLabel* empty_ = nullptr;
  QVBoxLayout* figures_ = nullptr;
  QTableWidget* products_ = nullptr;
  QWidget* productPager_ = nullptr;
  QPushButton* productPrevious_ = nullptr;
  QPushButton* productNext_ = nullptr;
  QLabel* productPageText_ = nullptr;
  QLabel* productsEmpty_ = nullptr;
  // This and alive_ come last, so they are destroyed before the other members.
  std::vector<Subscription> watches_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
