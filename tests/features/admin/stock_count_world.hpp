/*
 * Lets tests count stock on two devices of the same shop and watch what reaches each of them.
 * Pages run on the harness scheduler and the cloud on its own loop, and both stand still until a
 * helper moves them, so a test has to settle after an action before it reads the outcome. A
 * typical run adds products to both devices, opens a page, types counts, saves, and then reads
 * patches, drafts or notices.
 */
#pragma once
// Stock count pages of two devices of one shop over one embedded cloud: each
// device has its own hub, patch store and draft store; the pages share one
// window, B's page pushed over A's.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/shop_services_composition.hpp"
#include "core/storage/durable_text_store.hpp"
#include "features/admin/stock/stock_count_card.hpp"
#include "features/admin/stock/stock_count_page.hpp"
#include "platform/async/background_work.hpp"
#include "services/catalog/inventory_alerts.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"
#include "services/stock/shop_stock_count_draft_store.hpp"
#include "tests/support/store_world.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/notices/pos_notice_card.hpp"
#include "ui/notices/pos_notice_host.hpp"

namespace tamberlo::testing {

inline constexpr const char* kCountShop = "0891112222";

// Holds what a count page needs on one device. Members are built in the order they are declared,
// so the logger and the hub must stay above the services that use them, and durable above patches.
// The alerts reach the hub through callbacks that read it when called.
struct StockCountDevice {
  StockCountDevice(StoreDevice& device, ManualScheduler& scheduler, Clock& clock)
      : device(device),
        hub(device.preferences, device.fence, scheduler, clock, logger),
        durable(device.preferences, device.fence),
        patches(device.till.services(), durable, device.preferences),
        drafts(device.till.services(), device.preferences),
        alerts({.session = [this] { return hub.sessionProvider.value(); },
                .catalog = [this] { return &hub.catalog.catalogIndexProvider(); },
                .stock = [this] { return &hub.stockLedgerProvider(); },
                .notifications = hub.shopNotificationLogProvider(),
                .preferences = device.preferences,
                .fence = device.fence,
                .clock = clock,
                .logger = logger}) {}

  // Kept by reference: the device belongs to the cloud world and has to outlive this object.
  StoreDevice& device;
  MemoryLogger logger;
  ShopServicesComposition hub;
  DurableTextStore durable;
  ShopProductPatchStore patches;
  ShopStockCountDraftStore drafts;
  InventoryAlerts alerts;
};

class StockCountWorld {
 public:
  explicit StockCountWorld(QSize size = {1280, 800}) : harness(size, WindowMetrics{.size = QSizeF(size)}) {
    // Both devices sign in to the same shop under the same staff id; the staff name differs, so a
    // record shows which device it came from.
    for (StockCountDevice* device : {&a, &b}) {
      device->hub.sessionProvider.set(StoreSession{.storeId = kCountShop,
                                                   .storeName = "ร้านป้าแดง",
                                                   .staffId = "st_1",
                                                   .staffName = device == &a ? "เอ" : "บี",
                                                   .staffRole = StaffRole::owner});
      device->hub.catalog.catalogIndexProvider().bindStore(kCountShop);
    }
  }
  // Pages refer to the hubs and services below, so they are taken off the window and given ten
  // rounds to finish before those members are destroyed.
  ~StockCountWorld() {
    while (harness.navigator().depth() > 0) harness.navigator().remove(harness.navigator().top());
    settleFor(10);
  }

  // The same products on both devices, stock `stock` each.
  void addProducts(const std::vector<Product>& products) {
    for (StockCountDevice* device : {&a, &b}) {
      for (const Product& product : products) device->hub.catalog.catalogIndexProvider().upsert(product);
      // The ledger is filled from the same products as the catalogue, so both start from equal
      // stock on each device.
      device->hub.stockLedgerProvider().hydrateFrom(products);
    }
  }
  static Product product(std::string id, std::string name, double stock = 10, std::string barcode = "") {
    Product p;
    p.id = std::move(id);
    p.storeId = kCountShop;
    p.name = std::move(name);
    p.price = 20;
    p.cost = 12;
    p.stock = stock;
    if (!barcode.empty()) p.barcodes = {std::move(barcode)};
    return p;
  }

  StockCountPage* open(StockCountDevice& device) {
    auto* page =
        new StockCountPage({.shared = device.hub,
                            .ledger = device.hub.stockLedgerProvider(),
                            .counts = StockCountService({.catalog = device.hub.catalog,
                                                         .ledger = device.hub.stockLedgerProvider(),
                                                         .patches = device.patches,
                                                         .drafts = device.drafts,
                                                         .alerts = device.alerts,
                                                         .notifications = device.hub.shopNotificationLogProvider(),
                                                         .scheduler = harness.scheduler(),
                                                         .clock = cloud.clock}),
                            .scheduler = harness.scheduler(),
                            .clock = cloud.clock,
                            .files = files(),
                            .back = [] {}});
    harness.mount(page);
    settleFor(5);
    return page;
  }
  // Closes the top page.
  void closeTop() {
    harness.navigator().remove(harness.navigator().top());
    settleFor(5);
  }

  TextFiles files() {
    // The download is recorded even when saveAnswer is false; the flag only decides whether the
    // page is told a name or gets no answer.
    return {.pick = {}, .download = [this](std::string name, std::string text) {
              downloads.emplace_back(name, text);
              return Future<std::optional<std::string>>::value(saveAnswer ? std::optional(name) : std::nullopt);
            }};
  }

  // Moves both loops on by `rounds` steps of 100 ms of cloud time.
  void settleFor(int rounds = 20) {
    for (int i = 0; i < rounds; ++i) {
      // Cloud time runs five times as fast as page time: the default 20 rounds are 2 s for the
      // cloud and 400 ms for the page.
      cloud.loop.advance(std::chrono::milliseconds(100));
      harness.advance(std::chrono::milliseconds(20));
      // What workers still owe the loops is posted before the next round,
      // however busy the machine.
      waitForBackgroundWork(&cloud.loop);
      waitForBackgroundWork(&harness.scheduler());
    }
  }
  // As settleFor, until `done` holds: a device write lands on a worker.
  bool settleUntil(const std::function<bool()>& done) {
    // The limit is 60 seconds of real time because workers run on real threads, which the
    // simulated clocks do not move.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) settleFor(1);
    return done();
  }
  // Page time only: the write and refresh timers.
  void pageTime(std::chrono::milliseconds d) { harness.advance(d); }

  void type(StockCountPage* page, const std::string& productId, StockCountCard::Field field, const std::string& text) {
    // Each edit gets a clock time one second later than the one before, so two edits never carry
    // the same time.
    cloud.clock.advance(std::chrono::seconds(1));
    page->editField(productId, field, text);
  }
  // Clicks the first visible button with this exact text in a dialog. False means that none is
  // shown yet, which save() uses to keep polling.
  bool clickDialogButton(const QString& text) {
    for (auto* frame : harness.window().findChildren<PosDialogFrame*>()) {
      for (auto* button : frame->findChildren<QPushButton*>()) {
        if (button->text() == text && button->isVisible()) {
          harness.click(button);
          return true;
        }
      }
    }
    return false;
  }
  // Saves (the page may lie under another), answers "บันทึก" and waits for the end.
  void save(StockCountPage* page, const std::function<void()>& afterConfirm = {}) {
    cloud.clock.advance(std::chrono::seconds(1));
    page->apply();
    // Waits up to 100 rounds, 10 s of cloud time, for the confirmation, and stops at the first
    // successful click.
    for (int i = 0; i < 100 && !clickDialogButton("บันทึก"); ++i) settleFor(1);
    // Runs straight after the click and before time moves on, so a test can act while the save is
    // still under way.
    if (afterConfirm) afterConfirm();
    for (int i = 0; i < 200 && page->saving(); ++i) settleFor(1);
    settleFor(5);
  }
  QString noticeText() {
    PosNoticeCard* card = harness.notices().currentCard();
    return card ? card->content()->text() : QString();
  }
  template <class T>
  T settle(Future<T> future) {
    // Allows 400 rounds, 40 s of cloud time. A future still pending after that throws, so the test
    // fails with a reason instead of asking for a value that is not there.
    for (int i = 0; i < 400 && !future.isDone(); ++i) settleFor(1);
    if (!future.isDone()) throw std::logic_error("future still pending");
    return future.get();
  }
  void settle(Future<void> future) {
    for (int i = 0; i < 400 && !future.isDone(); ++i) settleFor(1);
    future.get();
  }
  ProductPatchSet patchesOf(StockCountDevice& device) { return settle(device.patches.loadAll(kCountShop)); }
  StockCountDraft draftOf(StockCountDevice& device) {
    auto loaded = device.drafts.load(kCountShop);
    // The load gets a single round to finish before its value is read.
    settleFor(1);
    return loaded.get();
  }

  // The harness and the cloud come first because both devices take a scheduler and the clock from
  // them. Destruction runs the other way round, so the devices go before what they refer to.
  WidgetHarness harness;
  StoreWorld cloud;
  StockCountDevice a{cloud.a, harness.scheduler(), cloud.clock};
  StockCountDevice b{cloud.b, harness.scheduler(), cloud.clock};
  bool saveAnswer = true;
  std::vector<std::pair<std::string, std::string>> downloads;
};

}  // namespace tamberlo::testing
