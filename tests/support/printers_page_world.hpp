/*
 * Opening a location resolves it against the current session, builds the printers page through the
 * route table and mounts it alone in the harness window. The page works on the stores held here,
 * while navigation and saved shop settings are only recorded for the test to read. Time stands
 * still until one of the settling calls moves the cloud loop and the harness on together. Sign in
 * before opening, because the session and permissions are read at that moment.
 */
#pragma once
// The device printers pages over a till hub, this device's stores and the
// page's routes, on virtual time.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "app/hub_page_parts.hpp"
#include "app/route_pages.hpp"
#include "app/shop_services_composition.hpp"
#include "core/pref_keys.hpp"
#include "core/router/location_resolver.hpp"
#include "features/admin/settings/devices/settings_printers_page.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "services/shop_rules/device_settings_scope.hpp"
#include "tests/support/recording_pdf_print_dialog.hpp"
#include "tests/support/store_world.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/notices/pos_notice_card.hpp"
#include "ui/notices/pos_notice_host.hpp"
#include "ui/system/qt_url_launcher.hpp"

namespace tamberlo::testing {

// Memory preferences that refuse the printer record while told to.
class PrinterRecordPreferences : public MemoryPreferences {
 public:
  // A refused write returns false and leaves the stored value as it was; other keys are still
  // written.
  bool setString(std::string_view key, std::string_view value) override {
    if (refusePrinterRecord && key == pref_keys::kDevicePrinterSettings) return false;
    return MemoryPreferences::setString(key, value);
  }
  bool refusePrinterRecord = false;
};

class PrintersPageWorld {
 public:
  static constexpr const char* kShop = "0812223333";

  explicit PrintersPageWorld(QSize size = {1280, 720}) : harness(size, WindowMetrics{.size = QSizeF(size)}) {}
  // Pages are removed first because they hold references to the stores below.
  ~PrintersPageWorld() {
    while (harness.navigator().depth() > 0) harness.navigator().remove(harness.navigator().top());
    // Members are destroyed only after this body, so work the pages left behind still finds its
    // stores here.
    settleFor(5);
  }

  // The session's role and the owner flag are set together, since the page takes the flag from its
  // own provider. A role other than owner clears it.
  void signIn(const std::string& shop = kShop, StaffRole role = StaffRole::owner) {
    hub.sessionProvider.set(StoreSession{
        .storeId = shop, .storeName = "ร้านป้าแดง", .staffId = "st_1", .staffName = "แก้ว", .staffRole = role});
    hub.isShopOwnerProvider().set(role == StaffRole::owner);
  }

  // Replaces the active settings, whatever their equality looks at.
  void useSettings(ShopSettings settings) {
    hub.shopSettingsProvider.modify([&settings](ShopSettings& active) {
      active = std::move(settings);
      return true;
    });
  }

  // The page a location shows, mounted alone, as the router builds it.
  QWidget* open(const std::string& location) {
    while (harness.navigator().depth() > 0) harness.navigator().remove(harness.navigator().top());
    // Both workspace pages are the same widget and differ only in the sticker flag. Of the
    // navigation calls, go is recorded, while push and back do nothing.
    RoutePageContext context{.urlLauncher = launcher,
                             .go = [this](const std::string& l) { locations.push_back(l); },
                             .push = [](const std::string&, QVariant) {},
                             .back = [] {},
                             .workspacePages = {{WorkspacePage::settingsPrintersPage, builder(false)},
                                                {WorkspacePage::stickerPrinter, builder(true)}}};
    // Kept in a member so that a test can look at the match afterwards; each open replaces it.
    resolved = resolveLocation(
        location, RedirectState{hub.sessionProvider.value(), hub.staffPermissionsProvider().value(), true});
    QWidget* page = routePage(*resolved, {}, context);
    harness.mount(page);
    // Ten rounds give the new page one second of cloud time and 200 ms of harness time for its
    // first loads.
    settleFor(10);
    return page;
  }

  // Null when the window holds no printers page.
  SettingsPrintersPage* page() { return harness.window().findChild<SettingsPrintersPage*>(); }

  // The returned function captures this world and passes out references to its members, so it must
  // not be called after the world is gone.
  RoutePageContext::WorkspaceBuilder builder(bool stickerOnly) {
    return [this, stickerOnly](const RouteMatch&, std::function<void(const std::string&)> go) {
      return new SettingsPrintersPage({.shared = hub,
                                       .isShopOwner = hub.isShopOwnerProvider(),
                                       .devices = printerDevicesOf(hub),
                                       .printers = printers,
                                       .stations = stations,
                                       .persistShopSettings =
                                           [this](ShopSettings next) {
                                             // Succeeds at once and leaves the hub's active
                                             // settings alone. A test that needs the page to see
                                             // the new ones passes them to useSettings.
                                             persisted.push_back(next);
                                             return Future<bool>::value(true);
                                           },
                                       .scheduler = harness.scheduler(),
                                       .clock = cloud.clock,
                                       .printDialog = printDialog,
                                       .go = std::move(go)},
                                      stickerOnly);
    };
  }

  // The default of 20 rounds is 2 seconds on the cloud loop and 400 ms on the harness. The small
  // steps let an answer from one loop reach the other within the same call.
  void settleFor(int rounds = 20) {
    for (int i = 0; i < rounds; ++i) {
      cloud.loop.advance(std::chrono::milliseconds(100));
      harness.advance(std::chrono::milliseconds(20));
    }
  }
  // Moves both loops on, giving workers real time, until `done` holds.
  bool runUntil(const std::function<bool()>& done) {
    // The limit is real time, because virtual time runs ahead quickly while a worker thread may
    // still be busy.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      cloud.loop.advance(std::chrono::milliseconds(50));
      harness.advance(std::chrono::milliseconds(20));
      if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    // Asked once more, so a condition met by the very last step still counts as success.
    return done();
  }

  template <class W>
  W* visible(const char* name) {
    // Hidden widgets can carry the same name, so the first visible one is taken; null when there
    // is none.
    for (W* w : harness.window().findChildren<W*>(name)) {
      if (w->isVisible()) return w;
    }
    return nullptr;
  }
  QString noticeText() {
    PosNoticeCard* card = harness.notices().currentCard();
    return card ? card->content()->text() : QString();
  }
  // Types into a field as a user would: focus, select all, keys.
  void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    // With everything selected the first key replaces the old text. An empty text sends no key and
    // leaves the field unchanged.
    field->selectAll();
    QTest::keyClicks(field, text);
  }

  // The order of these members matters: the harness and the cloud come first because the hub and
  // the stores are built from them, and destruction runs the other way.
  WidgetHarness harness;
  StoreWorld cloud;
  MemoryLogger logger;
  // Shared by the printer and station stores but apart from the hub's preferences.
  PrinterRecordPreferences preferences;
  DeviceSettingsScope deviceScope;
  ShopServicesComposition hub{cloud.a.preferences, cloud.a.fence, harness.scheduler(), cloud.clock, logger};
  ShopPrinterSettingsStore printers{preferences, cloud.a.fence, deviceScope, logger};
  TillStationStore stations{preferences, cloud.a.till.services()};
  RecordingPdfPrintDialog printDialog;
  QtUrlLauncher launcher;
  std::optional<ResolvedLocation> resolved;
  std::vector<std::string> locations;
  // Settings the page asked to save, oldest first.
  std::vector<ShopSettings> persisted;
};

}  // namespace tamberlo::testing
