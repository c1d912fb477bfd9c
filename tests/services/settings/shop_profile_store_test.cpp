/*
 * Checks how a shop's profile is encoded, stored on the till, pushed to the cloud, pulled back and
 * recovered when its own key is missing. The codec, thumbnail and branding tests call plain
 * functions; the store tests use one till of a shared world and look at its preferences, its log
 * and the cloud documents. A save writes the profile and a device-last copy, keeps the channel
 * token apart from both, then pushes to the cloud, from where a smaller branding document is
 * published. That last step can outlive the save's own future, so tests that look at it run the
 * loop further. Cloud faults are set before the call they are meant to affect.
 */
#include "services/settings/shop_profile_store.hpp"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QImage>

#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/json_error.hpp"
#include "platform/codec/base64.hpp"
#include "services/media/member_logo_thumbnail.hpp"
#include "services/settings/default_shop_profile.hpp"
#include "services/settings/demo_profile.hpp"
#include "services/settings/member_join_branding.hpp"
#include "services/settings/shop_profile_codec.hpp"
#include "tests/services/settings/settings_world.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;
using testing::SettingsWorld;
using Bytes = ShopSettings::Bytes;

constexpr const char* kProfileShop = "0891112222";
const std::string kProfileDoc = std::string("shopProfiles/") + kProfileShop;

// Encodes a real picture in one colour, for tests where the bytes must decode again. Where only
// equality matters, the tests use a few arbitrary bytes.
Bytes png(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return Bytes(out.begin(), out.end());
}

// Bytes that do not decode leave a null image of size 0 by 0, so the size comparisons fail instead
// of crashing.
QImage imageOf(const Bytes& bytes) {
  QImage image;
  image.loadFromData(QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  return image;
}

// The default profile with just the name replaced, so differences seen in a test come from the
// name or from what the test adds itself.
ShopSettings named(const std::string& name) { return defaultShopProfile(kProfileShop).copyWith({.shopName = name}); }

TEST(ShopProfileCodecTest, DecodingRules) {
  // The base holds a value in each field whose absence is tested, so keeping it, clearing it and
  // replacing it give three different results. Its logo is the single byte 1, while the encoded
  // one decodes to 9, 9.
  const ShopSettings base = defaultShopProfile(kProfileShop)
                                .copyWith({.shopName = "ร้านเดิม",
                                           .logoBytes = Bytes{1},
                                           .customerDisplayImages = std::vector<Bytes>{{2}},
                                           .shopLat = 13.7});
  const std::string b64 = base64Encode(Bytes{9, 9});
  struct Case {
    const char* name;
    ordered_json json;
    std::function<void(const ShopSettings&)> check;
  };
  const std::vector<Case> cases = {
      {"blank name keeps the base",
       {{"shopName", "  "}},
       [](const ShopSettings& s) { EXPECT_EQ(s.shopName, "ร้านเดิม"); }},
      {"name is trimmed", {{"shopName", " ร้านใหม่ "}}, [](const ShopSettings& s) { EXPECT_EQ(s.shopName, "ร้านใหม่"); }},
      {"null counts as absent",
       {{"address", nullptr}, {"vatRate", nullptr}},
       [](const ShopSettings& s) { EXPECT_DOUBLE_EQ(s.vatRate, 0.07); }},
      {"session lock is never read",
       {{"sessionLockMinutes", 15}},
       [](const ShopSettings& s) { EXPECT_EQ(s.sessionLockMinutes, 0); }},
      {"storeId is the decoder's",
       {{"storeId", "0890000000"}},
       [](const ShopSettings& s) { EXPECT_EQ(s.storeId, kProfileShop); }},
      {"empty logo text clears", {{"logoBase64", ""}}, [](const ShopSettings& s) { EXPECT_FALSE(s.logoBytes); }},
      {"null logo clears", {{"logoBase64", nullptr}}, [](const ShopSettings& s) { EXPECT_FALSE(s.logoBytes); }},
      {"undecodable logo clears", {{"logoBase64", "***"}}, [](const ShopSettings& s) { EXPECT_FALSE(s.logoBytes); }},
      {"absent logo keeps the base", ordered_json::object(),
       [](const ShopSettings& s) { EXPECT_EQ(s.logoBytes, Bytes{1}); }},
      {"logo decodes",
       {{"logoBase64", b64}},
       [](const ShopSettings& s) {
         EXPECT_EQ(s.logoBytes, (Bytes{9, 9}));
       }},
      {"empty picture list clears",
       {{"customerDisplayImagesBase64", ordered_json::array()}},
       [](const ShopSettings& s) { EXPECT_TRUE(s.customerDisplayImages.empty()); }},
      {"no picture keys keep the base", ordered_json::object(),
       [](const ShopSettings& s) { EXPECT_EQ(s.customerDisplayImages.size(), 1u); }},
      {"the single picture key gives one",
       {{"customerDisplayImageBase64", b64}},
       [](const ShopSettings& s) {
         EXPECT_EQ(s.customerDisplayImages, std::vector<Bytes>{(Bytes{9, 9})});
       }},
      {"bad list elements are skipped",
       {{"customerDisplayImagesBase64", {b64, "", 5, "***"}}},
       [](const ShopSettings& s) { EXPECT_EQ(s.customerDisplayImages.size(), 1u); }},
      {"repeated channel ids keep the first",
       {{"paymentChannels", {{{"id", "cash"}, {"name", "เงินสดร้าน"}}, {{"id", "cash"}, {"name", "อื่น"}}, 5}}},
       [](const ShopSettings& s) {
         // The list holds cash twice and then a number. The second cash and the number are passed
         // over, and the first name stands.
         EXPECT_EQ(s.paymentChannels.front().name, "เงินสดร้าน");
         EXPECT_EQ(std::count_if(s.paymentChannels.begin(), s.paymentChannels.end(),
                                 [](const PaymentChannel& c) { return c.id == "cash"; }),
                   1);
       }},
      {"an empty channel list gives the built-ins",
       {{"paymentChannels", ordered_json::array()}},
       [](const ShopSettings& s) { EXPECT_FALSE(s.paymentChannels.empty()); }},
      {"a location number is taken",
       {{"shopLng", 100.5}},
       [](const ShopSettings& s) {
         // The two coordinates merge separately: the document brings a longitude alone, and the
         // latitude 13.7 stays from the base.
         EXPECT_EQ(s.shopLat, 13.7);
         EXPECT_EQ(s.shopLng, 100.5);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(ShopProfileCodec::decodeProfile(c.json, kProfileShop, base));
  }
  // A wrong type is an error, where null or unreadable text is tolerated: the logo text *** clears
  // the logo, but a number in its place throws. Inside the picture list a number is merely
  // skipped.
  for (const ordered_json& wrong : {ordered_json{{"vatRate", "0.07"}}, ordered_json{{"shopName", 5}},
                                    ordered_json{{"vatEnabled", "true"}}, ordered_json{{"logoBase64", 5}}}) {
    EXPECT_THROW(ShopProfileCodec::decodeProfile(wrong, kProfileShop, base), JsonTypeError) << wrong.dump();
  }
}

TEST(ShopProfileCodecTest, TheTokenIsNeverEncodedAndTheCloudFormCarriesItEmpty) {
  const ShopSettings settings =
      named("ร้านป้าแดง").copyWith({.logoBytes = png(20, 20), .lineChannelAccessToken = "tok-SECRET"});
  // The form for this till leaves the token's key out altogether, while the cloud form below
  // carries it with an empty text. An empty value overwrites a token already in the cloud
  // document, which an absent key would not do in a merge.
  const ordered_json local = ShopProfileCodec::encodeProfile(settings);
  EXPECT_FALSE(local.contains("lineChannelAccessToken"));
  EXPECT_TRUE(local.contains("logoBase64"));
  // The flag says whether the logos go along. Without it both logo keys are absent, so a merging
  // write leaves the cloud's logos as they are.
  const ordered_json cloud = ShopProfileCodec::encodeCloudProfile(settings, false);
  EXPECT_EQ(cloud["lineChannelAccessToken"], "");
  EXPECT_FALSE(cloud.contains("logoBase64"));
  EXPECT_FALSE(cloud.contains("memberLogoBase64"));
  std::vector<std::string> keys;
  const ordered_json withLogo = ShopProfileCodec::encodeCloudProfile(settings, true);
  // The JSON type keeps insertion order, so the positions checked below are the order in which the
  // codec adds its keys. A field added before one of them shifts the numbers.
  for (const auto& [k, v] : withLogo.items()) keys.push_back(k);
  EXPECT_EQ(keys[23], "lineChannelAccessToken");
  // No location keys without a location.
  EXPECT_EQ(keys[27], "serviceFees");
  EXPECT_EQ(keys[28], "memberLogoBase64");
  EXPECT_EQ(keys.back(), "customerDisplayImageBase64");
}

TEST(ShopProfileCodecTest, DemoIdsDecodeToTheFixedProfile) {
  const ordered_json stored{{"shopName", "ร้านจริง"}, {"promptPayId", "0891112222"}, {"vatEnabled", true}};
  // For these two ids the stored profile does not count: neither its name nor its VAT setting
  // comes through.
  for (const char* id : {"store_demo", "0812345678"}) {
    const ShopSettings s = ShopProfileCodec::decodeProfile(stored, id);
    EXPECT_EQ(s.shopName, "ร้านเดโม่ TAMBERLO");
    EXPECT_FALSE(s.vatEnabled);
  }
  // The demo number followed by eight more digits is treated differently: the name is fixed and
  // the PromptPay id emptied, but the stored VAT setting is kept.
  const ShopSettings daily = ShopProfileCodec::decodeProfile(stored, "081234567820260310");
  EXPECT_EQ(daily.shopName, "ร้านเดโม่ TAMBERLO");
  EXPECT_EQ(daily.promptPayId, "");
  EXPECT_TRUE(daily.vatEnabled);
}

TEST(MemberJoinBrandingTest, ThumbnailsKeepTheLongerSideWithin160) {
  // The longer side is brought to 160 and the other follows: 640 by 480 is scaled by a quarter to
  // 160 by 120.
  EXPECT_EQ(imageOf(*memberLogoThumbnail(png(640, 480))).size(), QSize(160, 120));
  // Here the height is the longer side: 100 × 160 / 300 is 53.3, which becomes 53.
  EXPECT_EQ(imageOf(*memberLogoThumbnail(png(100, 300))).size(), QSize(53, 160));
  // Both sides are already within 160, so the picture is not enlarged.
  EXPECT_EQ(imageOf(*memberLogoThumbnail(png(120, 80))).size(), QSize(120, 80));
  EXPECT_FALSE(memberLogoThumbnail(Bytes{1, 2, 3}));
  EXPECT_FALSE(memberLogoThumbnail(std::nullopt));
}

TEST(MemberJoinBrandingTest, ProjectionNeedsTheSameShopAndTextsWithinLimits) {
  // The outer id is the same shop written in international form: with +66 replaced by 0 and the
  // spaces removed it reads 0891112222. Ids must be normalised before they are compared.
  const ordered_json good{{"storeId", "+66 89 111 2222"},
                          {"updatedAt", "2026-03-10T09:00:00.000"},
                          {"profile", {{"storeId", kProfileShop}, {"shopName", " ร้าน "}}}};
  const auto projection = MemberJoinBranding::projectionFromCanonical(kProfileShop, good);
  ASSERT_TRUE(projection);
  // The name is passed on with its spaces. Trimming plays a part only in deciding whether it is
  // blank, as the refusal of a single space below shows.
  EXPECT_EQ((*projection)["shopName"], " ร้าน ");
  EXPECT_EQ((*projection)["memberLogoBase64"], "");
  // Changes one place in a copy of the good document and tells whether it is still accepted, so
  // each refusal has a single cause.
  auto with = [&good](const char* pointer, const ordered_json& value) {
    ordered_json doc = good;
    doc[ordered_json::json_pointer(pointer)] = value;
    return MemberJoinBranding::projectionFromCanonical(kProfileShop, doc).has_value();
  };
  EXPECT_FALSE(with("/profile", ordered_json::array()));
  EXPECT_FALSE(with("/profile/storeId", "0890000000"));
  EXPECT_FALSE(with("/profile/shopName", std::string(201, 'a')));
  // The limit is inclusive: 200 characters pass and 201 do not.
  EXPECT_TRUE(with("/profile/shopName", std::string(200, 'a')));
  EXPECT_FALSE(with("/profile/shopName", " "));
  EXPECT_FALSE(with("/profile/memberLogoBase64", std::string(200001, 'A')));
  EXPECT_FALSE(with("/updatedAt", ""));
  EXPECT_FALSE(with("/updatedAt", std::string(41, '1')));
  // The older flat shape, with the name beside the id. Its updatedAt is just x, so the text is
  // checked for presence and length and is not read as a date.
  const ordered_json flat{{"storeId", kProfileShop}, {"updatedAt", "x"}, {"shopName", "ร้านเก่า"}};
  EXPECT_EQ((*MemberJoinBranding::projectionFromCanonical(kProfileShop, flat))["shopName"], "ร้านเก่า");
}

class ShopProfileStoreTest : public ::testing::Test {
 protected:
  ShopProfileStore& store() { return world.a->profiles; }
  Preferences& prefs() { return *world.a->preferences; }
  ordered_json cloudDoc() { return world.document(kProfileDoc); }

  SettingsWorld world;
};

TEST_F(ShopProfileStoreTest, APlaceholderProfileIsNotPushed) {
  // The save still answers true: skipping the push is no failure, and the profile is stored on the
  // till as usual.
  EXPECT_TRUE(world.settle(store().save(named("TAMBERLO"))));
  EXPECT_TRUE(cloudDoc().is_null());
  EXPECT_TRUE(world.a->logger.contains("shop profile pushToCloud skipped (0891112222): nothing cloud-worthy yet"));
  EXPECT_TRUE(prefs().containsKey(ShopProfileStore::key(kProfileShop)));
}

TEST_F(ShopProfileStoreTest, APushWithoutALogoChangeKeepsTheCloudLogoAndOtherWritersFields) {
  // The document exists before the first push and holds fields the profile does not own. A push
  // that replaced the whole document would lose them.
  world.putDocument(kProfileDoc, {{"storeId", kProfileShop},
                                  {"deliveryRates", {{"baseFee", 25}}},
                                  {"receiptCoupon", {{"enabled", true}}},
                                  {"edcTerminals", {{"beamBolt", {{"enabled", true}}}}}});
  const Bytes logo = png(320, 320);
  // The second argument marks the logo as changed, which sends it and its thumbnail along.
  EXPECT_TRUE(world.settle(store().save(named("ร้านป้าแดง").copyWith({.logoBytes = logo}), true)));
  // The save can be done before the branding is published, so the loop runs on before the cloud is
  // read.
  world.idle();
  EXPECT_EQ(cloudDoc()["profile"]["logoBase64"], base64Encode(logo));
  const std::string thumb = cloudDoc()["profile"]["memberLogoBase64"];
  EXPECT_EQ(imageOf(*base64Decode(thumb)).size(), QSize(160, 160));
  // The same picture but no change flag: the push leaves the logo out, and the values checked
  // below are those the first push put there.
  EXPECT_TRUE(world.settle(store().save(named("ร้านป้าแดง 2").copyWith({.logoBytes = logo}))));
  world.idle();
  const ordered_json doc = cloudDoc();
  EXPECT_EQ(doc["profile"]["shopName"], "ร้านป้าแดง 2");
  // The name is written twice, inside the profile and at the top of the document, and the two must
  // stay the same.
  EXPECT_EQ(doc["shopName"], "ร้านป้าแดง 2");
  EXPECT_EQ(doc["profile"]["logoBase64"], base64Encode(logo));
  EXPECT_EQ(doc["profile"]["memberLogoBase64"], thumb);
  EXPECT_EQ(doc["deliveryRates"], (ordered_json{{"baseFee", 25}}));
  EXPECT_EQ(doc["receiptCoupon"], (ordered_json{{"enabled", true}}));
  EXPECT_EQ(doc["edcTerminals"]["beamBolt"]["enabled"], true);
  const ordered_json branding = world.document(std::string("shopMemberBranding/") + kProfileShop);
  EXPECT_EQ(branding["shopName"], "ร้านป้าแดง 2");
  EXPECT_EQ(branding["memberLogoBase64"], thumb);
}

TEST_F(ShopProfileStoreTest, AProfileWithLargePicturesPublishesTheSameBranding) {
  // Over the size read on a worker: the branding lands from there.
  const ShopSettings saved =
      named("ร้านป้าแดง")
          .copyWith({.logoBytes = png(320, 320), .customerDisplayImages = std::vector<Bytes>{Bytes(40 * 1024, 0x5A)}});
  EXPECT_TRUE(world.settle(store().save(saved, true)));
  const std::string path = std::string("shopMemberBranding/") + kProfileShop;
  const auto published = [&] { return !world.document(path).is_null(); };
  // Waits for at most 600 steps of 100 ms virtual time. The short run in each step leaves real
  // time for the worker thread, whose result virtual time alone would not bring.
  for (int i = 0; i < 600 && !published(); ++i) {
    world.loop.advance(std::chrono::milliseconds(100));
    world.loop.runUntil(published, std::chrono::milliseconds(10));
  }
  const ordered_json branding = world.document(path);
  EXPECT_EQ(branding["shopName"], "ร้านป้าแดง");
  // Compared with the thumbnail in the profile document, so the worker's route must give the same
  // picture text as the profile push.
  EXPECT_EQ(branding["memberLogoBase64"], cloudDoc()["profile"]["memberLogoBase64"]);
  EXPECT_EQ(branding["storeId"], kProfileShop);
}

TEST_F(ShopProfileStoreTest, TheBrandingPublishGivesUpAfterFourSecondsWithoutFailingTheSave) {
  // Every call takes 5 s: the push waits it out, the branding read does not.
  world.a->till.client.faults().setDelay(std::chrono::milliseconds(5000));
  // Succeeds because settle allows up to 60 seconds of virtual time, well beyond the delay of each
  // call.
  EXPECT_TRUE(world.settle(store().save(named("ร้านป้าแดง"))));
  // Fifty steps of 100 ms cover 5 seconds, enough for the publish to pass its four-second limit
  // and log it.
  world.idle();
  EXPECT_EQ(cloudDoc()["shopName"], "ร้านป้าแดง");
  EXPECT_TRUE(world.a->logger.contains("member branding publish unavailable (TimeoutError)"));
  EXPECT_TRUE(world.document(std::string("shopMemberBranding/") + kProfileShop).is_null());
}

TEST_F(ShopProfileStoreTest, AProfileThatDoesNotDecodeLoadsAsNothing) {
  // The rate is a text where a number is expected, so the codec throws. The store turns that into
  // an empty answer and a log line, and the caller sees no error.
  prefs().setString(ShopProfileStore::key(kProfileShop), R"({"vatRate":"7"})");
  EXPECT_FALSE(world.settle(store().load(kProfileShop)));
  EXPECT_TRUE(world.a->logger.contains("shop profile load failed: "));
}

TEST_F(ShopProfileStoreTest, ATokenFoundInAStoredProfileMovesToProtectedStorage) {
  ordered_json stored = ShopProfileCodec::encodeProfile(named("ร้านป้าแดง"));
  // Planted by hand, because the encoder leaves the token out. The device-last copy gets it as
  // well, since cleaning one of the two would still leave it readable.
  stored["lineChannelAccessToken"] = "tok-SECRET";
  prefs().setString(ShopProfileStore::key(kProfileShop), stored.dump());
  prefs().setString(pref_keys::kShopProfileDeviceLast, stored.dump());
  const auto loaded = world.settle(store().load(kProfileShop));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->lineChannelAccessToken, "tok-SECRET");
  // Searches every stored value and not just the two profile keys, so the protected entry must not
  // hold the token as plain text either.
  for (const std::string& key : prefs().keys()) {
    EXPECT_EQ(prefs().getString(key).value_or("").find("tok-SECRET"), std::string::npos) << key;
  }
  // By now the stored profile has no token, so this second load must have taken it from protected
  // storage.
  EXPECT_EQ(world.settle(store().load(kProfileShop))->lineChannelAccessToken, "tok-SECRET");
}

TEST_F(ShopProfileStoreTest, PullsMergeOverTheLocalProfileAndNeverTakeTheToken) {
  world.putDocument(
      kProfileDoc,
      {{"storeId", kProfileShop},
       {"updatedAt", "2026-03-09T09:00:00.000"},
       {"profile", {{"shopName", "TAMBERLO"}, {"vatEnabled", true}, {"lineChannelAccessToken", "old-cloud"}}}});
  const ShopSettings local = named("ร้านป้าแดง").copyWith({.lineChannelAccessToken = "tok-local"});
  // The cloud name TAMBERLO counts as a placeholder and yields to the local one, while the VAT
  // setting is taken over. The last argument says the cloud is not required.
  const auto pulled = world.settle(store().pullFromCloud(kProfileShop, local, false));
  ASSERT_TRUE(pulled);
  EXPECT_EQ(pulled->shopName, "ร้านป้าแดง");
  EXPECT_TRUE(pulled->vatEnabled);
  EXPECT_EQ(pulled->lineChannelAccessToken, "tok-local");
  // The copy an older version left in the cloud is wiped.
  EXPECT_EQ(cloudDoc()["profile"]["lineChannelAccessToken"], "");
  // An older document without a profile object is read flat.
  world.putDocument(kProfileDoc, {{"storeId", kProfileShop}, {"shopName", "ร้านเก่า"}, {"vatEnabled", true}});
  EXPECT_EQ(world.settle(store().pullFromCloud(kProfileShop, std::nullopt, false))->shopName, "ร้านเก่า");
}

TEST_F(ShopProfileStoreTest, RecoveryScoresPickTheBestOrphan) {
  // Stores a profile under a key that is not this shop's own, with a suffix that need not agree
  // with the storeId inside it.
  auto orphan = [this](const std::string& suffix, ordered_json json) {
    prefs().setString(std::string(pref_keys::kShopProfilePrefix) + suffix, json.dump());
  };
  // With the cloud out of reach, the answer has to come from what this till has stored.
  world.a->till.client.faults().setOffline(true);
  // This shop's id but nothing to tell it apart: score 0.
  orphan("0890000001", {{"storeId", kProfileShop}, {"shopName", "อื่น"}});
  // Another shop: never taken.
  orphan("0890000002", {{"storeId", "0890000002"}, {"shopName", "ร้านป้าแดง"}, {"address", "x"}});
  // The legacy demo key with the session's name: 5 + 1.
  orphan("store_demo", {{"storeId", "store_demo"}, {"shopName", "ร้านป้าแดง"}, {"receiptFooter", "ขอบคุณจากป้า"}});
  // The session's name has spaces around it and still matches the stored one, so names are trimmed
  // for the comparison.
  const auto recovered = world.settle(store().loadOrRecover(false, " ร้านป้าแดง ", kProfileShop));
  ASSERT_TRUE(recovered);
  // The footer is the mark of the demo entry: with a score of 6 it wins over the entry with 0.
  EXPECT_EQ(recovered->receiptFooter, "ขอบคุณจากป้า");
  // The recovered profile takes the id of the shop that asked, not the store_demo it was stored
  // with.
  EXPECT_EQ(recovered->storeId, kProfileShop);
  EXPECT_TRUE(world.a->logger.contains("shop profile: migrated orphaned blob → 0891112222"));
  // Recovery copies: the entry it was taken from is still there afterwards.
  EXPECT_TRUE(prefs().containsKey(std::string(pref_keys::kShopProfilePrefix) + "store_demo"));
}

TEST_F(ShopProfileStoreTest, RecoveryNeedsAScoreOfThree) {
  world.a->till.client.faults().setOffline(true);
  prefs().setString(std::string(pref_keys::kShopProfilePrefix) + "0890000001",
                    ordered_json{{"storeId", kProfileShop}, {"shopName", "อื่น"}}.dump());
  // The stored id fits, but with a score of 0 that alone is not enough, so nothing is recovered.
  EXPECT_FALSE(world.settle(store().loadOrRecover(false, "ร้านป้าแดง", kProfileShop)));
  prefs().setString(pref_keys::kShopProfileDeviceLast,
                    ordered_json{{"storeId", "+66891112222"}, {"shopName", "ร้านล่าสุด"}}.dump());
  // The device-last copy is taken although its name differs from the session's. Its id is the same
  // shop in international form, and that suffices here.
  EXPECT_EQ(world.settle(store().loadOrRecover(false, "ร้านป้าแดง", kProfileShop))->shopName, "ร้านล่าสุด");
  EXPECT_TRUE(world.a->logger.contains("shop profile: recovered device-last → 0891112222"));
}

TEST_F(ShopProfileStoreTest, ADeviceOnlyShopWithoutAProfileGetsNothingWithoutRecovery) {
  world.settle(world.a->till.scope.installForNewAccount(kProfileShop));
  // A device-last copy of this very shop, as the test above would recover. For an account
  // installed as new on this device it must not come back.
  prefs().setString(pref_keys::kShopProfileDeviceLast, ShopProfileCodec::encodeProfile(named("ร้านป้าแดง")).dump());
  EXPECT_FALSE(world.settle(store().loadOrRecover(false, "ร้านป้าแดง", kProfileShop)));
}

TEST_F(ShopProfileStoreTest, ASavedProfileWithItsPicturesReadsBackAfterReopeningTheFile) {
  world.a->till.client.faults().setOffline(true);
  auto device = world.device("sqlite", true);
  const ShopSettings saved = named("ร้านป้าแดง")
                                 .copyWith({.logoBytes = png(64, 64),
                                            .customerDisplayImages = std::vector<Bytes>{png(40, 30), png(30, 40)},
                                            .lineChannelAccessToken = "tok-SECRET"});
  ASSERT_TRUE(world.settle(device->profiles.save(saved)));
  const std::string key = ShopProfileStore::key(kProfileShop);
  // Stored as the codec writes it, the device-last copy the same text.
  EXPECT_EQ(device->preferences->getString(key), ShopProfileCodec::encodeProfile(saved).dump());
  // The first device has to go before the file is opened again. Assigning the new one directly
  // would build it while the old one still had the file open, and what is read must come from the
  // file.
  device.reset();
  device = world.device("sqlite", true);
  EXPECT_EQ(device->preferences->getString(pref_keys::kShopProfileDeviceLast), device->preferences->getString(key));
  const auto loaded = world.settle(device->profiles.load(kProfileShop));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->shopName, "ร้านป้าแดง");
  EXPECT_EQ(loaded->logoBytes, saved.logoBytes);
  EXPECT_EQ(loaded->customerDisplayImages, saved.customerDisplayImages);
  // The stored text was shown above to equal the encoder's output, which has no token, so this
  // value came back through the protected store.
  EXPECT_EQ(loaded->lineChannelAccessToken, "tok-SECRET");
}

TEST_F(ShopProfileStoreTest, ARefusedLocalWriteAnswersFalseAndStoresNeitherKeyNorToken) {
  struct Case {
    const char* name;
    std::string refusedKey;  // refused by the store; "" for a fenced shop
  };
  const std::vector<Case> cases = {
      {"the store refuses the profile", ShopProfileStore::key(kProfileShop)},
      {"the store refuses the device-last copy", std::string(pref_keys::kShopProfileDeviceLast)},
      {"the shop is fenced", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own device in a folder named after it, so nothing stored in one can
    // satisfy or spoil the checks of another.
    auto device = world.device(c.name, std::make_unique<testing::RefusingPreferences>(c.refusedKey));
    device->till.client.faults().setOffline(true);
    // Here the refusal comes from the fence on the shop, which has to be in place before the save
    // starts.
    if (c.refusedKey.empty()) world.settle(device->till.fence.install({kProfileShop}));
    const ShopSettings settings = named("ร้านป้าแดง").copyWith({.lineChannelAccessToken = "tok-NEW"});
    EXPECT_FALSE(world.settle(device->profiles.save(settings)));
    // Both keys must be absent even when just one was refused: the profile and its device-last
    // copy are stored together or not at all.
    EXPECT_FALSE(device->preferences->containsKey(ShopProfileStore::key(kProfileShop)));
    EXPECT_FALSE(device->preferences->containsKey(pref_keys::kShopProfileDeviceLast));
    // The token goes with the profile: after a failed save the vault must not hold a new token for
    // settings that were not stored.
    EXPECT_EQ(device->tokens.read(kProfileShop), "");
    EXPECT_TRUE(device->logger.contains("shop profile save failed: prefs rejected write"));
  }
}

TEST_F(ShopProfileStoreTest, RequiringTheCloudRaisesWhenItIsNotReady) {
  auto failed = store().pullFromCloud("", std::nullopt, true);
  // The error arrives through the future and is rethrown by settle. A future left pending would
  // raise a different error there and fail this check.
  EXPECT_THROW(world.settle(failed), StateError);
}

}  // namespace
}  // namespace tamberlo
