#pragma once

#include <QPointer>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "features/till/history/sales_history_index.hpp"
#include "features/till/history/sales_history_services.hpp"
#include "ui/frames/pos_workspace.hpp"

class QBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace tamberlo {

class PosChip;
class PosPeriodSelector;
class SalesHistoryModel;

// The till's list of past bills of the signed-in shop: one shop day at
// first, stepped or picked, searched and filtered by kind, with the count
// and net of what is shown. A query runs over a kept index of the shop's
// bills in slices, so a year of bills never holds the loop.
class SalesHistoryPage : public PosWorkspace {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "ประวัติการขาย";
  static constexpr const char* kPullFailed = "โหลดประวัติจากคลาวด์ไม่ครบ · แสดงข้อมูลที่มีในเครื่อง";
  // Above this many bills the index is built on a worker.
  static constexpr size_t kIndexOnLoopLimit = 2000;
  // Bills a query looks at in one loop turn.
  static constexpr size_t kScanPerTurn = 8000;

  // `onBack` leaves a page that has nothing beneath it.
  explicit SalesHistoryPage(SalesHistoryServices services, std::function<void()> onBack = {},
                            QWidget* parent = nullptr);
  ~SalesHistoryPage() override;

  void pullShopSales();
  void changeDay(int days);
  void setPeriod(const ReportPeriod& period);
  void setKind(HistoryKind kind);
  void openDetail(const SaleRow& sale);

  const ReportPeriod& period() const { return period_; }
  SalesHistoryModel* model() const { return model_; }
  // Made on a turn after the page's content.
  QListView* list() const { return list_; }
  // Whether a query or an index build is still running.
  bool querying() const { return querying_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  SalesHistoryPage(SalesHistoryServices services, QToolButton* sync, std::function<void()> onBack, QWidget* parent);
  // Runs `step` on the loop's next turn while the page lives.
  void later(void (SalesHistoryPage::*step)());
  void fillContent();
  void fillFilters();
  void fillSearch();
  void buildContent(QWidget* content);
  void placeSearchRow();
  QWidget* buildSummary();
  QWidget* buildFilters();
  QBoxLayout* buildSearchRow();
  QWidget* buildEmptyState();
  QWidget* buildDenied();
  QWidget* buildOffline();
  void buildList();
  // Pops the page when it was pushed, else leaves through `leave`.
  void goBack(const std::function<void()>& leave);
  void onPermissions();
  void onList();
  void useIndex(std::shared_ptr<const SalesHistoryIndex> index);
  void requery();
  void runScan(uint64_t generation);
  void apply(SalesHistoryTally tally);
  void refreshVisibleRows();
  void updateFilters();
  void updateStatus();
  void updateEmptyState();
  void resetFilter();
  bool loading() const;
  std::string sessionStoreId() const;
  CivilDate today() const;

  SalesHistoryServices services_;
  ReportPeriod period_;
  HistoryKind kind_ = HistoryKind::all;
  bool pulling_ = false;
  std::optional<std::string> message_;
  bool pulledOnce_ = false;

  ReportSalesList indexedList_;
  std::string indexedStore_;
  std::shared_ptr<const SalesHistoryIndex> index_ = std::make_shared<const SalesHistoryIndex>();
  // The one period the index holds while the whole history is still being
  // indexed; none once it holds every bill.
  std::optional<ReportPeriod> indexedPeriod_;
  std::unique_ptr<SalesHistoryScan> scan_;
  uint64_t indexGeneration_ = 0;
  uint64_t queryGeneration_ = 0;
  bool querying_ = false;
  SalesHistoryTally shown_;

  QStackedWidget* stack_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* denied_ = nullptr;
  QBoxLayout* contentLayout_ = nullptr;
  QBoxLayout* topLayout_ = nullptr;
  QBoxLayout* filtersLayout_ = nullptr;
  QToolButton* sync_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* net_ = nullptr;
  PosPeriodSelector* selector_ = nullptr;
  QPushButton* previousDay_ = nullptr;
  QPushButton* nextDay_ = nullptr;
  QPushButton* todayButton_ = nullptr;
  QLineEdit* search_ = nullptr;
  QBoxLayout* searchRow_ = nullptr;
  QWidget* chipStrip_ = nullptr;
  std::array<PosChip*, 4> chips_{};
  QProgressBar* progress_ = nullptr;
  QWidget* offline_ = nullptr;
  QStackedWidget* listStack_ = nullptr;
  QListView* list_ = nullptr;
  SalesHistoryModel* model_ = nullptr;
  QWidget* emptyState_ = nullptr;
  QLabel* emptyTitle_ = nullptr;
  QLabel* emptyText_ = nullptr;
  QPushButton* emptyButton_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Opens the history: through the router when one is given (it shows the
// page on "/till/history"), else on the navigator nearest to `context`.
// Completes when the page is closed.
Future<void> showSalesHistorySheet(QWidget* context, std::function<void(const std::string&)> routerPush,
                                   std::function<QWidget*()> page);

}  // namespace tamberlo
