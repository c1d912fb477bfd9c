/*
 * Drives settings hydration and saving on simulated tills, checking what gets published, stored or
 * refused. Most tests seed the profile store or replace a loader, sign in and load through
 * hydrate(), then send edited copies of the published settings through persist(). Published
 * settings, session and owner flag belong to the device and last between steps, so the order of
 * role changes, loads and saves decides each result. The last test builds its own world to close a
 * device and open it again over the same stored data.
 */
#include "services/settings/shop_settings_hydration.hpp"

#include <gtest/gtest.h>

#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "services/settings/default_shop_profile.hpp"
#include "services/settings/demo_profile.hpp"
#include "services/settings/shop_profile_codec.hpp"
#include "tests/services/settings/settings_world.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;
using testing::SettingsDevice;
using testing::SettingsWorld;

constexpr const char* kHydrationShop = "0891112222";
constexpr const char* kToken = "LINE-TOKEN-9f8e7d6c5b4a";

// The default name is what a till without a stored profile ends up showing, so tests that expect
// it after a bare hydrate() are reading the session's name. The staff fields stay the same for
// every role; tests switch roles through till().owner instead.
StoreSession sessionOf(const std::string& shop, const std::string& name = "ร้านป้าแดง") {
  return {.storeId = shop, .storeName = name, .staffId = "st_owner", .staffName = "ป้าแดง"};
}

class ShopSettingsHydrationTest : public ::testing::Test {
 protected:
  SettingsDevice& till() { return *world.a; }
  // The session is set first because a load is published only while its session is still signed
  // in, as the sign-out test below shows.
  ShopSettings hydrate(const StoreSession& session) {
    till().session.set(session);
    return world.settle(till().hydration.hydrateShopSettings(session));
  }
  // Returns whether the save was accepted. Pass logoChanged as true when the edit replaces the
  // logo; with false the logo counts as untouched.
  bool persist(const ShopSettings& settings, bool logoChanged = false) {
    return world.settle(till().hydration.persistShopSettings(settings, logoChanged));
  }
  // A profile the owner saved on this device, token included.
  void ownerProfile() {
    // Saves through the profile store, around the role checks of persistShopSettings. A failed
    // ASSERT_TRUE returns from this helper only, so the calling test would carry on.
    ASSERT_TRUE(world.settle(till().profiles.save(
        defaultShopProfile(kHydrationShop)
            .copyWith(
                {.shopName = "ร้านป้าแดง", .receiptFooter = "ขอบคุณค่ะ", .lineChannelAccessToken = std::string(kToken)}))));
  }

  SettingsWorld world;
};

TEST_F(ShopSettingsHydrationTest, SigningOutWhileTheProfileLoadsPublishesNothing) {
  // Holds the load open for as long as the test needs. The lambda captures a copy of the promise,
  // and the test relies on both copies sharing one state: setValue below must complete the future
  // that the loader handed out.
  Promise<std::optional<ShopSettings>> profile;
  till().hydration.loaders().shopProfileLoaderProvider = [profile](StoreSession, bool) { return profile.future(); };
  const ShopSettings before = till().settings.value();
  till().session.set(sessionOf(kHydrationShop));
  auto hydrated = till().hydration.hydrateShopSettings(sessionOf(kHydrationShop));
  // Lets hydration run until it waits on the loader, so that the sign-out really falls in the
  // middle of the load.
  world.idle();
  till().session.set(std::nullopt);
  profile.setValue(std::optional<ShopSettings>(defaultShopProfile(kHydrationShop).copyWith({.shopName = "ร้านใหม่"})));
  // The future still completes after the sign-out; only the publication is dropped, which is why
  // the settings are compared with the copy taken before.
  world.settle(hydrated);
  EXPECT_EQ(till().settings.value(), before);
  EXPECT_EQ(till().settings.value().shopName, before.shopName);
}

TEST_F(ShopSettingsHydrationTest, TheDemoShopGetsItsFixedFields) {
  // The session arrives with an arbitrary name. Hydration replaces it both in the settings and in
  // the session itself, so the two agree afterwards.
  const ShopSettings result = hydrate(sessionOf("081234567820260310", "อะไรก็ได้"));
  EXPECT_EQ(result.shopName, "ร้านเดโม่ TAMBERLO");
  EXPECT_EQ(result.receiptHeader, "ใบเสร็จตัวอย่าง · ไม่มีการรับเงินจริง");
  EXPECT_EQ(till().session.value()->storeName, "ร้านเดโม่ TAMBERLO");
  // A demo save keeps VAT and points but not its name, PromptPay, channels or logo.
  const ShopSettings edited = result.copyWith({.shopName = "ร้านฉัน",
                                               .logoBytes = ShopSettings::Bytes{1, 2},
                                               .vatEnabled = true,
                                               .promptPayId = "0891112222",
                                               .pointsPerBaht = 2});
  // The save as a whole succeeds although it touches fixed fields: those are put back to their
  // demo values in what is published, and the rest goes through.
  EXPECT_TRUE(persist(edited, true));
  const ShopSettings saved = till().settings.value();
  EXPECT_EQ(saved.shopName, "ร้านเดโม่ TAMBERLO");
  EXPECT_EQ(saved.promptPayId, "");
  EXPECT_FALSE(saved.logoBytes);
  EXPECT_TRUE(saved.vatEnabled);
  EXPECT_DOUBLE_EQ(saved.pointsPerBaht, 2);
  // Compares for equality in both directions, so a disabled cash channel fails just as an enabled
  // channel of another kind does.
  for (const PaymentChannel& channel : saved.paymentChannels) {
    EXPECT_EQ(channel.enabled, channel.kind == PaymentChannelKind::cash) << channel.id;
  }
}

TEST_F(ShopSettingsHydrationTest, AManagerMayChangeServiceFeesButNotTheReceiptFooter) {
  ownerProfile();
  hydrate(sessionOf(kHydrationShop));
  // The role changes after the owner's load, so the manager starts from settings that are already
  // published.
  till().owner = false;
  const std::string stored = *till().preferences->getString(ShopProfileStore::key(kHydrationShop));
  const ShopSettings current = till().settings.value();
  EXPECT_FALSE(persist(current.copyWith({.receiptFooter = "ขอบคุณมาก"})));
  // A refused save must leave no trace: the stored text stays identical and the published footer
  // keeps its old value.
  EXPECT_EQ(till().preferences->getString(ShopProfileStore::key(kHydrationShop)), stored);
  EXPECT_EQ(till().settings.value().receiptFooter, "ขอบคุณค่ะ");
  const ShopServiceFees fees = current.serviceFees.copyWith({.billPayFee = 20});
  EXPECT_TRUE(persist(current.copyWith({.serviceFees = fees})));
  // Reads the fee back through the profile store, which shows that it was written and not merely
  // published.
  EXPECT_DOUBLE_EQ(world.settle(till().profiles.load(kHydrationShop))->serviceFees.billPayFee, 20);
  // The same logo with no logo change passes the owner check.
  EXPECT_TRUE(persist(till().settings.value(), false));
}

TEST_F(ShopSettingsHydrationTest, SettingsOfAnotherShopAreNotSaved) {
  hydrate(sessionOf(kHydrationShop));
  // The session belongs to 0891112222 and the settings carry 0890000000; a save is accepted only
  // when the two shops match.
  EXPECT_FALSE(persist(defaultShopProfile("0890000000").copyWith({.shopName = "ร้านอื่น"})));
}

TEST_F(ShopSettingsHydrationTest, TheOwnersTokenSurvivesAManagersSaveAndTravelsNowhere) {
  ownerProfile();
  // The cloud copy carries a different token, so the expectation below proves that the one stored
  // on the device wins.
  world.putDocument(
      std::string("shopProfiles/") + kHydrationShop,
      {{"storeId", kHydrationShop}, {"profile", {{"shopName", "ร้านป้าแดง"}, {"lineChannelAccessToken", "OLD-CLOUD"}}}});
  EXPECT_EQ(hydrate(sessionOf(kHydrationShop)).lineChannelAccessToken, kToken);
  // A manager sees no token, cannot set one, and their saves keep the owner's.
  till().owner = false;
  // From here the published settings hold an empty token while the store still holds the real one.
  // The saves that follow must not take that blank for a wish to clear it.
  EXPECT_EQ(hydrate(sessionOf(kHydrationShop)).lineChannelAccessToken, "");
  EXPECT_FALSE(persist(till().settings.value().copyWith({.lineChannelAccessToken = "mine"})));
  EXPECT_TRUE(persist(till().settings.value().copyWith({.liffId = "1234567890-abcdefgh"})));
  world.idle();
  EXPECT_EQ(till().settings.value().lineChannelAccessToken, "");
  EXPECT_EQ(till().profiles.storedToken(kHydrationShop), kToken);
  // The owner saving over settings that were published without the token
  // keeps it too.
  till().owner = true;
  EXPECT_TRUE(persist(till().settings.value().copyWith({.lineId = "@paadaeng"})));
  EXPECT_EQ(till().profiles.storedToken(kHydrationShop), kToken);
  // Loading again as the owner publishes the real token. A blank in the next save is then a true
  // edit and clears the stored token, unlike the blank in the save before.
  const ShopSettings owners = hydrate(sessionOf(kHydrationShop));
  EXPECT_EQ(owners.lineChannelAccessToken, kToken);
  EXPECT_EQ(owners.liffId, "1234567890-abcdefgh");
  // Only an edit by the owner changes it.
  EXPECT_TRUE(persist(owners.copyWith({.lineChannelAccessToken = ""})));
  EXPECT_EQ(till().profiles.storedToken(kHydrationShop), "");
  EXPECT_TRUE(persist(owners));
  EXPECT_EQ(till().profiles.storedToken(kHydrationShop), kToken);
  world.idle();

  // The idle() above lets background cloud writes finish, so these documents are in their final
  // state. The old cloud token must be gone from the profile too.
  const ordered_json cloudProfile = world.document(std::string("shopProfiles/") + kHydrationShop);
  EXPECT_EQ(cloudProfile["profile"]["lineChannelAccessToken"], "");
  // The token contains no character that JSON escapes, so searching the dumped text finds it at
  // any depth.
  for (const char* path : {"shopProfiles/0891112222", "shopMemberBranding/0891112222", "shopTills/0891112222"}) {
    EXPECT_EQ(world.document(path).dump().find(kToken), std::string::npos) << path;
  }
  for (const std::string& key : till().preferences->keys()) {
    EXPECT_EQ(till().preferences->getString(key).value_or("").find(kToken), std::string::npos) << key;
  }
  for (const std::string& line : till().logger.lines()) EXPECT_EQ(line.find(kToken), std::string::npos) << line;
}

// Pictures this large are encoded on workers while the store holds the
// settings the save lent it; the till gets them back whole.
TEST_F(ShopSettingsHydrationTest, ASaveOfLargePicturesKeepsThemWholeOnTheTillAndInTheStore) {
  hydrate(sessionOf(kHydrationShop));
  ShopSettings next = till().settings.value();
  next.logoBytes = ShopSettings::Bytes(40 * 1024, 7);
  // Each picture is filled with its own index and the logo with 7, so a lost, swapped or reordered
  // picture shows up in the comparisons.
  for (uint8_t i = 0; i < 6; ++i) next.customerDisplayImages.push_back(ShopSettings::Bytes(40 * 1024, i));
  ASSERT_TRUE(persist(next, true));
  EXPECT_EQ(till().settings.value().customerDisplayImages, next.customerDisplayImages);
  EXPECT_EQ(till().settings.value().logoBytes, next.logoBytes);
  // The published settings and the stored profile are checked separately, since either could be
  // damaged while the other is whole.
  const std::optional<ShopSettings> stored = world.settle(till().profiles.load(kHydrationShop));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->customerDisplayImages, next.customerDisplayImages);
  EXPECT_EQ(stored->logoBytes, next.logoBytes);
}

TEST_F(ShopSettingsHydrationTest, AFailedCouponLoadIsOnlyADebugLine) {
  // The loader returns a failed future instead of throwing. Hydration logs the error's type and
  // still publishes the shop's settings.
  till().hydration.loaders().shopReceiptCouponLoaderProvider = [](std::string) {
    return Future<void>::failed(StateError("coupon store unavailable"));
  };
  EXPECT_EQ(hydrate(sessionOf(kHydrationShop)).shopName, "ร้านป้าแดง");
  EXPECT_TRUE(till().logger.contains("coupon settings hydrate failed (StateError)"));
  EXPECT_EQ(till().settings.value().storeId, kHydrationShop);
}

TEST_F(ShopSettingsHydrationTest, AStoredSessionLockIsHydratedAsOff) {
  ordered_json stored =
      ShopProfileCodec::encodeProfile(defaultShopProfile(kHydrationShop).copyWith({.shopName = "ร้านป้าแดง"}));
  // The value is patched into the encoded JSON and written straight to preferences, so the 10
  // reaches hydration without passing through a save.
  stored["sessionLockMinutes"] = 10;
  till().preferences->setString(ShopProfileStore::key(kHydrationShop), stored.dump());
  EXPECT_EQ(hydrate(sessionOf(kHydrationShop)).sessionLockMinutes, 0);
}

TEST_F(ShopSettingsHydrationTest, APlaceholderNameGivesWayToTheAccountsName) {
  ShopAuthAccount account;
  account.storeId = kHydrationShop;
  account.shopName = "ร้านจริง";
  // The default profile's name counts as a placeholder, so the account's name may replace it.
  const ShopSettings merged = mergeAuthIdentity(defaultShopProfile(kHydrationShop), account);
  EXPECT_EQ(merged.shopName, "ร้านจริง");
  // The settings belong to this session's shop, so their name beats the session's. Below, the demo
  // shop gets its fixed name, and a session of another shop gets its own name instead of these
  // settings'.
  EXPECT_EQ(activeShopHeaderName(merged, sessionOf(kHydrationShop, "TAMBERLO")), "ร้านจริง");
  EXPECT_EQ(activeShopHeaderName(merged, sessionOf("store_demo")), "ร้านเดโม่ TAMBERLO");
  EXPECT_EQ(activeShopHeaderName(merged, sessionOf("0890000000", "ร้านอื่น")), "ร้านอื่น");
}

TEST_F(ShopSettingsHydrationTest, ANewSessionStartsFromTheDefaultsWithThisDevicesPrinters) {
  // These settings belong to another shop. For the new session the name comes from the session,
  // VAT returns to its default and only the printer setup carries over, except into the demo shop.
  ShopSettings current = defaultShopProfile("0890000000").copyWith({.shopName = "ร้านก่อน", .vatEnabled = true});
  current.slipPrinter.cutAfterPrint = true;
  const ShopSettings next = settingsForSession(current, sessionOf(kHydrationShop));
  EXPECT_EQ(next.shopName, "ร้านป้าแดง");
  EXPECT_FALSE(next.vatEnabled);
  EXPECT_TRUE(next.slipPrinter.cutAfterPrint);
  EXPECT_FALSE(settingsForSession(current, sessionOf("store_demo")).slipPrinter.cutAfterPrint);
}

TEST(ShopSettingsReopenTest, EverythingIsThereOverTheSameSqliteFile) {
  SettingsWorld world;
  std::string deviceId;
  {
    auto device = world.device("till", true);
    device->session.set(sessionOf(kHydrationShop));
    deviceId = world.settle(device->stations.deviceId());
    world.settle(device->stations.ensureForStore(kHydrationShop));
    world.settle(device->printers.save(SlipPrinterConfig{}.copyWith({.cutAfterPrint = true}), StickerPrinterConfig{},
                                       {}, std::string(kHydrationShop)));
    EXPECT_TRUE(world.settle(
        device->profiles.save(defaultShopProfile(kHydrationShop)
                                  .copyWith({.shopName = "ร้านป้าแดง", .lineChannelAccessToken = std::string(kToken)}))));
    // Finishes background work before the scope ends and destroys the device, so the reopened one
    // finds everything written.
    world.idle();
  }
  auto reopened = world.device("till", true);
  EXPECT_EQ(world.settle(reopened->stations.deviceId()), deviceId);
  EXPECT_EQ(world.settle(reopened->stations.load()), 1);
  EXPECT_EQ(reopened->preferences->getString(pref_keys::kTillClaimedStore), kHydrationShop);
  EXPECT_TRUE(world.settle(reopened->printers.load(kHydrationShop))->slip.cutAfterPrint);
  reopened->session.set(sessionOf(kHydrationShop));
  const ShopSettings hydrated = world.settle(reopened->hydration.hydrateShopSettings(sessionOf(kHydrationShop)));
  EXPECT_EQ(hydrated.shopName, "ร้านป้าแดง");
  EXPECT_EQ(hydrated.lineChannelAccessToken, kToken);
  // The profile saved above never set this field; it comes from the separately saved printer
  // settings, which hydration merges in.
  EXPECT_TRUE(hydrated.slipPrinter.cutAfterPrint);
}

}  // namespace
}  // namespace tamberlo
