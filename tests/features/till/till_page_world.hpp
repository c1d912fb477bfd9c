#pragma once

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/shop_services_composition.hpp"
#include "app/till_screen_sources.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/till/page/till_page.hpp"
#include "features/till/page/till_search_row.hpp"
#include "features/till/scan/till_key_filter.hpp"
#include "features/till/shift/shift_flow.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "tests/support/open_fence.hpp"
#include "tests/support/store_world.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/notices/pos_notice_card.hpp"

namespace tamberlo::testing {

inline Product tillProduct(std::string id, std::string name, double price, std::vector<std::string> barcodes = {},
                           std::string category = "") {
  Product product;
  product.id = std::move(id);
  product.storeId = "0812223333";
  product.name = std::move(name);
  product.price = price;
  product.barcodes = std::move(barcodes);
  if (!category.empty()) {
    product.categoryId = "c_" + category;
    product.categoryName = category;
  }
  return product;
}

// A plain photo as a data address, as a product's picture is kept.
inline std::string photoDataUrl(QColor colour, QSize size = {400, 300}) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return "data:image/png;base64," + bytes.toBase64().toStdString();
}

// Saved orders that stay on the device and never fail.
inline ShelfOrderSaves localShelfSaves() {
  return {.saveCategoryOrder = [](std::string, std::vector<std::string>) { return Future<void>::done(); },
          .saveShelfOrder = [](std::string, std::string, std::vector<std::string>) { return Future<void>::done(); },
          .loadCategoryOrder = [](std::string) { return Future<std::vector<std::string>>::value({}); },
          .pullCategoryOrder = [](std::string) { return Future<ShopCloudSyncResult>::value({.ok = true}); },
          .loadShelfOrders = [](std::string) { return Future<ShelfOrders>::value({}); },
          .pullShelfOrders = [](std::string) { return Future<ShopCloudSyncResult>::value({.ok = true}); }};
}

// The till page over a hub on in-memory preferences (or on `storage`), a
// signed-in owner, a few products and scripted screens of other subsystems,
// in a window of the given size.
class TillPageWorld {
 public:
  static constexpr const char* kShop = "0812223333";

  explicit TillPageWorld(QSize size = {1280, 720}, double textScale = 1.0, Preferences* storage = nullptr)
      : harness(size, WindowMetrics{.size = QSizeF(size), .textScale = textScale}),
        prefs(storage ? *storage : memoryPrefs) {
    // The record stores reach an embedded cloud on a loop of its own.
    hub.attachStoreCloud(cloud.a.cloud, cloud.a.listSync, [] { return nullptr; });
    hub.sessionProvider.set(StoreSession{.storeId = kShop,
                                         .storeName = "ร้านป้าแดง",
                                         .staffId = "st_1",
                                         .staffName = "แก้ว",
                                         .staffRole = StaffRole::owner});
    header.stores = tillSyncStores(hub);
    header.devices = tillDeviceProbes(hub);
  }

  // The page goes before the hub it reads.
  ~TillPageWorld() {
    while (harness.navigator().depth() > 0) harness.navigator().remove(harness.navigator().top());
    harness.settle();
  }

  void stock(const std::vector<Product>& products) {
    hub.catalog.catalogIndexProvider().replaceAll(products);
    hub.catalog.catalogReadyProvider.set(true);
    touchCatalog(hub.catalog);
  }

  TillPageOpeners openers() {
    TillPageOpeners o;
    o.paySheet = [this](QWidget*) {
      ++payOpened;
      payBusyWhileOpen = hub.tillPriorityProvider().isBusy(false);
      pay = std::make_unique<Promise<void>>();
      return pay->future();
    };
    o.quickAddProduct = [this](QWidget*, std::string code) {
      quickAdds.push_back(code);
      return Future<std::optional<Product>>::value({});
    };
    o.customPrice = [this](QWidget*, double percent) {
      customPriceDefaults.push_back(percent);
      return Future<std::optional<CustomPriceInput>>::value(customPriceAnswer);
    };
    if (moreOpeners) moreOpeners(o);
    return o;
  }

  TillPage* mount() {
    page = new TillPage({.shared = hub,
                         .stores = tillPageStores(hub, prefs, harness.scheduler()),
                         .shelf = shelf,
                         .menus = menus,
                         .assets = testAssets(),
                         .scheduler = harness.scheduler(),
                         .fence = fence.fence,
                         .logger = logger,
                         .keys = keys,
                         .openers = openers(),
                         .onOnlineOrWake = [this] { ++wakes; },
                         .centralImages = centralImages,
                         .scanInventoryAlerts = scanAlerts,
                         .go = [this](const std::string& l) { locations.push_back(l); },
                         .push = [this](const std::string& l) { pushed.push_back(l); },
                         .header = header,
                         .shopServices = shopServices});
    harness.mount(wrap ? wrap(page) : static_cast<QWidget*>(page));
    harness.settle();
    harness.advance(std::chrono::milliseconds(1));
    return page;
  }

  // The shift screens over this world's stores, selling under `stations`.
  ShiftFlowServices shiftServices(std::function<TillStationTimeline()> stations) {
    return {.session = hub.sessionProvider,
            .shifts = hub.shiftStoreProvider(),
            .staff = hub.staffStoreProvider(),
            .sales = hub.saleQueueProvider(),
            .log = hub.shopNotificationLogProvider(),
            .clock = hub.clock(),
            .scheduler = harness.scheduler(),
            .stations = std::move(stations)};
  }

  TillController& cart() { return hub.tillCartProvider(); }
  TillSearchField* field() { return page->searchField(); }
  // Types as a keyboard wedge does, into whatever has focus.
  void wedge(const QString& text) {
    for (QChar c : text) QTest::keyClick(focusTarget(), c.toLatin1());
  }
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(focusTarget(), key, modifiers);
  }
  QWidget* focusTarget() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : field();
  }
  QString noticeText() {
    PosNoticeCard* card = harness.notices().currentCard();
    return card ? card->content()->text() : QString();
  }
  void advance(int ms) { harness.advance(std::chrono::milliseconds(ms)); }
  void closePay() {
    pay->setValue();
    harness.settle();
  }

  WidgetHarness harness;
  TillKeyFilter keys;
  StoreWorld cloud;
  MemoryPreferences memoryPrefs;
  Preferences& prefs;
  OpenFence fence;
  FixedClock clock{DateTime::utc(2026, 3, 5, 3, 0, 0)};
  MemoryLogger logger;
  // The customer display's own window as a test scripts it; without them
  // nothing opens and the window reads closed.
  CustomerDisplayLauncher::Opener displayOpener;
  CustomerDisplayLauncher::OpenQuery displayOpenQuery;
  CustomerDisplayLauncher::Closer displayCloser;
  ShopServicesComposition hub{
      prefs,
      fence.fence,
      harness.scheduler(),
      clock,
      logger,
      {.customerDisplay = CustomerDisplayLauncher(
           [this] { return displayOpener ? displayOpener() : Future<CustomerDisplayOpenResult>::value({}); },
           [this] { return displayOpenQuery && displayOpenQuery(); },
           [this] {
             if (displayCloser) displayCloser();
           })}};
  ShelfState shelf{hub.catalog, hub.sessionProvider, logger, localShelfSaves()};
  TillMenuProviders menus{prefs, harness.scheduler()};
  TillPage* page = nullptr;

  // Set before mount(): the start-up job's inventory-alert scan.
  std::function<Future<void>(std::string)> scanAlerts;
  // Set before mount(): the central images of the start-up job and the sync.
  TillCentralImages centralImages;
  // The header tools' sync sources, stores and device probes; the hub's
  // stores and probes unless a test gives its own.
  TillHeaderServices header;
  // Set before mount(): the counter services' contact picker and card read.
  ShopServicesHooks shopServices;
  // Set before mount(): what the page is shown inside.
  std::function<QWidget*(QWidget* page)> wrap;
  // Set before mount(): the real screens a test opens from the page.
  std::function<void(TillPageOpeners&)> moreOpeners;
  int payOpened = 0;
  bool payBusyWhileOpen = false;
  std::unique_ptr<Promise<void>> pay;
  std::vector<std::string> quickAdds;
  std::vector<double> customPriceDefaults;
  std::optional<CustomPriceInput> customPriceAnswer;
  int wakes = 0;
  std::vector<std::string> locations;
  std::vector<std::string> pushed;
};

}  // namespace tamberlo::testing
