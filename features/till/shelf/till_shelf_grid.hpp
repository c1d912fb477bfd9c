#pragma once

#include <QAbstractScrollArea>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "domain/models/catalog/product.hpp"
#include "features/till/parts/till_page_layout.hpp"
#include "features/till/shelf/till_shelf_card.hpp"

namespace tamberlo {

// The shelf's virtualised grid: card widgets exist only for the visible
// rows and one row each side, and are rebound to other products as the
// grid scrolls. In its compact form a lead widget (the page's header
// blocks and the shelf's header line) scrolls away above the cards.
class TillShelfGrid : public QAbstractScrollArea {
  Q_OBJECT

 public:
  struct Form {
    bool compact = false;
    bool arranging = false;
    bool wholesale = false;
    int level = 0;
    double windowWidth = 1280;
    double textScale = 1;
  };

  TillShelfGrid(TillCardActions actions, std::function<bool(const Product&)> canEdit, QWidget* parent = nullptr);

  void setProducts(std::shared_ptr<const std::vector<Product>> products);
  void setForm(const Form& form);
  // Compact form only; the grid takes ownership.
  void setLead(QWidget* lead);
  // Shown instead of the cards, under the lead, when the list is empty.
  void setEmptyView(QWidget* empty);
  void refreshBindings();

  ShelfGridMetrics metrics() const;
  int liveCards() const { return static_cast<int>(cards_.size()); }
  double leadHeight() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void relayout();
  void placeCells();
  TillShelfCard* takeCard(std::vector<TillShelfCard*>& spare);

  TillCardActions actions_;
  std::function<bool(const Product&)> canEdit_;
  std::shared_ptr<const std::vector<Product>> products_ = std::make_shared<std::vector<Product>>();
  Form form_;
  QWidget* lead_ = nullptr;
  QWidget* empty_ = nullptr;
  std::map<int, TillShelfCard*> cards_;  // by product index
  int generation_ = 0;
  std::map<TillShelfCard*, int> boundGeneration_;
};

}  // namespace tamberlo
