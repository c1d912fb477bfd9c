#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "features/admin/stock/sunk_cost_report.hpp"
#include "ui/frames/pos_workspace.hpp"

class QLabel;
class QScrollArea;
class QStackedWidget;

namespace tamberlo {

class Clock;
class HttpClient;
class LazyRowList;
class Scheduler;
class MemorySaleQueue;
class StockLedger;
class SunkCostRangeCard;
struct TillSharedState;

struct SunkCostPageServices {
  TillSharedState& shared;
  StockLedger& ledger;
  MemorySaleQueue& sales;
  Scheduler& scheduler;
  Clock& clock;
  // Product pictures at a web address; none: the fallback.
  HttpClient* pictures = nullptr;
  std::function<void()> back;
};

// The slow-moving stock: every product by the days since the last bill on
// this device sold it, in six ranges, with the cost its stock ties up. The
// report is worked out on a worker from a copy of what the loop holds, and
// again at every catalogue revision and every change of the sale queue.
class AdminSunkCostPage : public PosWorkspace {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "สินค้าขายไม่ออก";

  explicit AdminSunkCostPage(SunkCostPageServices services, QWidget* parent = nullptr);
  ~AdminSunkCostPage() override;

  void selectRange(size_t range);
  size_t selectedRange() const { return selected_; }
  // Whether a report is being worked out.
  bool building() const { return building_; }
  bool hasReport() const { return static_cast<bool>(report_); }
  const SunkCostReport& report() const { return *report_; }
  SunkCostRangeCard* card(size_t range) const { return cards_[range]; }
  LazyRowList* list() const { return list_; }
  QLabel* emptyLabel() const { return empty_; }

  static QString cardText(const SunkCostRange& range);

 private:
  void refresh();
  void show(std::shared_ptr<const SunkCostReport> report);
  void showRange();
  QWidget* buildRow(int row);

  SunkCostPageServices services_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  size_t selected_ = 0;
  std::shared_ptr<const SunkCostReport> report_;
  bool building_ = false;
  bool stale_ = false;
  std::vector<SunkCostRangeCard*> cards_;
  QScrollArea* stripScroll_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  LazyRowList* list_ = nullptr;
  QLabel* empty_ = nullptr;
};

}  // namespace tamberlo
