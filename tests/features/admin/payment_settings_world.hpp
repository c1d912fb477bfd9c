/*
 * Lets a test drive the payment settings page by widget name and then look at what reached the
 * shop settings. The constructor signs an owner in and openPayments mounts the page over
 * services(). A save ends in persist, which records the attempt and, if it is accepted, puts the
 * new settings into the hub. The hub, the QR stores and the card terminals share one Preferences.
 * signIn, openPayments, tap and type end in settle, while useChannels leaves that to the caller.
 */
#pragma once
// The payment settings pages over a till hub and the card-terminal services
// on virtual time: the card-terminal function played behind the embedded
// cloud, this device's QR stores, a scripted picture picker and a recorded
// shop-settings write that refuses what the real one refuses.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <deque>
#include <memory>

#include "app/hub_page_parts.hpp"
#include "app/shop_services_composition.hpp"
#include "core/demo_shop.hpp"
#include "features/admin/settings/payments/payment_settings_services.hpp"
#include "features/admin/settings/payments/settings_payments_page.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "services/media/image_picker.hpp"
#include "services/media/product_image_codec.hpp"
#include "services/settings/device_merchant_qr_store.hpp"
#include "services/settings/device_payment_qr_store.hpp"
#include "services/settings/shop_settings_hydration.hpp"
#include "tests/support/card_terminal_world.hpp"
#include "tests/support/scripted_image_picker.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/notices/pos_notice_card.hpp"
#include "ui/notices/pos_notice_host.hpp"

namespace tamberlo::testing {

// Hands the picked bytes back as the compressed picture, on the loop.
class PassThroughImageCodec : public ProductImageCodec {
 public:
  using ProductImageCodec::ProductImageCodec;
  // The result holds the very bytes passed in, so a stored picture can be compared with the picked
  // one. The last argument is ignored.
  Future<ProductImageResult> compress(ImageBytes bytes, int maxDimension, int) override {
    dimensions.push_back(maxDimension);
    return Future<ProductImageResult>::value({.bytes = std::move(bytes), .dataUrl = ""});
  }
  std::vector<int> dimensions;
};

class PaymentSettingsWorld {
 public:
  static constexpr const char* kShop = CardTerminalWorld::kShop;

  // A storage passed in is held by reference and has to outlive the world. Giving the same one to
  // a second world lets that world start from what the first one stored.
  explicit PaymentSettingsWorld(QSize size = {1280, 720}, Preferences* storage = nullptr)
      : harness(size, WindowMetrics{.size = QSizeF(size)}),
        preferences(storage ? *storage : memory),
        terminals(preferences),
        hub(preferences, terminals.fence, harness.scheduler(), terminals.clock, logger),
        paymentQrs(preferences, terminals.fence, logger),
        merchantQrs(preferences, terminals.fence, paymentQrs),
        codec(harness.scheduler()) {
    terminals.signIn();
    signIn(StaffRole::owner);
  }
  // Members are destroyed in reverse order, so the harness goes last. A page still open by then
  // would refer to a hub and stores already gone, hence pages are removed here and the loops run
  // once more.
  ~PaymentSettingsWorld() {
    while (harness.navigator().depth() > 0) harness.navigator().remove(harness.navigator().top());
    settle();
  }

  // Any role but cashier counts as admin, yet isShopOwnerProvider is set for the owner alone. The
  // two permissions are the same whatever the role, so a test that needs others must set them
  // after this call.
  void signIn(StaffRole role, const std::string& staffId = "st_1", const std::string& shop = kShop) {
    hub.sessionProvider.set(StoreSession{.storeId = shop,
                                         .storeName = "ร้านป้าแดง",
                                         .staffId = staffId,
                                         .staffName = "แก้ว",
                                         .isAdmin = role != StaffRole::cashier,
                                         .staffRole = role});
    hub.isShopOwnerProvider().set(role == StaffRole::owner);
    hub.staffPermissionsProvider().set({StaffPermission::settings, StaffPermission::serviceFees});
    settle();
  }
  // Bypasses persist: nothing is recorded and refuseWrites has no effect.
  void useChannels(std::vector<PaymentChannel> channels) {
    ShopSettings settings = hub.shopSettingsProvider.value();
    settings.paymentChannels = std::move(channels);
    hub.shopSettingsProvider.set(settings);
  }
  const std::vector<PaymentChannel>& storedChannels() { return hub.shopSettingsProvider.value().paymentChannels; }
  // Null when no channel has the id. The pointer goes into the hub's current settings, so look it
  // up again after a save instead of keeping it.
  const PaymentChannel* stored(const std::string& id) {
    for (const PaymentChannel& c : storedChannels()) {
      if (c.id == id) return &c;
    }
    return nullptr;
  }

  // The callbacks capture this world, so a page built from the result must not outlive it.
  PaymentSettingsServices services() {
    return {.shared = hub,
            .isShopOwner = hub.isShopOwnerProvider(),
            .checks = settingChecksOver(hub),
            .scheduler = harness.scheduler(),
            .clock = terminals.clock,
            .persistShopSettings = [this](ShopSettings next) { return persist(std::move(next)); },
            .edcSettings = terminals.settings,
            .beamBolt = terminals.beamApi,
            .merchantQrs = merchantQrs,
            .paymentQrs = paymentQrs,
            .imagePicker = picker,
            .imageCodec = codec,
            .channelSave = PaymentChannelSaveService(
                {.session = hub.sessionProvider,
                 .settings = hub.shopSettingsProvider,
                 .isCurrentOwner = settingChecksOver(hub).isCurrentOwner,
                 .persistShopSettings = [this](ShopSettings next) { return persist(std::move(next)); },
                 .merchantQrs = merchantQrs,
                 .pictures = paymentQrs}),
            .edcSave = EdcSettingsSaveService(
                {.session = hub.sessionProvider,
                 .settings = hub.shopSettingsProvider,
                 .persistShopSettings = [this](ShopSettings next) { return persist(std::move(next)); },
                 .store = terminals.settings}),
            .beamSignUpUrl = "https://beam.example/sign-up",
            .copyText = [this](const std::string& text) { copied.push_back(text); },
            .back = [this] { ++backs; }};
  }
  // As the device's write: refused without a session, for another shop, or
  // for a staff member changing what only the owner sets.
  Future<bool> persist(ShopSettings next) {
    // Recorded before the check, so persisted counts attempts and not saves.
    persisted.push_back(next);
    const auto& session = hub.sessionProvider.value();
    // The owner-only check compares next with the settings now in the hub, so it has to come
    // before the hub is set. A refusal resolves to false, not to an error, and leaves the hub as
    // it was.
    const bool refused =
        !session || refuseWrites ||
        (!hub.isShopOwnerProvider().value() && changesOwnerOnlyFields(hub.shopSettingsProvider.value(), next, false));
    if (refused) return Future<bool>::value(false);
    hub.shopSettingsProvider.set(std::move(next));
    return Future<bool>::value(true);
  }

  SettingsPaymentsPage* openPayments() {
    page = harness.mount(new SettingsPaymentsPage(services()));
    settle();
    return page;
  }

  // The terminals and the harness have separate schedulers, and work finished on one can queue
  // work on the other. One pass could leave such a hand-over waiting, so they take turns.
  void settle() {
    for (int i = 0; i < 6; ++i) {
      terminals.scheduler.runUntilIdle();
      harness.settle();
    }
  }
  template <class W>
  W* visible(const char* name) {
    for (W* w : harness.window().findChildren<W*>(name)) {
      if (w->isVisible()) return w;
    }
    return nullptr;
  }
  template <class W>
  W* visibleOf() {
    for (W* w : harness.window().findChildren<W*>()) {
      if (w->isVisible()) return w;
    }
    return nullptr;
  }
  void tap(const char* name) {
    QWidget* widget = visible<QWidget>(name);
    // Throwing ends one test with the missing name, where using a null widget could crash the
    // whole run.
    if (!widget) throw std::logic_error(std::string("no widget ") + name);
    harness.click(widget);
    settle();
  }
  void type(const char* name, const QString& text) {
    auto* field = visible<QLineEdit>(name);
    if (!field) throw std::logic_error(std::string("no field ") + name);
    // setText swaps the whole content and emits textChanged but not textEdited, unlike real
    // typing.
    field->setText(text);
    settle();
  }
  QString text(const char* name) {
    auto* label = visible<QLabel>(name);
    return label ? label->text() : QString();
  }
  QString noticeText() {
    PosNoticeCard* card = harness.notices().currentCard();
    return card ? card->content()->text() : QString();
  }

  WidgetHarness harness;
  MemoryPreferences memory;
  // Bound to memory or to the passed storage, so it is declared below memory and above the members
  // built over it.
  Preferences& preferences;
  CardTerminalWorld terminals;
  MemoryLogger logger;
  ShopServicesComposition hub;
  DevicePaymentQrStore paymentQrs;
  DeviceMerchantQrStore merchantQrs;
  ScriptedImagePicker picker;
  PassThroughImageCodec codec;
  std::vector<ShopSettings> persisted;
  bool refuseWrites = false;
  std::vector<std::string> copied;
  int backs = 0;
  SettingsPaymentsPage* page = nullptr;
};

}  // namespace tamberlo::testing
