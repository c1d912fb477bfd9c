/*
 * Builds the till's category bar and shelf from the catalogue, the current view and the saved
 * orders, and carries out moves on them. A move works on the list as shown, renumbers it, updates
 * the state holders and hands the order to the store without waiting for it. Loads publish the
 * device's order first and then refresh from the cloud; each result is checked against the
 * signed-in shop before it is taken. Orders are saved under canonical ids and translated through
 * the shop's aliases when read.
 */
#include "services/catalog/shelf_state.hpp"

#include <algorithm>

#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/async/insertion_ordered_map.hpp"
#include "services/catalog/shop_category_order_store.hpp"
#include "services/catalog/shop_shelf_order_store.hpp"
#include "services/shop_rules/utf16_order.hpp"

namespace tamberlo {

namespace {

// Sort number for categories known only from products, which puts them after stored categories
// with lower numbers while no order is saved.
constexpr int64_t kUnorderedCategory = 999;

// One sign is enough: sold by weight, the fresh category id, or the word within the category name.
bool isFresh(const Product& product) {
  return product.byWeight || product.categoryId == "c_fresh" ||
         (product.categoryName && product.categoryName->find("สด") != std::string::npos);
}

// Names settle equal sort numbers. Products equal in both keep their incoming order, because the
// caller sorts stably.
bool shelfBefore(const Product& a, const Product& b) {
  if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
  return utf16Less(a.name, b.name);
}

Category renumbered(const Category& category, int order) { return category.copyWith({.sortOrder = order}); }

// The length must be at least 1, which holds because callers have already found the item in the
// list. With 4 items, 9 becomes 3 and -2 becomes 0.
int clampedTarget(int index, size_t length) { return std::clamp(index, 0, int(length) - 1); }

// Switches to lookup by shelf key, so the order in which keys were first saved is lost here. A
// repeated key would keep its first list.
std::map<std::string, std::vector<std::string>> asMap(const ShelfOrders& orders) {
  return {orders.begin(), orders.end()};
}

}  // namespace

// The functions hold references to both stores, so the stores must outlive every copy of the
// result.
ShelfOrderSaves ShelfOrderSaves::of(ShopCategoryOrderStore& categories, ShopShelfOrderStore& shelves) {
  return {
      .saveCategoryOrder =
          [&categories](std::string storeId, std::vector<std::string> ids) {
            // The future completes after the store has written locally and tried the cloud, so an
            // error it carries does not come from a failed sync result, which the store merely
            // logs.
            return categories.saveOrderedIds(std::move(storeId), std::move(ids));
          },
      .saveShelfOrder =
          [&shelves](std::string storeId, std::string key, std::vector<std::string> ids) {
            return shelves.saveOrderedIds(std::move(storeId), std::move(key), std::move(ids));
          },
      .loadCategoryOrder = [&categories](std::string storeId) { return categories.loadOrderedIds(std::move(storeId)); },
      .pullCategoryOrder = [&categories](std::string storeId) { return categories.pullFromCloud(std::move(storeId)); },
      .loadShelfOrders = [&shelves](std::string storeId) { return shelves.loadAll(std::move(storeId)); },
      .pullShelfOrders = [&shelves](std::string storeId) { return shelves.pullFromCloud(std::move(storeId)); },
  };
}

std::string toText(ShelfMode mode) { return mode == ShelfMode::fresh ? "ShelfMode.fresh" : "ShelfMode.general"; }

ShelfState::ShelfState(CatalogProviders& catalog, const StateHolder<std::optional<StoreSession>>& session,
                       Logger& logger, ShelfOrderSaves saves)
    : catalog_(catalog), session_(session), logger_(logger), saves_(std::move(saves)) {}

// Empty stands for nobody signed in. The stores return early on an empty shop id, so a move made
// then changes memory without being saved.
std::string ShelfState::storeIdOrEmpty() const {
  const auto& session = session_.value();
  return session ? session->storeId : std::string();
}

std::shared_ptr<const KelmoLayoutAliases> ShelfState::aliases() const {
  return catalog_.kelmoLayoutAliasesProvider.forShop(storeIdOrEmpty());
}

// Saved ids are canonical, so they are translated to this shop's ids before being matched against
// the categories. Without a saved order the categories come back unchanged, sort numbers included.
std::vector<Category> ShelfState::orderedCategories(const std::vector<Category>& categories) const {
  const auto layout = aliases();
  const auto& saved = categoryOrderIdsProvider.value();
  return ShopCategoryOrderStore::applyOrder(
      categories, [](const Category& c) { return c.id; }, layout->empty() ? saved : layout->categoryOrder(saved),
      renumbered);
}

std::vector<Category> ShelfState::systemCategories() const {
  InsertionOrderedMap<Category> byId;
  // Stored categories go in first, so a product naming the same id cannot replace their name or
  // sort number.
  for (const auto& category : catalog_.categoriesProvider.value()) byId.assign(category.id, category);
  const std::string storeId = storeIdOrEmpty();
  for (const Product& product : catalog_.catalogIndexProvider().products()) {
    // The contains check also covers categories added by this loop: the first product to name an
    // unknown id decides its name, and later ones are skipped.
    if (!product.categoryId || product.categoryId->empty() || byId.contains(*product.categoryId)) continue;
    std::string name = product.categoryName ? trimWhitespace(*product.categoryName) : std::string();
    // A missing or blank name falls back to the id, so the bar has something to show.
    if (name.empty()) name = *product.categoryId;
    byId.assign(*product.categoryId, Category{*product.categoryId, storeId, name, kUnorderedCategory});
  }
  std::vector<Category> categories;
  for (const auto& [id, category] : byId) categories.push_back(category);
  // A saved order replaces sorting by number, also for the categories found through products.
  // Those it does not list follow by id.
  if (!categoryOrderIdsProvider.value().empty()) return orderedCategories(categories);
  std::stable_sort(categories.begin(), categories.end(), [](const Category& a, const Category& b) {
    if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
    return utf16Less(a.name, b.name);
  });
  return categories;
}

std::vector<Product> ShelfState::shelfProducts() const {
  if (!catalog_.catalogReadyProvider.value()) return {};
  const CatalogIndex& index = catalog_.catalogIndexProvider();
  const std::string query = trimWhitespace(shelfQueryProvider.value());
  const std::string& view = shelfCategoryProvider.value();
  std::vector<Product> candidates;
  // A search runs over the index whatever category is in view; the view matters again once the
  // query is blank.
  if (!query.empty()) {
    candidates = index.search(query);
  } else if (view == "home") {
    for (const Product& product : index.products()) {
      if (product.showOnCashier) candidates.push_back(product);
    }
  } else {
    candidates = index.byCategory(view);
  }
  const bool general = shelfModeProvider.value() == ShelfMode::general;
  // The fresh filter applies to search results as well as to a category or home.
  if (!general) std::erase_if(candidates, [](const Product& p) { return !isFresh(p); });
  if (candidates.size() < 2) return candidates;
  std::stable_sort(candidates.begin(), candidates.end(), shelfBefore);
  // The hand-made order belongs to the unfiltered general shelf. Searches and the fresh shelf stay
  // sorted by number and name, and the move method saves under the same condition.
  if (!query.empty() || !general) return candidates;
  const auto layout = aliases();
  const auto& stored = shelfOrderByKeyProvider.value();
  // Empty aliases skip the translation. The reference below then points at the provider's own map,
  // otherwise at this local, which lives until the return.
  const auto translated =
      layout->empty() ? std::map<std::string, std::vector<std::string>>() : layout->shelfOrders(stored);
  const auto& orders = layout->empty() ? stored : translated;
  auto saved = orders.find(layout->categoryId(view));
  // An empty saved list counts as no order, so the shelf keeps its default sorting.
  if (saved == orders.end() || saved->second.empty()) return candidates;
  return ShopShelfOrderStore::applyOrder(
      candidates, [](const Product& p) { return p.id; }, saved->second);
}

// The index is the position wanted in the finished list. Moving a to 2 in a, b, c, d first leaves
// b, c, d and then gives b, c, a, d. An unknown product or an unchanged position ends the call
// before anything is written.
void ShelfState::moveShelfProductToIndex(const std::string& productId, int index) {
  std::vector<Product> shelf = shelfProducts();
  auto at = std::find_if(shelf.begin(), shelf.end(), [&](const Product& p) { return p.id == productId; });
  if (at == shelf.end()) return;
  const int from = int(at - shelf.begin());
  const int target = clampedTarget(index, shelf.size());
  if (target == from) return;
  // Copied out first, because the erase destroys or overwrites the element the iterator points to.
  Product moved = *at;
  shelf.erase(at);
  shelf.insert(shelf.begin() + target, moved);
  CatalogIndex& catalogIndex = catalog_.catalogIndexProvider();
  const auto layout = aliases();
  std::vector<std::string> ids;
  // Numbers run 10, 20, 30 in the new order. They let the move show even in a search or on the
  // fresh shelf, where no saved order is applied.
  for (size_t i = 0; i < shelf.size(); ++i) {
    // In memory only: the saved shelf order is what outlives the load.
    catalogIndex.upsert(shelf[i].copyWith({.sortOrder = int64_t(10 * (i + 1))}));
    ids.push_back(layout->canonicalProductId(shelf[i].id));
  }
  // A filtered list holds part of the shelf, so saving it would record a partial order for the
  // whole category. This mirrors the condition in shelfProducts.
  if (trimWhitespace(shelfQueryProvider.value()).empty() && shelfModeProvider.value() == ShelfMode::general) {
    const std::string key = layout->canonicalCategoryId(shelfCategoryProvider.value());
    auto orders = shelfOrderByKeyProvider.value();
    orders[key] = ids;
    // Set before the store is asked to save, so the new order can be shown without waiting for
    // disk or cloud.
    shelfOrderByKeyProvider.set(std::move(orders));
    if (saves_.saveShelfOrder) saves_.saveShelfOrder(storeIdOrEmpty(), key, ids);
  }
  // Comes last, when the index and any saved order already hold the new positions.
  touchCatalog(catalog_);
}

// Counts from the position shown now. At position 1 a delta of -5 asks for -4, which the index
// move clamps to 0.
void ShelfState::moveShelfProductByDelta(const std::string& productId, int delta) {
  const std::vector<Product> shelf = shelfProducts();
  auto at = std::find_if(shelf.begin(), shelf.end(), [&](const Product& p) { return p.id == productId; });
  if (at != shelf.end()) moveShelfProductToIndex(productId, int(at - shelf.begin()) + delta);
}

// Works on the combined list, so categories so far named only by products are written into the
// categories provider along with the stored ones.
void ShelfState::moveCategoryToIndex(const std::string& categoryId, int index) {
  std::vector<Category> categories = systemCategories();
  auto at = std::find_if(categories.begin(), categories.end(), [&](const Category& c) { return c.id == categoryId; });
  if (at == categories.end()) return;
  const int from = int(at - categories.begin());
  const int target = clampedTarget(index, categories.size());
  if (target == from) return;
  Category moved = *at;
  categories.erase(at);
  categories.insert(categories.begin() + target, moved);
  const auto layout = aliases();
  std::vector<std::string> ids;
  for (size_t i = 0; i < categories.size(); ++i) {
    // Replaces the old numbers, including 999, with 10, 20, 30, so the stored list agrees with the
    // saved order.
    categories[i] = renumbered(categories[i], int(10 * (i + 1)));
    ids.push_back(layout->canonicalCategoryId(categories[i].id));
  }
  catalog_.categoriesProvider.set(categories);
  categoryOrderIdsProvider.set(ids);
  if (saves_.saveCategoryOrder) {
    Future<void> saved = saves_.saveCategoryOrder(storeIdOrEmpty(), ids);
    // The callback captures the logger instead of this object, so it does not need the shelf state
    // to be alive when the save ends; the logger must be.
    saved.onComplete([&logger = logger_](const Future<void>& done) {
      if (done.hasError()) logger.debug("category order local save failed: " + errorText(done.exception()));
    });
  }
  touchCatalog(catalog_);
}

// Asked after each wait, since the session may change while a coroutine is suspended. A missing
// callback counts as still wanted, which the sync methods rely on by default.
bool ShelfState::wanted(const std::string& storeId, const Active& active) const {
  return (!active || active()) && storeIdOrEmpty() == storeId;
}

void ShelfState::takeCategoryOrder(std::vector<std::string> ids) {
  // Decided before the ids are moved away. An empty order leaves the categories provider as it is.
  const bool reorder = !ids.empty() && !catalog_.categoriesProvider.value().empty();
  categoryOrderIdsProvider.set(std::move(ids));
  // orderedCategories reads the saved ids from their provider, so they must already be set.
  if (reorder) catalog_.categoriesProvider.set(orderedCategories(catalog_.categoriesProvider.value()));
}

Future<void> ShelfState::loadCategoryOrder(std::string storeId, Active active) {
  std::vector<std::string> ids = co_await saves_.loadCategoryOrder(storeId);
  if (!wanted(storeId, active)) co_return;
  takeCategoryOrder(std::move(ids));
  // Not awaited: loading ends with the device's order, and the cloud's may replace it later.
  refreshCategoryOrder(storeId, active);
}

// Catches and logs the failure itself, because loadCategoryOrder drops this future and the error
// would otherwise go unnoticed.
Future<void> ShelfState::refreshCategoryOrder(std::string storeId, Active active) {
  std::exception_ptr failure;
  try {
    co_await syncCategoryOrder(storeId, active);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) logger_.debug("category order cloud pull: " + errorText(failure));
}

// The pull merges the cloud into the device's record, and the result is then read back from there.
// A failed pull throws, so a direct caller sees the error, while refreshCategoryOrder logs it.
Future<void> ShelfState::syncCategoryOrder(std::string storeId, Active authorize) {
  const ShopCloudSyncResult result = co_await saves_.pullCategoryOrder(storeId);
  if (!result.ok) throw StateError(result.message);
  if (!wanted(storeId, authorize)) co_return;
  std::vector<std::string> ids = co_await saves_.loadCategoryOrder(storeId);
  // The second wait can outlast the session too, so the check after the pull is not enough.
  if (!wanted(storeId, authorize)) co_return;
  takeCategoryOrder(std::move(ids));
}

Future<void> ShelfState::loadShelfOrder(std::string storeId, Active active) {
  const ShelfOrders orders = co_await saves_.loadShelfOrders(storeId);
  if (!wanted(storeId, active)) co_return;
  // Replaces the whole map, so shelves missing from the device's record disappear from the state.
  shelfOrderByKeyProvider.set(asMap(orders));
  refreshShelfOrder(storeId, active);
}

Future<void> ShelfState::refreshShelfOrder(std::string storeId, Active active) {
  std::exception_ptr failure;
  try {
    co_await syncShelfOrder(storeId, active);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) logger_.debug("shelf order cloud pull: " + errorText(failure));
}

// Follows the same path as the category sync: merge in the store, read back, and check the shop
// after both waits.
Future<void> ShelfState::syncShelfOrder(std::string storeId, Active authorize) {
  const ShopCloudSyncResult result = co_await saves_.pullShelfOrders(storeId);
  if (!result.ok) throw StateError(result.message);
  if (!wanted(storeId, authorize)) co_return;
  const ShelfOrders orders = co_await saves_.loadShelfOrders(storeId);
  if (!wanted(storeId, authorize)) co_return;
  shelfOrderByKeyProvider.set(asMap(orders));
}

void ShelfState::moveCategoryByDelta(const std::string& categoryId, int delta) {
  const std::vector<Category> categories = systemCategories();
  auto at = std::find_if(categories.begin(), categories.end(), [&](const Category& c) { return c.id == categoryId; });
  if (at != categories.end()) moveCategoryToIndex(categoryId, int(at - categories.begin()) + delta);
}

}  // namespace tamberlo
