/*
 * Gives tests one object that holds a page's services and the handles to drive it. services()
 * wires the page to members of the world, open() mounts it, and click() and type() act on widgets
 * by name and let the loops settle afterwards. Saves go through a scripted step that records each
 * one and answers as the test chose. Virtual time moves with settle(), while map tiles travel over
 * real sockets and need waitFor().
 */
#pragma once
// The shop location page and its map picker over a till hub, the delivery
// rates store of one device, a scripted device location and tiles from a
// loopback server.
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <thread>

#include "app/hub_page_parts.hpp"
#include "features/admin/settings/shop/settings_location_page.hpp"
#include "features/admin/settings/shop/shop_location_map_picker.hpp"
#include "platform/http/qt_http_client.hpp"
#include "services/settings/delivery_settings_store.hpp"
#include "tests/support/fake_device_location.hpp"
#include "tests/support/loopback_png_server.hpp"
#include "tests/support/share_page_world.hpp"
#include "ui/system/url_launcher.hpp"

namespace tamberlo::testing {

// Records the addresses in order and completes at once, so a test can check a link without leaving
// the process.
class ShopLocationUrls : public UrlLauncher {
 public:
  std::vector<std::string> opened;
  Future<void> openUrl(const std::string& text) override {
    opened.push_back(text);
    return Future<void>::done();
  }
};

// Members are built in declaration order and destroyed in reverse. share comes first because the
// delivery store is made from its preferences and till services.
struct ShopLocationWorld {
  explicit ShopLocationWorld(QSize size = {1280, 720}) : share(size) { signIn(StaffRole::owner); }
  // The pages go while the location, the tiles and the store they use are still here.
  ~ShopLocationWorld() {
    while (share.harness.navigator().depth() > 0) share.harness.navigator().remove(share.harness.navigator().top());
    // Lets work left over from the removed pages run while the members still exist.
    share.harness.settle();
  }

  // Replaces the session with one of the given role; everyone but a cashier counts as admin.
  void signIn(StaffRole role, const std::string& staffId = "st_1") {
    share.hub.sessionProvider.set(StoreSession{.storeId = SharePageWorld::kShop,
                                               .storeName = "ร้านป้าแดง",
                                               .staffId = staffId,
                                               .staffName = "แก้ว",
                                               .isAdmin = role != StaffRole::cashier,
                                               .staffRole = role});
    // The page takes ownership from this provider and not from the session's role, so both have to
    // be set together.
    share.hub.isShopOwnerProvider().set(role == StaffRole::owner);
  }
  // Changes the two coordinates alone; the other shop settings keep their present values.
  void locateShop(const GeoPoint& point) {
    share.hub.shopSettingsProvider.set(
        share.hub.shopSettingsProvider.value().copyWith({.shopLat = point.lat, .shopLng = point.lng}));
  }

  // The save step and the tile source capture this world, so it has to outlive any page built from
  // the result. Leaving the page does nothing here.
  SettingsLocationPageServices services() {
    return {.shared = share.hub,
            .isShopOwner = share.hub.isShopOwnerProvider(),
            .checks = settingChecksOver(share.hub),
            .logger = share.hub.logger(),
            .delivery = delivery,
            .scheduler = share.harness.scheduler(),
            .location = location,
            .shopLocationMapTilesProvider = tiles,
            .urls = urls,
            .locationSave = ShopLocationService({.session = share.hub.sessionProvider,
                                                 .settings = share.hub.shopSettingsProvider,
                                                 .isCurrentOwner = settingChecksOver(share.hub).isCurrentOwner,
                                                 .persistShopSettings =
                                                     [this](ShopSettings next) {
                                                       persisted.push_back(next);
                                                       // Each attempt is recorded, but the hub's settings
                                                       // change only when the scripted answer is true. A
                                                       // false answer thus plays a failed save that leaves
                                                       // the old location in place.
                                                       if (persistAnswer) share.hub.shopSettingsProvider.set(next);
                                                       return Future<bool>::value(persistAnswer);
                                                     },
                                                 .delivery = delivery,
                                                 .logger = share.hub.logger()}),
            .leave = [] {}};
  }
  // Clears the navigator first, so calling it again gives a fresh page over the same stores, and
  // page points to the newest one.
  SettingsLocationPage* open() {
    while (share.harness.navigator().depth() > 0) share.harness.navigator().remove(share.harness.navigator().top());
    page = share.harness.mount(new SettingsLocationPage(services()));
    settle();
    return page;
  }
  ShopLocationMapPicker* picker() { return share.visible<ShopLocationMapPicker>("shop_location_map_picker"); }
  ShopLocationMapPicker* openPicker() {
    click("shop_location_open_map");
    return picker();
  }

  // Virtual time and the cloud's loop on.
  void settle() { share.settleFor(3); }
  // Loopback traffic needs real time: the loop runs, bounded by a real
  // deadline, until `done` holds.
  bool waitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      // Each turn moves virtual time and then the real event loop for up to 5 ms. The short sleep
      // keeps the wait from spinning.
      share.harness.settle();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Asks once more, so a condition met during the last turn still counts after the 20 second
    // deadline.
    return done();
  }

  template <class W = QWidget>
  W* visible(const char* name) {
    return share.visible<W>(name);
  }
  void click(const char* name) {
    QWidget* widget = visible(name);
    // A missing widget ends the test with its name instead of a null dereference.
    if (!widget) throw std::logic_error(std::string("no widget ") + name);
    share.harness.click(widget);
    settle();
  }
  void type(const char* name, const QString& text) {
    auto* field = visible<QLineEdit>(name);
    if (!field) throw std::logic_error(std::string("no field ") + name);
    field->setFocus();
    // Selecting everything makes the typed text replace the old content instead of adding to it.
    field->selectAll();
    if (text.isEmpty()) {
      // Typing an empty text would send no key and leave the old content, so Backspace deletes the
      // selection.
      QTest::keyClick(field, Qt::Key_Backspace);
    } else {
      QTest::keyClicks(field, text);
    }
    settle();
  }
  // Tries a label first, then a button. A widget that is not visible reads as empty, the same as
  // one with no text.
  QString text(const char* name) {
    if (auto* label = visible<QLabel>(name)) return label->text();
    if (auto* button = visible<QAbstractButton>(name)) return button->text();
    return QString();
  }
  QString notice() { return share.noticeText(); }
  // The rates this device has stored for the shop.
  DeliveryMapSettings storedRates() {
    auto loaded = delivery.load(std::string(SharePageWorld::kShop));
    // Loading is asynchronous, so the world's loop runs until the result is there.
    share.runUntil([&] { return loaded.isDone(); });
    return loaded.get();
  }

  SharePageWorld share;
  DeliverySettingsStore delivery{share.cloud.a.preferences, share.cloud.a.till.services()};
  FakeDeviceLocation location;
  QtHttpClient http;
  LoopbackPngServer tileServer;
  // The source is put together at each call, with the server's base address read at that moment.
  // It points at this world's HTTP client.
  ShopLocationMapTiles tiles = [this] {
    return MapTileSource{.http = &http, .base = tileServer.base(), .userAgent = "tamberlo/test"};
  };
  ShopLocationUrls urls;
  std::vector<ShopSettings> persisted;
  // Set to false before a save to make persisting fail.
  bool persistAnswer = true;
  SettingsLocationPage* page = nullptr;
};

}  // namespace tamberlo::testing
