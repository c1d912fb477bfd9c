/*
 * Switches one payment channel off through the real settings page, saves, and checks that a second
 * settings composition reads the same list back from the device. The fixture signs an owner in and
 * hydrates the shop settings before a page is built. open() then mounts the page over the stores,
 * tap() works it by widget name, and pump() runs the work each click starts. Both compositions
 * share the same preferences and fence but have separate providers, so the reopened value has to
 * travel through storage.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "app/hub_page_parts.hpp"
#include "features/admin/settings/payments/settings_payments_page.hpp"
#include "services/media/image_picker.hpp"
#include "services/media/product_image_codec.hpp"
#include "services/settings/device_merchant_qr_store.hpp"
#include "services/settings/device_payment_qr_store.hpp"
#include "tests/app/auth_world.hpp"
#include "tests/support/card_terminal_world.hpp"
#include "ui/notices/pos_notice_card.hpp"
#include "ui/notices/pos_notice_host.hpp"

namespace tamberlo::testing {
namespace {

// Answers each pick at once with no image, as if the user had closed the picker, so the page has a
// picker to hold without a dialog opening.
class NoStoredPicture : public ImagePicker {
 public:
  Future<std::optional<ImageBytes>> pickImage(ImageSource, const ImagePickRequest&) override {
    return Future<std::optional<ImageBytes>>::value(std::nullopt);
  }
};

// The payments page over the program's own shop-settings write and profile
// store, so that what it saves is what the shop opens with next time.
class PaymentSettingsStorageTest : public ::testing::Test {
 protected:
  // The session must be set first, because hydration dereferences the session value. The returned
  // future is dropped, so the pump that follows is what lets the hydration run before a test body
  // starts.
  PaymentSettingsStorageTest() {
    signIn(StaffRole::owner, "st_1");
    w.settings.hydration().hydrateShopSettings(*w.hub.sessionProvider.value());
    pump();
  }
  // Sets the session and the separate owner flag together, since the page is given the flag and
  // the save services are given the session. An owner or any other role that is not cashier gets
  // isAdmin.
  void signIn(StaffRole role, const std::string& staffId) {
    w.hub.sessionProvider.set(StoreSession{.storeId = kShop,
                                           .storeName = "TAMBERLO",
                                           .staffId = staffId,
                                           .staffName = "แก้ว",
                                           .isAdmin = role != StaffRole::cashier,
                                           .staffRole = role});
    w.hub.isShopOwnerProvider().set(role == StaffRole::owner);
    pump();
  }
  // Work hops between the terminal scheduler, the harness clock and the worker threads, so one
  // pass over them may only start the next step. Six rounds follow such chains and move the
  // harness time by 6 x 50 = 300 ms.
  void pump() {
    for (int i = 0; i < 6; ++i) {
      terminals.scheduler.runUntilIdle();
      w.harness.advance(std::chrono::milliseconds(50));
      w.settleWorkers();
    }
  }
  SettingsPaymentsPage* open() {
    while (w.harness.navigator().top()) w.harness.navigator().remove(w.harness.navigator().top());
    // The page and both save services get this same callback, so whichever of them saves, the
    // write goes through the one hydration object.
    auto persist = [this](ShopSettings next) { return w.settings.hydration().persistShopSettings(next); };
    page = w.harness.mount(new SettingsPaymentsPage(
        {.shared = w.hub,
         .isShopOwner = w.hub.isShopOwnerProvider(),
         .checks = settingChecksOver(w.hub),
         .scheduler = w.harness.scheduler(),
         .clock = w.clock,
         .persistShopSettings = persist,
         .edcSettings = terminals.settings,
         .beamBolt = terminals.beamApi,
         .merchantQrs = merchantQrs,
         .paymentQrs = paymentQrs,
         .imagePicker = picker,
         .imageCodec = codec,
         .channelSave = PaymentChannelSaveService({.session = w.hub.sessionProvider,
                                                   .settings = w.hub.shopSettingsProvider,
                                                   .isCurrentOwner = settingChecksOver(w.hub).isCurrentOwner,
                                                   .persistShopSettings = persist,
                                                   .merchantQrs = merchantQrs,
                                                   .pictures = paymentQrs}),
         .edcSave = EdcSettingsSaveService({.session = w.hub.sessionProvider,
                                            .settings = w.hub.shopSettingsProvider,
                                            .persistShopSettings = persist,
                                            .store = terminals.settings})}));
    pump();
    return page;
  }
  // Several widgets can carry one name, so the first visible one is clicked. Throwing when none is
  // visible makes a renamed or hidden control fail by name instead of passing as a click that did
  // nothing.
  void tap(const char* name) {
    for (QWidget* widget : w.harness.window().findChildren<QWidget*>(name)) {
      if (widget->isVisible()) {
        w.harness.click(widget);
        pump();
        return;
      }
    }
    throw std::logic_error(std::string("no widget ") + name);
  }
  // An empty string means that no notice card is showing.
  QString notice() {
    PosNoticeCard* card = w.harness.notices().currentCard();
    return card ? card->content()->text() : QString();
  }
  // A channel missing from the list throws, so that it can't be mistaken for one that is switched
  // off.
  bool enabledIn(const std::vector<PaymentChannel>& channels, const std::string& id) {
    for (const PaymentChannel& c : channels) {
      if (c.id == id) return c.enabled;
    }
    throw std::logic_error("no channel " + id);
  }

  static constexpr const char* kShop = "0812223333";
  // Declaration order matters from here: the terminals and both stores are built from parts of w,
  // and merchantQrs also takes paymentQrs, so each must come after what it refers to.
  AuthWorld w;
  CardTerminalWorld terminals{w.preferences};
  DevicePaymentQrStore paymentQrs{w.preferences, w.till.fence, w.logger};
  DeviceMerchantQrStore merchantQrs{w.preferences, w.till.fence, paymentQrs};
  NoStoredPicture picker;
  ProductImageCodec codec{w.harness.scheduler()};
  SettingsPaymentsPage* page = nullptr;
};

TEST_F(PaymentSettingsStorageTest, TheSavedListIsWhatTheShopReopensWith) {
  open();
  tap("channel_switch_thaihelp");
  tap("payments_save_all");
  EXPECT_EQ(notice(), "บันทึกช่องทางชำระเงิน · พร้อมเพย์ · EDC แล้ว");
  EXPECT_FALSE(enabledIn(w.hub.shopSettingsProvider.value().paymentChannels, "thaihelp"));

  // The shop opened again on this device, by a new settings composition.
  ShopServicesComposition hub(w.preferences, w.till.fence, w.harness.scheduler(), w.clock, w.logger);
  // The new hub has providers of its own and knows nobody until the session is copied over. Its
  // shop settings are not copied, which leaves hydration as their source.
  hub.sessionProvider.set(w.hub.sessionProvider.value());
  ShopSettingsComposition again(w.preferences, w.till.services(), AppSupportDirectory(w.temp.path()), w.deviceScope,
                                hub, w.sessions);
  auto reopened = again.hydration().hydrateShopSettings(*hub.sessionProvider.value());
  pump();
  // The result is read only once the future is known to be done and without error, so a failed
  // load stops the test here.
  ASSERT_TRUE(reopened.isDone());
  ASSERT_FALSE(reopened.hasError());
  EXPECT_FALSE(enabledIn(reopened.get().paymentChannels, "thaihelp"));
  // The untouched channel guards against a load that brings everything back switched off.
  EXPECT_TRUE(enabledIn(reopened.get().paymentChannels, "welfare"));
}

}  // namespace
}  // namespace tamberlo::testing
