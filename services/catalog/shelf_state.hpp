#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/catalog/category.hpp"
#include "domain/models/catalog/product.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/async/future.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/state_holder.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "services/catalog/saved_order_text.hpp"
#include "services/catalog/shop_category_order_store.hpp"
#include "services/catalog/shop_shelf_order_store.hpp"

namespace tamberlo {

enum class ShelfMode { general, fresh };
// "ShelfMode.general", "ShelfMode.fresh".
std::string toText(ShelfMode mode);

// The two saved orders' stores, as the shelf state uses them; each save
// merges with the cloud's copy itself.
struct ShelfOrderSaves {
  std::function<Future<void>(std::string storeId, std::vector<std::string> ids)> saveCategoryOrder;
  std::function<Future<void>(std::string storeId, std::string shelfKey, std::vector<std::string> ids)> saveShelfOrder;
  std::function<Future<std::vector<std::string>>(std::string storeId)> loadCategoryOrder;
  std::function<Future<ShopCloudSyncResult>(std::string storeId)> pullCategoryOrder;
  std::function<Future<ShelfOrders>(std::string storeId)> loadShelfOrders;
  std::function<Future<ShopCloudSyncResult>(std::string storeId)> pullShelfOrders;

  static ShelfOrderSaves of(ShopCategoryOrderStore& categories, ShopShelfOrderStore& shelves);
};

// The state behind the till's category bar and shelf: the view, the search,
// the saved orders, and the lists they give over the catalogue index.
class ShelfState {
 public:
  ShelfState(CatalogProviders& catalog, const StateHolder<std::optional<StoreSession>>& session, Logger& logger,
             ShelfOrderSaves saves);

  StateHolder<std::vector<std::string>> categoryOrderIdsProvider;
  StateHolder<std::string> shelfCategoryProvider{"home"};  // a category id, "all" or "home"
  StateHolder<std::string> shelfQueryProvider{""};
  StateHolder<ShelfMode> shelfModeProvider{ShelfMode::general};
  StateHolder<bool> shelfArrangeModeProvider{false};
  StateHolder<std::map<std::string, std::vector<std::string>>> shelfOrderByKeyProvider;

  // The stored categories and those only products name, in the saved order.
  std::vector<Category> systemCategories() const;
  // What the shelf shows; empty until the catalogue is ready.
  std::vector<Product> shelfProducts() const;

  void moveShelfProductToIndex(const std::string& productId, int index);
  void moveShelfProductByDelta(const std::string& productId, int delta);
  void moveCategoryToIndex(const std::string& categoryId, int index);
  void moveCategoryByDelta(const std::string& categoryId, int delta);

  using Active = std::function<bool()>;
  // The loads drop their result when the caller no longer wants it or the
  // signed-in shop changed meanwhile, and refresh from the cloud after.
  Future<void> loadCategoryOrder(std::string storeId, Active active);
  Future<void> syncCategoryOrder(std::string storeId, Active authorize = nullptr);
  Future<void> loadShelfOrder(std::string storeId, Active active);
  Future<void> syncShelfOrder(std::string storeId, Active authorize = nullptr);

  // The stored categories in the saved order, when there is one.
  std::vector<Category> orderedCategories(const std::vector<Category>& categories) const;

 private:
  std::string storeIdOrEmpty() const;
  // Every id passes through them; for shops without the layout they map nothing.
  std::shared_ptr<const KelmoLayoutAliases> aliases() const;
  bool wanted(const std::string& storeId, const Active& active) const;
  void takeCategoryOrder(std::vector<std::string> ids);
  Future<void> refreshCategoryOrder(std::string storeId, Active active);
  Future<void> refreshShelfOrder(std::string storeId, Active active);

  CatalogProviders& catalog_;
  const StateHolder<std::optional<StoreSession>>& session_;
  Logger& logger_;
  ShelfOrderSaves saves_;
};

}  // namespace tamberlo
