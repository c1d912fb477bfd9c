/*
 * Drives the pay sheet's card setup button into the payment settings page and back. The fixture
 * replaces the world's openPaymentSettings hook with one that counts the call, looks at the staff
 * permissions and then either finishes at once or pushes a real settings page on the harness
 * navigator. The services handed to that page come from the same hub, card and QR objects as the
 * rest of the world, so the page works on the world's own state. One test goes in and back with
 * the right held; the other takes the right away and expects no push.
 */
#include <gtest/gtest.h>

#include "app/hub_page_parts.hpp"
#include "features/admin/settings/payments/settings_payments_page.hpp"
#include "features/till/pay/pay_sheet.hpp"
#include "services/media/image_picker.hpp"
#include "services/media/product_image_codec.hpp"
#include "tests/features/till/pay_sheet_world.hpp"
#include "ui/app_bar/pos_back_button.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"

namespace tamberlo::testing {
namespace {

class NoPicture : public ImagePicker {
 public:
  Future<std::optional<ImageBytes>> pickImage(ImageSource, const ImagePickRequest&) override {
    return Future<std::optional<ImageBytes>>::value(std::nullopt);
  }
};

// The sheet's settings link as the program wires it: the payments page
// pushed over the sheet, done once it closes; nothing without the right.
class PaySheetSettingsTest : public ::testing::Test {
 protected:
  // The count goes up before the permission check, so opened says that the sheet asked, not that a
  // page came up. That is why the refused case also expects 1 and looks at the navigator's depth.
  PaySheetSettingsTest() {
    w.openPaymentSettings = [this](QWidget*) -> Future<void> {
      ++opened;
      if (!w.hub.staffPermissionsProvider().value().contains(StaffPermission::settings)) return Future<void>::done();
      return w.harness.navigator().push(new SettingsPaymentsPage(services()))->finished();
    };
  }
  PaymentSettingsServices services() {
    // Answers true without writing anything. The page and both save services are given this same
    // stub.
    auto persist = [](ShopSettings) { return Future<bool>::value(true); };
    return {.shared = w.hub,
            .isShopOwner = w.hub.isShopOwnerProvider(),
            .checks = settingChecksOver(w.hub),
            .scheduler = w.world.loop,
            .clock = w.card.clock,
            .persistShopSettings = persist,
            .edcSettings = w.card.settings,
            .beamBolt = w.card.beamApi,
            .merchantQrs = w.merchantQrs,
            .paymentQrs = w.paymentQrs,
            .imagePicker = picker,
            .imageCodec = codec,
            .channelSave = PaymentChannelSaveService({.session = w.hub.sessionProvider,
                                                      .settings = w.hub.shopSettingsProvider,
                                                      .isCurrentOwner = settingChecksOver(w.hub).isCurrentOwner,
                                                      .persistShopSettings = persist,
                                                      .merchantQrs = w.merchantQrs,
                                                      .pictures = w.paymentQrs}),
            .edcSave = EdcSettingsSaveService({.session = w.hub.sessionProvider,
                                               .settings = w.hub.shopSettingsProvider,
                                               .persistShopSettings = persist,
                                               .store = w.card.settings}),
            .back = [this] { w.harness.navigator().maybePop(); }};
  }
  // A page that still exists but is hidden counts as closed, so null means that none is on show,
  // not that the object is gone.
  SettingsPaymentsPage* settingsPage() {
    for (auto* page : w.harness.window().findChildren<SettingsPaymentsPage*>()) {
      if (page->isVisible()) return page;
    }
    return nullptr;
  }

  PaySheetWorld w;
  NoPicture picker;
  // The codec is built from the world's loop, and members are built in the order they are
  // declared, so w has to stay above it.
  ProductImageCodec codec{w.world.loop};
  int opened = 0;
};

TEST_F(PaySheetSettingsTest, TheEdcSetupCardOpensThePaymentsPageOverTheSheetAndBackReturns) {
  w.cartOf(150);
  w.open();
  w.click("pay_channel_edc_beam_bolt");
  w.click("pay_edc_setup");
  w.stepUntil([&] { return settingsPage() != nullptr; });
  ASSERT_NE(settingsPage(), nullptr);
  EXPECT_EQ(opened, 1);
  w.harness.click(settingsPage()->findChild<PosChromeAppBar*>()->backButton()->findChild<QAbstractButton*>());
  w.stepUntil([&] { return settingsPage() == nullptr; });
  w.step(std::chrono::milliseconds(50));
  EXPECT_EQ(settingsPage(), nullptr);
  // The sheet must have outlived the page that lay over it; its pointer is checked before the
  // lines below use it.
  ASSERT_TRUE(w.sheet);
  EXPECT_TRUE(w.sheet->isVisible());
  EXPECT_FALSE(w.sheet->message().has_value());
}

TEST_F(PaySheetSettingsTest, ACashierWithoutTheRightStaysOnTheSheet) {
  w.cartOf(150);
  w.open();
  // The rights change after the sheet is open, and the hook reads them at the moment of the click,
  // so the new set is the one that counts.
  w.hub.staffPermissionsProvider().set({StaffPermission::serviceFees});
  const int depth = w.harness.navigator().depth();
  w.click("pay_channel_edc_beam_bolt");
  w.click("pay_edc_setup");
  w.step(std::chrono::milliseconds(50));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(w.harness.navigator().depth(), depth);
  EXPECT_TRUE(w.sheet->isVisible());
}

}  // namespace
}  // namespace tamberlo::testing
