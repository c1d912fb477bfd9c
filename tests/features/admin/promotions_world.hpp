/*
 * Gives promotion tests a signed-in shop with its rules loaded and lets them work the page as a
 * user would. A test stocks products, mounts the page with openPage(), then finds visible widgets
 * with top() and acts on them by clicks and key presses, each followed by time for the page to
 * react. The outcome is read from the promotion store with stored(), not from the screen. A
 * missing widget or chooser row mostly ends in a logic_error, so a test stops at the step that
 * went wrong.
 */
#pragma once
// The promotions page over a till hub on an embedded cloud: the shop's
// catalogue in the index, the product patch store and the till's
// categories as the shelf works them out.
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "app/hub_page_parts.hpp"
#include "core/storage/durable_text_store.hpp"
#include "features/admin/catalog/product_pick_dialogs.hpp"
#include "features/admin/promotions/promotion_rule_editor.hpp"
#include "features/admin/promotions/promotion_rules_tab.hpp"
#include "features/admin/promotions/promotions_page.hpp"
#include "features/admin/promotions/sku_promo_tab.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"
#include "services/catalog/shelf_state.hpp"
#include "tests/support/share_page_world.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"

namespace tamberlo::testing {

// The product belongs to the world's shop; a test for another shop has to overwrite storeId.
inline Product shopProduct(std::string id, std::string name, double price, std::vector<std::string> barcodes = {},
                           std::optional<std::string> categoryId = std::nullopt) {
  Product p;
  p.id = std::move(id);
  p.storeId = SharePageWorld::kShop;
  p.name = std::move(name);
  p.price = price;
  p.barcodes = std::move(barcodes);
  p.categoryId = std::move(categoryId);
  return p;
}

class PromotionsWorld : public SharePageWorld {
 public:
  // The catalogue is bound after the sign-in, and the rules load on the loop. Waiting for them
  // here means a test starts from a loaded promotion store.
  explicit PromotionsWorld(QSize size = {1280, 720}) : SharePageWorld(size) {
    signIn();
    hub.catalog.catalogIndexProvider().bindStore(kShop);
    hub.staffPermissionsProvider().set({StaffPermission::promotions, StaffPermission::receiptCoupons});
    hub.catalog.categoriesProvider.set({Category{.id = "c_drinks", .storeId = kShop, .name = "เครื่องดื่ม"},
                                        Category{.id = "c_snacks", .storeId = kShop, .name = "ขนม"}});
    runUntil([this] { return hub.promotionStoreProvider().loaded(); });
  }

  // Replaces the whole session, so the cashier has just the rights given here. An open page sees
  // the change after the settle.
  void signInCashier(StaffPermissionSet permissions) {
    hub.sessionProvider.set(StoreSession{.storeId = kShop,
                                         .storeName = "ร้านป้าแดง",
                                         .staffId = "st_2",
                                         .staffName = "มด",
                                         .staffRole = StaffRole::cashier,
                                         .permissions = std::move(permissions)});
    harness.settle();
  }
  // The products go into the index first and the catalogue is touched once for the whole batch.
  void stock(const std::vector<Product>& products) {
    for (const Product& p : products) hub.catalog.catalogIndexProvider().upsert(p);
    touchCatalog(hub.catalog);
  }
  std::vector<Category> categories() { return shelf.systemCategories(); }
  // Runs the world until the future is done and returns its value. When the world gives up first
  // it throws, as get() on a pending future would have nothing to give.
  template <class T>
  T settle(Future<T> future) {
    if (!runUntil([&] { return future.isDone(); })) throw std::logic_error("future still pending");
    return future.get();
  }
  void settle(Future<void> future) {
    if (!runUntil([&] { return future.isDone(); })) throw std::logic_error("future still pending");
    future.get();
  }

  // The page's ways out are cut: push records the location in pushed and back does nothing. Its
  // callbacks point into this world, which has to outlive the page.
  PromotionsPage* openPage() {
    page = harness.mount(new PromotionsPage({.stores = stores(),
                                             .permissions = hub.staffPermissionsProvider(),
                                             .checks = settingChecksOver(hub),
                                             .skuPrices = SkuPromoPriceService(patches, hub.catalog),
                                             .scheduler = harness.scheduler(),
                                             .categories = [this] { return categories(); },
                                             .push = [this](const std::string& l) { pushed.push_back(l); },
                                             .back = [] {}}));
    harness.settle();
    return page;
  }
  PromotionRulesTab* rules() { return page->rulesTab(); }
  PromotionStores stores() {
    return {.shared = hub,
            .promotions = [this]() -> PromotionStore& { return hub.promotionStoreProvider(); },
            .rules = hub.promotionsProvider(),
            .clock = hub.clock()};
  }

  // Returns the first visible match in the order of the widget tree, or null. That is not always
  // the one in front, so it suits types that are visible once at a time. Hidden pages and closed
  // dialogs are passed over.
  template <class W>
  W* top() {
    for (W* w : harness.window().findChildren<W*>()) {
      if (w->isVisible()) return w;
    }
    return nullptr;
  }
  template <class W>
  W* top(const char* name) {
    for (W* w : harness.window().findChildren<W*>(name)) {
      if (w->isVisible()) return w;
    }
    return nullptr;
  }
  // Throws on null, so the result of top() can be handed over unchecked.
  void click(QWidget* widget) {
    if (!widget) throw std::logic_error("nothing to click");
    harness.click(widget);
    settleFor(3);
  }
  // Selecting everything makes the first key replace the old text.
  void typeInto(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClicks(field, text);
    harness.settle();
  }
  void clickDialog(const QString& text) {
    for (auto* frame : harness.window().findChildren<PosDialogFrame*>()) {
      for (auto* button : frame->findChildren<QPushButton*>()) {
        // Returns at the first match: the click may close the dialog and take the buttons still to
        // be visited with it.
        if (button->isVisible() && button->text() == text) return click(button);
      }
    }
    throw std::logic_error("no dialog button " + text.toStdString());
  }
  // Clicks the chooser's row of a product.
  void tickInChooser(const std::string& productId) {
    auto* dialog = top<ProductMultiPickDialog>();
    if (!dialog) throw std::logic_error("no multi chooser");
    clickRow(dialog->box(), productId);
  }
  // Rows of a list view are painted, not widgets, so a row is found by its id in the model and
  // clicked by position.
  void clickRow(ProductChooserBox* box, const std::string& productId) {
    for (int i = 0; i < box->model()->rowCount(); ++i) {
      if (box->model()->idAt(i) != productId) continue;
      const QModelIndex row = box->model()->index(i);
      // Outside the visible part the row's rectangle would lie beyond the viewport and the click
      // would miss it. The viewport is the widget that receives an item view's mouse events.
      box->list()->scrollTo(row);
      QTest::mouseClick(box->list()->viewport(), Qt::LeftButton, {}, box->list()->visualRect(row).center());
      settleFor(3);
      return;
    }
    throw std::logic_error("no chooser row " + productId);
  }
  // Takes the first row left by the search without looking at its id, so the query has to put the
  // wanted gift on top.
  void chooseGift(const QString& query) {
    auto* dialog = top<ProductSinglePickDialog>();
    if (!dialog) throw std::logic_error("no gift chooser");
    typeInto(dialog->box()->search(), query);
    QListView* list = dialog->box()->list();
    const QRect row = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    settleFor(3);
  }
  // The rule stored under that name.
  std::optional<Promotion> stored(const std::string& name) {
    // The first rule of that name wins, so tests give their rules different names.
    for (const Promotion& p : hub.promotionStoreProvider().items()) {
      if (p.name == name) return p;
    }
    return std::nullopt;
  }

  ShelfState shelf{hub.catalog, hub.sessionProvider, logger, ShelfOrderSaves{}};
  // Comes before patches, which is built on it. The hub, logger and cloud used by these members
  // belong to the base class and exist already.
  DurableTextStore durable{cloud.a.preferences, cloud.a.fence};
  ShopProductPatchStore patches{cloud.a.till.services(), durable, cloud.a.preferences};
  PromotionsPage* page = nullptr;
  std::vector<std::string> pushed;
};

}  // namespace tamberlo::testing
