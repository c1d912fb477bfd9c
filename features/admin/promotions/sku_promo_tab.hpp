#pragma once

#include <QWidget>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "features/hub/till_shared_state.hpp"
#include "services/catalog/sku_promo_price_service.hpp"

class QGridLayout;
class QLabel;
class QListView;
class QPushButton;

namespace tamberlo {

class Scheduler;
class SkuPromoListModel;
struct Product;
class CatalogProviders;

// The second tab of the promotions page: every product's own promo price,
// in name order, with a switch per row and two switches for all. Switches
// change the catalogue index only; the price page stores the product.
class SkuPromoTab : public QWidget {
  Q_OBJECT

 public:
  // Products switched per turn of the loop by the buttons for all.
  static constexpr size_t kBulkChunk = SkuPromoPriceService::kBulkChunk;
  static constexpr int kWideHeader = 600;
  // Loop time a turn of the sort's name copy may take: copying strings
  // slows down with the machine's memory traffic, so the slice is timed.
  static constexpr std::chrono::milliseconds kNameCopySlice{6};

  SkuPromoTab(TillSharedState& shared, SkuPromoPriceService prices, Scheduler& scheduler, QWidget* parent = nullptr);
  ~SkuPromoTab() override;

  SkuPromoListModel* model() const { return model_; }
  QListView* list() const { return list_; }
  QLabel* header() const { return header_; }
  QPushButton* allOn() const { return allOn_; }
  QPushButton* allOff() const { return allOff_; }
  // Whether the name order is being worked out.
  bool sorting() const { return sorting_; }
  bool bulkRunning() const { return bulkRunning_; }
  // Whether the buttons sit beside the text on one line.
  bool headerOnOneLine() const { return oneLine_; }

  void toggleRow(int row);
  void bulkToggle(bool on);
  void openRow(int row);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void onCatalogChanged(int64_t revision);
  void rescan();
  // The next bump is this tab's own change of that many switches.
  void expectOwnChange(int64_t promoDelta);
  struct NameCopy {
    int64_t revision = 0;
    std::vector<const Product*> products;
    std::vector<std::pair<std::string, std::string>> idsAndNames;
  };
  void sortOffLoop();
  void copyNames(std::shared_ptr<NameCopy> copy);
  void placeHeader(bool oneLine);

  TillSharedState& shared_;
  SkuPromoPriceService prices_;
  Scheduler& scheduler_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  SkuPromoListModel* model_;
  QListView* list_;
  QLabel* header_;
  QPushButton* allOn_;
  QPushButton* allOff_;
  QGridLayout* headerGrid_;
  bool oneLine_ = false;
  // The (id, name) pairs in index order that the shown order was sorted from.
  std::vector<std::pair<std::string, std::string>> sortedFrom_;
  bool sorting_ = false;
  bool resortAfter_ = false;
  struct KnownChange {
    int64_t revision;
    int64_t promoDelta;
  };
  std::optional<KnownChange> known_;
  int64_t promoCount_ = 0;
  uint64_t scans_ = 0;
  bool bulkRunning_ = false;
};

}  // namespace tamberlo
