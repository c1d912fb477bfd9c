/*
 * Checks what a device keeps for itself: printer settings, uploaded payment pictures and merchant
 * QR payloads. DeviceSettingsScope turns a shop id into the preferences key, and the stores read
 * and write JSON text under such keys. Real shops share one printer record, while pictures and
 * payloads are kept per shop and then per channel. The two QR stores are linked, because saving a
 * merchant payload removes the picture held for the same channel. Demo shops get separate printer
 * keys and no payment keys at all.
 */
#include <gtest/gtest.h>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "platform/time/format_error.hpp"
#include "tests/services/settings/settings_world.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;
using testing::SettingsWorld;

constexpr const char* kShop = "0891112222";
const std::string kPaymentKey = std::string(pref_keys::kDevicePaymentQrPrefix) + kShop;

// With an id, key answers for that shop; without one it follows setCurrentShop, and before that is
// called it gives the shared key. A demo id is appended after "_demo_", so two demo shops never
// share a record.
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

// The id is trimmed and then percent-encoded byte by byte as UTF-8, so the four code points of the
// Thai id become twelve escapes. Marks such as ! ~ * ' ( ) stay as they are. Blank and demo ids
// have no key, which callers must handle as nullopt.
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

// The channel name is trimmed before it is used, so " promptpay " and "promptpay" are one entry. A
// picture without bytes is answered with false and not with an exception.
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

// "AQID" is Base64 for the bytes 1, 2, 3. A broken entry reads as no picture and leaves its
// neighbours usable, while text that is not JSON is logged and also reads as no picture.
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

// Clearing a channel that has no entry still counts as success, but a blank channel name is
// refused with false. The key goes with its last entry, so no empty object stays behind.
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

// Writing and clearing throw for a demo shop, while reading just finds nothing, so a screen can
// load without catching anything.
TEST_F(DevicePaymentQrStoreTest, TheDemoShopKeepsNoPictures) {
  EXPECT_THROW(world.settle(store().save("promptpay", {1}, "store_demo")), DemoShopError);
  EXPECT_THROW(world.settle(store().clear("promptpay", "store_demo")), DemoShopError);
  EXPECT_FALSE(world.settle(store().load("promptpay", "store_demo")));
}

class ShopPrinterSettingsStoreTest : public ::testing::Test {
 protected:
  ShopPrinterSettingsStore& store() { return world.a->printers; }
  Preferences& prefs() { return *world.a->preferences; }
  // Builds the text through toJson, so the migration test can compare the copied record with it
  // character for character.
  static ordered_json record(const std::string& host) {
    PrinterDeviceConfig device;
    device.enabled = true;
    device.host = host;
    return ShopPrinterSettings{.slip = SlipPrinterConfig{}.copyWith({.device = device})}.toJson();
  }

  SettingsWorld world;
};

TEST_F(ShopPrinterSettingsStoreTest, AFormerPerShopRecordIsCopiedToTheDeviceKeyOnce) {
  prefs().setString("tamberlo_printer_settings_v1_0891112222", record("10.0.0.1").dump());
  prefs().setString("marquel_printer_settings_v1_0890000000", "");
  const auto first = world.settle(store().load(kShop));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->slip.device.host, "10.0.0.1");
  EXPECT_EQ(prefs().getString("tamberlo_device_printer_settings_v1"), record("10.0.0.1").dump());
  EXPECT_TRUE(world.a->logger.contains("printer settings: migrated legacy store key → device key"));
  // The device key wins from now on; the former key stays.
  prefs().setString("tamberlo_printer_settings_v1_0891112222", record("10.0.0.2").dump());
  EXPECT_EQ(world.settle(store().load("0890000000"))->slip.device.host, "10.0.0.1");
  EXPECT_TRUE(prefs().containsKey("tamberlo_printer_settings_v1_0891112222"));
}

// A former record of a real shop must not migrate into a demo shop, so the first load finds
// nothing. The demo save asks for the drawer to open and reads back with it off; the same request
// for a real shop is kept.
TEST_F(ShopPrinterSettingsStoreTest, ADemoShopWithoutARecordGetsNothingAndSavesWithTheDrawerOff) {
  prefs().setString("tamberlo_printer_settings_v1_0891112222", record("10.0.0.1").dump());
  EXPECT_FALSE(world.settle(store().load("store_demo")));
  world.settle(store().save(SlipPrinterConfig{}.copyWith({.openDrawerOnPrint = true}), StickerPrinterConfig{}, {},
                            std::string("store_demo")));
  const auto demo = world.settle(store().load("store_demo"));
  ASSERT_TRUE(demo);
  EXPECT_FALSE(demo->slip.openDrawerOnPrint);
  // The next save names no shop, so it relies on the current shop set here to choose the key.
  world.a->deviceScope.setCurrentShop(kShop);
  world.settle(store().save(SlipPrinterConfig{}.copyWith({.openDrawerOnPrint = true}), StickerPrinterConfig{}));
  EXPECT_TRUE(world.settle(store().load(kShop))->slip.openDrawerOnPrint);
}

// A refused write is reported by a false answer and a log line, not by an exception, so a caller
// has to look at the answer.
TEST_F(ShopPrinterSettingsStoreTest, SaveAnswersWhetherTheRecordWasWritten) {
  EXPECT_TRUE(world.settle(store().save(SlipPrinterConfig{}, StickerPrinterConfig{}, {}, std::string(kShop))));
  auto device = world.device(
      "refusing", std::make_unique<testing::RefusingPreferences>(std::string(pref_keys::kDevicePrinterSettings)));
  EXPECT_FALSE(
      world.settle(device->printers.save(SlipPrinterConfig{}, StickerPrinterConfig{}, {}, std::string(kShop))));
  EXPECT_FALSE(device->preferences->containsKey(pref_keys::kDevicePrinterSettings));
  EXPECT_TRUE(device->logger.contains("printer settings save refused by the store"));
}

// A part of the wrong type costs just that part, which falls back to its defaults. "[1]" is valid
// JSON but no object, so the whole record reads as absent.
TEST_F(ShopPrinterSettingsStoreTest, PartsThatAreNotObjectsReadAsDefaultsAndBadTextAsNothing) {
  prefs().setString("tamberlo_device_printer_settings_v1", R"({"slip":5,"sticker":null})");
  const auto loaded = world.settle(store().load(kShop));
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded->slip.device.enabled);
  prefs().setString("tamberlo_device_printer_settings_v1", "[1]");
  EXPECT_FALSE(world.settle(store().load(kShop)));
}

constexpr const char* kMerchantPayload =
    "00020101021229370016A000000677010111011300668976543215303764540550.005802TH6304CA13";
const std::string kMerchantKey = std::string(pref_keys::kDeviceMerchantQrPrefix) + kShop;

class DeviceMerchantQrStoreTest : public ::testing::Test {
 protected:
  DeviceMerchantQrStore& store() { return world.a->merchantQr; }
  Preferences& prefs() { return *world.a->preferences; }

  SettingsWorld world;
};

// loadAll filters on reading as well, so text stored by other means can't bring in a bad payload.
// The transfer entry is dropped although its payload parses, because that channel takes an
// uploaded picture instead.
TEST_F(DeviceMerchantQrStoreTest, OnlyPayloadsTheParserAcceptsAreKept) {
  prefs().setString(
      kMerchantKey,
      ordered_json{{"kbank", kMerchantPayload}, {"scb", "not a qr"}, {"transfer", kMerchantPayload}, {"n", 5}}.dump());
  const auto all = world.settle(store().loadAll(kShop));
  EXPECT_EQ(all, (std::map<std::string, std::string>{{"kbank", kMerchantPayload}}));
  EXPECT_EQ(world.settle(store().load("scb", kShop)), "");
  EXPECT_THROW(world.settle(store().save("scb", "not a qr", kShop)), FormatError);
}

// The picture is saved first under "merchant_" plus the channel, so its absence afterwards shows
// that saving the payload removed it. kbank is the one entry, so removing it also removes the key.
TEST_F(DeviceMerchantQrStoreTest, SavingClearsTheMerchantPictureAndTheLastRemovalTheKey) {
  world.settle(world.a->paymentQr.save("merchant_kbank", {1, 2}, kShop));
  world.settle(store().save("kbank", kMerchantPayload, kShop));
  EXPECT_EQ(world.settle(store().load("kbank", kShop)), kMerchantPayload);
  EXPECT_FALSE(world.settle(world.a->paymentQr.load("merchant_kbank", kShop)));
  world.settle(store().save("kbank", "", kShop));
  EXPECT_FALSE(prefs().containsKey(kMerchantKey));
}

TEST_F(DeviceMerchantQrStoreTest, RefusalsCarryTheirThaiMessages) {
  // Returns the text a refusal carries, taken from message() for a FormatError and from what() for
  // other exceptions. The payload is acceptable in each call, so a refusal comes from the channel
  // or the shop.
  auto messageOf = [this](const char* channel, const char* shop) -> std::string {
    try {
      world.settle(store().save(channel, kMerchantPayload, shop));
    } catch (const FormatError& e) {
      return e.message();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  };
  EXPECT_EQ(messageOf("transfer", kShop), "เงินโอนใช้รูป QR ที่อัปโหลดเท่านั้น");
  EXPECT_EQ(messageOf(" ", kShop), "เงินโอนใช้รูป QR ที่อัปโหลดเท่านั้น");
  EXPECT_EQ(messageOf("kbank", ""), "เลือกร้านก่อนตั้งค่า QR รับเงิน");
  EXPECT_EQ(messageOf("kbank", "store_demo"),
            "ร้านเดโม่ทดลองขายและดูรายงานได้ แต่ไม่เชื่อมบริการภายนอก ไม่รับเงินจริง และไม่ส่งข้อมูลให้ผู้อื่น");
}

}  // namespace
}  // namespace tamberlo
