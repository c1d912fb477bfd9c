#include <gtest/gtest.h>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "tests/services/settings/settings_world.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;
using testing::SettingsWorld;

constexpr const char* kShop = "0891112222";
const std::string kPaymentKey = std::string(pref_keys::kDevicePaymentQrPrefix) + kShop;

TEST(DeviceSettingsScopeTest, PrinterKeysAreSharedByRealShopsAndSeparatePerDemoId) {
  DeviceSettingsScope scope;
  EXPECT_EQ(scope.key(), "tamberlo_device_printer_settings_v1");
  EXPECT_FALSE(scope.isDemo());
  EXPECT_EQ(scope.key(std::string(kShop)), "tamberlo_device_printer_settings_v1");
  EXPECT_EQ(scope.key(std::string("store_demo")), "tamberlo_device_printer_settings_v1_demo_store_demo");
  scope.setCurrentShop("081234567820260310");
  EXPECT_TRUE(scope.isDemo());
  EXPECT_EQ(scope.key(), "tamberlo_device_printer_settings_v1_demo_081234567820260310");
  scope.setCurrentShop(kShop);
  EXPECT_FALSE(scope.isDemo());
}

TEST(DeviceSettingsScopeTest, PaymentKeysEncodeTheShopIdAsAUriComponent) {
  struct Case {
    const char* id;
    std::optional<std::string> key;
  };
  const Case cases[] = {
      {"0891112222", "tamberlo_device_payment_qr_v1_shop_0891112222"},
      {"  0891112222 ", "tamberlo_device_payment_qr_v1_shop_0891112222"},
      {"a b/c", "tamberlo_device_payment_qr_v1_shop_a%20b%2Fc"},
      {"A-_.!~*'()z", "tamberlo_device_payment_qr_v1_shop_A-_.!~*'()z"},
      {"ร้าน", "tamberlo_device_payment_qr_v1_shop_%E0%B8%A3%E0%B9%89%E0%B8%B2%E0%B8%99"},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"store_demo", std::nullopt},
      {"0812345678", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DeviceSettingsScope::paymentKey(pref_keys::kDevicePaymentQr, c.id), c.key) << c.id;
  }
}

class DevicePaymentQrStoreTest : public ::testing::Test {
 protected:
  DevicePaymentQrStore& store() { return world.a->paymentQr; }
  Preferences& prefs() { return *world.a->preferences; }

  SettingsWorld world;
};

TEST_F(DevicePaymentQrStoreTest, SavedPicturesComeBackPerShopAndChannel) {
  const Bytes jpeg{0xFF, 0xD8, 0xFF, 0x01};
  EXPECT_TRUE(world.settle(store().save(" promptpay ", jpeg, kShop)));
  EXPECT_EQ(world.settle(store().load("promptpay", kShop)), jpeg);
  EXPECT_TRUE(world.settle(store().has("promptpay", kShop)));
  EXPECT_FALSE(world.settle(store().load("promptpay", "0890000000")));
  EXPECT_FALSE(world.settle(store().load("", kShop)));
  const ordered_json stored = ordered_json::parse(*prefs().getString(kPaymentKey));
  EXPECT_EQ(stored["promptpay"]["mime"], "image/jpeg");
  EXPECT_FALSE(world.settle(store().save("promptpay", {}, kShop)));
}

TEST_F(DevicePaymentQrStoreTest, EntriesWithoutMimeReadAsJpegAndBrokenEntriesAreDropped) {
  prefs().setString(kPaymentKey, R"({"kbank":{"b64":"AQID"},"scb":{"b64":""},"bad":"x"})");
  EXPECT_EQ(world.settle(store().load("kbank", kShop)), (Bytes{1, 2, 3}));
  EXPECT_EQ(store().mimeOf("kbank", kShop), "image/jpeg");
  EXPECT_FALSE(world.settle(store().load("scb", kShop)));
  EXPECT_FALSE(world.settle(store().load("bad", kShop)));
  prefs().setString(kPaymentKey, "not json");
  EXPECT_FALSE(world.settle(store().load("kbank", kShop)));
  EXPECT_TRUE(world.a->logger.contains("device payment qr load failed: "));
}

TEST_F(DevicePaymentQrStoreTest, ClearingRemovesTheEntryAndTheKeyWithTheLastOne) {
  world.settle(store().save("a", {1}, kShop));
  world.settle(store().save("b", {2}, kShop));
  EXPECT_TRUE(world.settle(store().clear("missing", kShop)));
  EXPECT_TRUE(world.settle(store().clear("a", kShop)));
  EXPECT_TRUE(prefs().containsKey(kPaymentKey));
  EXPECT_TRUE(world.settle(store().clear("b", kShop)));
  EXPECT_FALSE(prefs().containsKey(kPaymentKey));
  EXPECT_FALSE(world.settle(store().clear(" ", kShop)));
}

TEST_F(DevicePaymentQrStoreTest, TheDemoShopKeepsNoPictures) {
  EXPECT_THROW(world.settle(store().save("promptpay", {1}, "store_demo")), DemoShopError);
  EXPECT_THROW(world.settle(store().clear("promptpay", "store_demo")), DemoShopError);
  EXPECT_FALSE(world.settle(store().load("promptpay", "store_demo")));
}

}  // namespace
}  // namespace tamberlo
