#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "features/admin/stock/pack_stock_links.hpp"
#include "platform/async/future.hpp"
#include "services/stock/pack_stock_service.hpp"
#include "ui/frames/pos_workspace.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace tamberlo {

class Clock;
class LazyRowList;
class StockLedger;
struct TillSharedState;

struct PackStockPageServices {
  TillSharedState& shared;
  StockLedger& ledger;
  // Links, unlinks and breaks packs.
  PackStockService packs;
  Clock& clock;
  std::function<void()> back;
};

// Links a pack product (a crate, pack or box) to the product holding its
// pieces, and breaks packs in stock into pieces. Every change is stored as
// product patches, so it outlives the next catalogue load, and enters the
// catalogue and the ledger once the device holds it.
class AdminPackStockPage : public PosWorkspace {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "ผูกสต็อก ลัง · แพ็ค · กล่อง";

  explicit AdminPackStockPage(PackStockPageServices services, QWidget* parent = nullptr);
  ~AdminPackStockPage() override;

  void setFilter(PackFilter filter);
  Future<void> openAddLink();
  Future<void> openEditLink(const PackLinkRow& row);
  Future<void> saveLink(Product pack, Product piece, double qty, std::string unit);
  Future<void> unlink(Product pack);
  Future<void> breakPack(PackLinkRow row);

  const std::vector<PackLinkRow>& links() const { return rows_; }
  QLineEdit* search() const { return search_; }
  LazyRowList* list() const { return list_; }
  QLabel* emptyLabel() const { return empty_; }
  QPushButton* chip(PackFilter filter) const { return chips_[static_cast<size_t>(filter)]; }
  QPushButton* addButton() const { return fab_; }

 private:
  void rebuild();
  QWidget* buildCard(int row);
  std::string shopId() const;
  void notice(const std::string& text);
  bool open() const { return *alive_; }

  PackStockPageServices services_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  PackFilter filter_ = PackFilter::all;
  std::vector<PackLinkRow> rows_;
  std::vector<QPushButton*> chips_;
  QLineEdit* search_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  LazyRowList* list_ = nullptr;
  QLabel* empty_ = nullptr;
  QPushButton* fab_ = nullptr;
};

}  // namespace tamberlo
