#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/catalog/product.hpp"
#include "domain/models/staff/staff_permission.hpp"
#include "domain/models/staff/store_session.hpp"
#include "features/till/shelf/till_shelf_card.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/state/state_holder.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "services/catalog/device_shelf_size_store.hpp"
#include "services/catalog/shelf_state.hpp"

class QLabel;

namespace tamberlo {

class TillPaintedButton;
class TillShelfGrid;

// The card size store of a shop (none: signed out), opened for each session.
using OpenShelfSizes = std::function<std::unique_ptr<DeviceShelfSizeStore>(std::optional<std::string> storeId)>;

// What the shelf reads and whom it tells.
struct TillShelfInputs {
  ShelfState& shelf;
  CatalogProviders& catalog;
  StateHolder<bool>& wholesaleMode;
  StateHolder<std::optional<StoreSession>>& session;
  StateHolder<StaffPermissionSet>& permissions;
  OpenShelfSizes openSizes;
  TillCardActions actions;
  std::function<void(const QString& text, int ms)> notice;
};

// The till's product shelf: a header line (count or arrange text, the card
// size controls, the arrange switch) over the virtualised grid, or, in its
// compact form, all of it in one scroll view under the page's header blocks.
class TillShelf : public QWidget {
  Q_OBJECT

 public:
  TillShelf(TillShelfInputs inputs, bool compact, QWidget* lead = nullptr, QWidget* parent = nullptr);

  TillShelfGrid* grid() const { return grid_; }
  const std::vector<Product>& products() const { return *products_; }
  QString statusText() const;
  void refresh();

 private:
  QWidget* buildHeaderLine();
  QWidget* buildEmptyView();
  void openSizeStore();
  void setSize(int level);
  void toggleArrange();
  void updateHeader();
  void updateEmpty();
  void updateForm();
  bool canEdit(const Product& product) const;

  TillShelfInputs in_;
  bool compact_;
  std::shared_ptr<std::vector<Product>> products_ = std::make_shared<std::vector<Product>>();
  std::unique_ptr<DeviceShelfSizeStore> sizeStore_;
  Subscription sizeWatch_;
  TillShelfGrid* grid_ = nullptr;
  QLabel* status_ = nullptr;
  TillPaintedButton* smaller_ = nullptr;
  TillPaintedButton* larger_ = nullptr;
  QLabel* level_ = nullptr;
  TillPaintedButton* arrange_ = nullptr;
  QLabel* emptyTitle_ = nullptr;
  QLabel* emptyHint_ = nullptr;
  TillPaintedButton* showAll_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The position dialog of the shelf and the category strip: the chosen
// 1-based position, or none.
Future<std::optional<int>> promptTillMovePosition(QWidget* context, int current, int total, const QString& title,
                                                  std::function<void(const QString& text, int ms)> notice);

}  // namespace tamberlo
