/*
 * Opens the program's till page over a hub with in-memory preferences, and drives it with made-up
 * key events. One application, with its fonts and theme, is made on first use and shared by every
 * page after it. The page's constructor signs a session in and fills the catalogue before the
 * window and page exist, then settles them. Typing, settling and painting are separate calls, so a
 * caller can time each alone. Nothing moves unless one of them is called, since no Qt event loop
 * is left running.
 */
#pragma once
// The real till page in an offscreen window of an exact size, over an
// in-memory hub on virtual time, for the till's screen benchmarks.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <memory>
#include <string>
#include <vector>

#include "app/shop_services_composition.hpp"
#include "app/till_screen_sources.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/local_shop_cloud_scope.hpp"
#include "features/till/page/till_page.hpp"
#include "features/till/page/till_search_row.hpp"
#include "features/till/scan/till_key_filter.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "ui/images/asset_bundle.hpp"
#include "ui/layout/window_metrics_source.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/notices/pos_notice_host.hpp"
#include "ui/theme/pos_fonts.hpp"
#include "ui/theme/pos_render_warmup.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo::bench {

// Made on the first call and never deleted. Qt keeps referring to argc and argv for the
// application's whole life, which is why they are statics too.
inline QApplication& benchApplication() {
  static int argc = 1;
  static char name[] = "till_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // Qt reads this when the application is constructed, so it must be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* a = new QApplication(argc, argv);
    // Found from this source file's own path, so the source tree must be in place when the
    // benchmark runs.
    registerPosFonts(QFileInfo(__FILE__).dir().filePath("../../assets"));
    PosTheme::apply(*a);
    // Where the program is once its idle start is over.
    warmPosRenderingNow();
    return a;
  }();
  return *app;
}

// A device on which no shop was ever deleted or kept local.
class BenchNoMarkers : public AccountDeletionFenceStorage {
 public:
  Future<std::optional<std::string>> read(const std::string&) override {
    return Future<std::optional<std::string>>::value(std::nullopt);
  }
  // Completes without storing, so read and keys go on answering that there are no markers even
  // after a write.
  Future<void> write(const std::string&, const std::string&) override { return Future<void>::done(); }
  Future<std::set<std::string>> keys() override { return Future<std::set<std::string>>::value({}); }
};

// The key presses of a keyboard wedge, through the application's filter,
// ending with Enter.
inline void typeInto(QWidget* target, const QString& text) {
  // Each event is delivered before sendEvent returns, so it may live on the stack. For digits the
  // character code equals Qt's key code; other characters are also carried as the event's text.
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, c.unicode(), Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(target, &release);
  }
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QCoreApplication::sendEvent(target, &enter);
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
  QCoreApplication::sendEvent(target, &up);
}

// Shelf orders that are never stored or pulled.
inline ShelfOrderSaves noShelfOrderSaves() {
  // Saves are dropped and loads come back empty, all through futures that are already complete, so
  // the shelf keeps no order from one page to the next.
  return ShelfOrderSaves{
      .saveCategoryOrder = [](std::string, std::vector<std::string>) { return Future<void>::done(); },
      .saveShelfOrder = [](std::string, std::string, std::vector<std::string>) { return Future<void>::done(); },
      .loadCategoryOrder = [](std::string) { return Future<std::vector<std::string>>::value({}); },
      .pullCategoryOrder = [](std::string) { return Future<ShopCloudSyncResult>::value({}); },
      .loadShelfOrders = [](std::string) { return Future<ShelfOrders>::value({}); },
      .pullShelfOrders = [](std::string) { return Future<ShopCloudSyncResult>::value({}); }};
}

// Owns the services and the window. The members are declared so that the window is destroyed
// before the services under its page.
class BenchTillPage {
 public:
  static constexpr const char* kShop = "0812223333";

  BenchTillPage(QSize size, const std::vector<Product>& products) {
    // The member initialisers have run by now, so anything that needs the application, the key
    // filter and the widgets above all, is made in this body after this call.
    benchApplication();
    hub.sessionProvider.set(StoreSession{.storeId = kShop,
                                         .storeName = "ร้านป้าแดง",
                                         .staffId = "st_1",
                                         .staffName = "แก้ว",
                                         .staffRole = StaffRole::owner});
    // Filled and marked ready before the page is made, so its first layout already has the
    // products.
    hub.catalog.catalogIndexProvider().replaceAll(products);
    hub.catalog.catalogReadyProvider.set(true);
    metrics.set(WindowMetrics{.size = QSizeF(size)});
    keys = std::make_unique<TillKeyFilter>();
    window = std::make_unique<QWidget>();
    metrics.provideFor(window.get());
    notices = new PosNoticeHost(loop, window.get());
    navigator = new PosNavigator(loop);
    notices->setChild(navigator);
    window->setFixedSize(size);
    // The window has no layout of its own, so the notice host is sized by hand to fill it.
    notices->setGeometry(0, 0, size.width(), size.height());
    // Qt does not paint a hidden widget, so without this the repaint in layOutAndPaint would do
    // nothing.
    window->show();
    // The go and push callbacks do nothing, so a request to navigate leaves this page open.
    page = new TillPage({.shared = hub,
                         .stores = tillPageStores(hub, prefs, loop),
                         .shelf = shelf,
                         .menus = menus,
                         .assets = assets,
                         .scheduler = loop,
                         .fence = fence,
                         .logger = logger,
                         .keys = *keys,
                         .openers = {},
                         .onOnlineOrWake = {},
                         .centralImages = {},
                         .scanInventoryAlerts = {},
                         .go = [](const std::string&) {},
                         .push = [](const std::string&) {},
                         .header = {.stores = tillSyncStores(hub), .devices = tillDeviceProbes(hub)}});
    navigator->push(page);
    // Finishes the work of opening, so that it does not fall into the caller's first measurement.
    settle();
  }
  ~BenchTillPage() {
    // Reset by hand so that what the teardown posts can still run in the settle below, while the
    // loop and hub exist.
    window.reset();
    settle();
  }

  // One pass, the loop first so that Qt events its callbacks post are delivered here. Loop work
  // that those events start waits for the next call.
  void settle() {
    loop.runUntilIdle();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  // The key presses of a keyboard wedge, through the application's filter.
  void type(const QString& text) { typeInto(page->searchField(), text); }
  // Lays out what changed and paints the window.
  void layOutAndPaint() {
    // Layout goes first so that widgets have their new sizes when painted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Outside a running event loop Qt holds deleteLater back from a plain pass over posted events;
    // asking for the type by name carries the deletions out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Paints before returning, where update would only queue it, so the cost falls within the
    // caller's timing.
    window->repaint();
  }

  ManualScheduler loop;
  MemoryPreferences prefs;
  BenchNoMarkers markers;
  LocalShopCloudScope scope{markers};
  AccountDeletionLocalFence fence{markers, scope};
  FixedClock clock{DateTime::local(2026, 3, 5, 12, 0)};
  MemoryLogger logger;
  AssetBundle assets{QFileInfo(__FILE__).dir().filePath("../..")};
  ShopServicesComposition hub{prefs, fence, loop, clock, logger};
  ShelfState shelf{hub.catalog, hub.sessionProvider, logger, noShelfOrderSaves()};
  TillMenuProviders menus{prefs, loop};
  WindowMetricsSource metrics;
  // Made after the application, which it filters.
  std::unique_ptr<TillKeyFilter> keys;
  std::unique_ptr<QWidget> window;
  // This and the two pointers below are set in the constructor and must not be used once the
  // window is reset.
  PosNoticeHost* notices = nullptr;
  PosNavigator* navigator = nullptr;
  TillPage* page = nullptr;
};

}  // namespace tamberlo::bench
