/*
 * Exercises the store that keeps a shop's terminal settings in local preferences and in the shop's
 * cloud profile. Loading prefers the cloud copy and writes it back locally, and falls back to the
 * local copy when the cloud cannot be read. Saving writes locally first and then pushes; a push
 * that failed is made up for by the next load. The tests share one world on virtual time, and the
 * cloud takes part only in tests that initialise it, so the others look at the local copy alone.
 */
#include "services/payments/edc_settings_store.hpp"

#include <gtest/gtest.h>

#include "core/pref_keys.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "tests/support/card_terminal_world.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;
using testing::CardTerminalWorld;
using namespace std::chrono_literals;

constexpr const char* kEdcSettingsShop = CardTerminalWorld::kShop;

class EdcSettingsStoreTest : public ::testing::Test {
 protected:
  std::string localKey() { return EdcSettingsStore::key(kEdcSettingsShop); }
  // Writes past the store, so a test can plant forms that saveAll would not produce, such as
  // former keys or values of the wrong kind.
  void storeLocal(const ordered_json& raw) { prefs.setString(localKey(), raw.dump()); }
  EdcSettingsMap loadAll(const std::string& shop = kEdcSettingsShop) {
    return world.settle(world.settings.loadAll(shop));
  }
  // The "edcTerminals" field of the shop's cloud profile, or null.
  ordered_json cloudCopy() {
    const auto snapshot =
        world.settle(world.cloudClient.documents().get(DocumentPath(std::string("shopProfiles/") + kEdcSettingsShop)));
    auto field = snapshot.data.find("edcTerminals");
    // An absent field gives a null value, which lets a test tell "not written" from "written with
    // defaults".
    return field == snapshot.data.end() ? ordered_json() : cloudValueToJson(field->second);
  }
  // The shop name is set beside the terminals so that a later save can be seen to leave other
  // profile fields alone.
  void seedCloud(const EdcSettingsMap& settings) {
    world.settle(world.cloudClient.documents().set(
        DocumentPath(std::string("shopProfiles/") + kEdcSettingsShop),
        {{"shopName", "ร้านป้าแดง"}, {"edcTerminals", cloudMapFromJson(EdcSettingsStore::toRaw(settings))}}));
  }
  static EdcSettingsMap withBeam(EdcTerminalConfig::Patch patch) {
    EdcSettingsMap settings = EdcSettingsStore::defaults();
    settings[EdcProvider::beamBolt] = settings[EdcProvider::beamBolt].copyWith(patch);
    return settings;
  }
  void startCloud() { world.settle(world.cloudApp.initialize({})); }

  MemoryPreferences prefs;
  CardTerminalWorld world{prefs};
};

TEST_F(EdcSettingsStoreTest, NothingStoredGivesTheDefaults) {
  const EdcSettingsMap settings = loadAll();
  ASSERT_EQ(settings.size(), 4u);
  for (const auto& [provider, config] : settings) {
    // beamBolt is the one provider whose default link is cloudPairing, which is why former entries
    // that turn into usb stand out in the tests below.
    EXPECT_EQ(config.linkType, provider == EdcProvider::beamBolt ? EdcLinkType::cloudPairing : EdcLinkType::usb);
    EXPECT_EQ(config.timeoutSeconds, 120);
    EXPECT_FALSE(config.enabled);
    EXPECT_FALSE(config.demoMode);
  }
}

TEST_F(EdcSettingsStoreTest, SavedUnderTheNormalisedShopIdInProviderOrder) {
  // The id is normalised before it becomes part of the key: the plus sign, space and hyphens go
  // and the country code 66 turns into a leading 0, giving 0891112222. The load at the end uses
  // the world's own shop id and finds the same entry.
  world.settle(world.settings.saveAll(withBeam({.enabled = true}), "+66 89-111-2222"));
  const auto text = prefs.getString(std::string(pref_keys::kEdcSettingsPrefix) + "0891112222");
  ASSERT_TRUE(text);
  const ordered_json raw = ordered_json::parse(*text);
  std::vector<std::string> keys;
  for (auto it = raw.begin(); it != raw.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"scb", "kbank", "krungthai", "beamBolt"}));
  EXPECT_TRUE(loadAll().at(EdcProvider::beamBolt).enabled);
}

TEST_F(EdcSettingsStoreTest, StoredFormsReadAsExpected) {
  struct Case {
    const char* name;
    ordered_json raw;
    EdcTerminalConfig beam;
  };
  const auto beam = EdcTerminalConfig::defaults(EdcProvider::beamBolt);
  // Former "beam" and "bolt" entries fill beamBolt when it has no settings of its own. In the
  // third row beam leads with M1 and 200 seconds, and bolt adds what beam lacks, T2 and enabled,
  // while its M2 is ignored. An entry that names no provider, or another one, gets the usb link
  // but is filed under the provider of its key. One unreadable time-out in scb costs beamBolt its
  // enabled flag too, because the whole set falls back to defaults.
  const Case cases[] = {
      {"former beam entry fills beamBolt with its own link",
       {{"beam", {{"merchantId", "M1"}, {"enabled", true}}}},
       beam.copyWith({.linkType = EdcLinkType::usb, .merchantId = "M1", .enabled = true})},
      {"bolt leads when beam has no id or address",
       {{"beam", {{"provider", "beam"}}}, {"bolt", {{"terminalId", "T9"}, {"demoMode", true}}}},
       beam.copyWith({.linkType = EdcLinkType::usb, .terminalId = "T9", .demoMode = true})},
      {"beam leads and bolt fills its blanks",
       {{"beam", {{"merchantId", "M1"}, {"timeoutSeconds", 200}}},
        {"bolt", {{"merchantId", "M2"}, {"terminalId", "T2"}, {"enabled", true}}}},
       beam.copyWith({.linkType = EdcLinkType::usb,
                      .merchantId = "M1",
                      .terminalId = "T2",
                      .timeoutSeconds = 200,
                      .enabled = true})},
      {"configured beamBolt ignores the former entries",
       {{"beamBolt", {{"provider", "beamBolt"}, {"terminalId", "B1"}}}, {"beam", {{"merchantId", "M1"}}}},
       beam.copyWith({.terminalId = "B1"})},
      {"an entry takes the provider of its key",
       {{"beamBolt", {{"provider", "scb"}, {"enabled", true}}}},
       beam.copyWith({.linkType = EdcLinkType::usb, .enabled = true})},
      {"a text time-out drops everything to the defaults",
       {{"beamBolt", {{"enabled", true}}}, {"scb", {{"timeoutSeconds", "90"}}}},
       beam},
      {"not an object", ordered_json::array({1, 2}), beam},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    storeLocal(c.raw);
    EXPECT_EQ(loadAll().at(EdcProvider::beamBolt), c.beam);
  }
  // Checked once after the loop, so it shows that at least one of the unreadable rows was logged,
  // not which one.
  EXPECT_TRUE(world.logger.contains("edc settings load failed: "));
}

TEST_F(EdcSettingsStoreTest, FormerDeviceWideValueIsOnlyNoticed) {
  prefs.setString(pref_keys::kDeviceEdcSettingsLegacy, R"({"beamBolt":{"enabled":true}})");
  // The old value says enabled, but it belongs to no shop, so it is not applied to this one and
  // only leaves a note in the log.
  EXPECT_FALSE(loadAll().at(EdcProvider::beamBolt).enabled);
  EXPECT_TRUE(world.logger.contains("edc settings: unscoped legacy config needs explicit setup"));
}

TEST_F(EdcSettingsStoreTest, CloudCopyWinsAndRewritesTheLocalOne) {
  startCloud();
  // The two copies carry different merchant ids, so the value that comes back shows which copy was
  // used, and the local text shows that it was overwritten.
  storeLocal(EdcSettingsStore::toRaw(withBeam({.merchantId = "LOCAL"})));
  seedCloud(withBeam({.merchantId = "CLOUD", .enabled = true}));
  const EdcSettingsMap settings = loadAll();
  EXPECT_EQ(settings.at(EdcProvider::beamBolt).merchantId, "CLOUD");
  EXPECT_EQ(ordered_json::parse(*prefs.getString(localKey()))["beamBolt"]["merchantId"], "CLOUD");
}

TEST_F(EdcSettingsStoreTest, MissingCloudCopyIsSeededOnlyWhenSomethingIsConfigured) {
  startCloud();
  loadAll();
  EXPECT_TRUE(cloudCopy().is_null());

  // A terminal id alone counts as configured, even with the terminal switched off. The load before
  // this one had only defaults and left the cloud empty.
  storeLocal(EdcSettingsStore::toRaw(withBeam({.terminalId = "T1"})));
  loadAll();
  EXPECT_EQ(cloudCopy()["beamBolt"]["terminalId"], "T1");
}

TEST_F(EdcSettingsStoreTest, SaveMergesIntoTheShopProfile) {
  startCloud();
  seedCloud(EdcSettingsStore::defaults());
  world.settle(world.settings.saveAll(withBeam({.enabled = true}), kEdcSettingsShop));
  const auto snapshot =
      world.settle(world.cloudClient.documents().get(DocumentPath(std::string("shopProfiles/") + kEdcSettingsShop)));
  EXPECT_EQ(snapshot.data.at("shopName").asString(), "ร้านป้าแดง");
  EXPECT_EQ(snapshot.data.at("storeId").asString(), kEdcSettingsShop);
  // The stamp can be compared exactly because the world's clock moves only with virtual time.
  EXPECT_EQ(snapshot.data.at("updatedAt").asString(), world.clock.now().toIso8601String());
  EXPECT_EQ(cloudCopy()["beamBolt"]["enabled"], true);
}

TEST_F(EdcSettingsStoreTest, FailedCloudReadGivesTheLocalCopy) {
  startCloud();
  storeLocal(EdcSettingsStore::toRaw(withBeam({.merchantId = "LOCAL"})));
  // Three failures in a row use up the attempts of one read, so the load has to fall back. With
  // fewer, a retry could succeed and the empty cloud profile would be used in place of the failure
  // path.
  world.cloudClient.faults().failNext(3, cloud_code::kUnavailable);
  auto loaded = world.settings.loadAll(kEdcSettingsShop);
  // The retries wait on the scheduler, so time must be moved by hand before the future can be
  // expected to be done.
  world.scheduler.advance(10s);  // past the retries' back-off
  ASSERT_TRUE(loaded.isDone());
  EXPECT_EQ(loaded.get().at(EdcProvider::beamBolt).merchantId, "LOCAL");
  EXPECT_TRUE(world.logger.contains("edc settings pull failed: "));
}

TEST_F(EdcSettingsStoreTest, ASaveThatMissedTheCloudIsPushedByTheNextLoad) {
  struct Case {
    const char* name;
    std::function<void(EmbeddedFaults&)> breakCloud;
    std::function<void(EmbeddedFaults&)> restoreCloud;
  };
  const Case cases[] = {
      {"write refused three times", [](EmbeddedFaults& f) { f.failNext(3, cloud_code::kUnavailable); },
       [](EmbeddedFaults&) {}},
      {"offline", [](EmbeddedFaults& f) { f.setOffline(true); }, [](EmbeddedFaults& f) { f.setOffline(false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Preferences, log and cloud are built anew for each case; otherwise a push left over from one
    // case could decide the result of the next.
    MemoryPreferences freshPrefs;
    CardTerminalWorld fresh{freshPrefs};
    fresh.settle(fresh.cloudApp.initialize({}));
    const DocumentPath profile(std::string("shopProfiles/") + kEdcSettingsShop);
    fresh.settle(fresh.cloudClient.documents().set(
        profile, {{"edcTerminals", cloudMapFromJson(EdcSettingsStore::toRaw(withBeam({.merchantId = "OLD"})))}}));

    c.breakCloud(fresh.cloudClient.faults());
    auto save = fresh.settings.saveAll(withBeam({.merchantId = "NEW", .enabled = true}), kEdcSettingsShop);
    // Long enough for the push to give up in both cases, by refusals or by being offline.
    fresh.scheduler.advance(2min);
    ASSERT_TRUE(save.isDone());
    // An empty failure text means the save itself succeeded: the local write is what counts, and
    // the lost push is only logged.
    EXPECT_EQ(fresh.failure(save), "");
    EXPECT_TRUE(fresh.logger.contains("edc settings push failed (0891112222): "));
    c.restoreCloud(fresh.cloudClient.faults());
    fresh.scheduler.runUntilIdle();

    // The cloud still says OLD and would normally win. The load knows that the local copy was
    // never pushed, so it keeps NEW and sends it up.
    const EdcSettingsMap loaded = fresh.settle(fresh.settings.loadAll(kEdcSettingsShop));
    EXPECT_EQ(loaded.at(EdcProvider::beamBolt).merchantId, "NEW");
    const auto cloud = fresh.settle(fresh.cloudClient.documents().get(profile));
    EXPECT_EQ(cloudValueToJson(cloud.data.at("edcTerminals"))["beamBolt"]["merchantId"], "NEW");
    // Pushed: from now on the cloud copy wins again.
    fresh.settle(fresh.cloudClient.documents().set(
        profile,
        {{"edcTerminals", cloudMapFromJson(EdcSettingsStore::toRaw(withBeam({.merchantId = "OTHER TILL"})))}}));
    EXPECT_EQ(fresh.settle(fresh.settings.loadAll(kEdcSettingsShop)).at(EdcProvider::beamBolt).merchantId,
              "OTHER TILL");
  }
}

TEST_F(EdcSettingsStoreTest, ARefusedLocalWriteFailsTheSave) {
  startCloud();
  // The local write comes first, so when it is refused the save fails with that message and
  // nothing reaches the cloud, even though the cloud is up.
  prefs.failWrites(true);
  auto save = world.settings.saveAll(withBeam({.enabled = true}), kEdcSettingsShop);
  EXPECT_EQ(world.failure(save), "บันทึกข้อมูลในเครื่องไม่สำเร็จ");
  EXPECT_TRUE(cloudCopy().is_null());
}

TEST_F(EdcSettingsStoreTest, DemoShopIsNeverStored) {
  startCloud();
  // Counted after the cloud has started, so that only what the load and the save do is compared.
  // Loading the demo shop quietly gives defaults while saving fails, and neither may touch the
  // cloud counters.
  const size_t keysBefore = prefs.keys().size();
  EXPECT_EQ(world.settle(world.settings.loadAll("0812345678")), EdcSettingsStore::defaults());
  EXPECT_NE(world.failure(world.settings.saveAll(withBeam({.enabled = true}), "0812345678")), "");
  EXPECT_EQ(prefs.keys().size(), keysBefore);
  EXPECT_EQ(world.cloudClient.usage().reads + world.cloudClient.usage().writes, 0);
}

TEST_F(EdcSettingsStoreTest, EmptyShopIdReadsAndWritesNothing) {
  startCloud();
  // With no shop id there is no key to write under, so both the preferences and the cloud stay
  // untouched and the load gives defaults.
  world.settle(world.settings.saveAll(withBeam({.enabled = true}), ""));
  EXPECT_EQ(world.settle(world.settings.loadAll("")), EdcSettingsStore::defaults());
  EXPECT_TRUE(prefs.keys().empty());
  EXPECT_EQ(world.cloudClient.usage().reads + world.cloudClient.usage().writes, 0);
}

TEST_F(EdcSettingsStoreTest, LoadGivesOneProvider) {
  storeLocal(EdcSettingsStore::toRaw(withBeam({.terminalId = "T1"})));
  // load picks one provider out of the stored set; kbank was stored with its defaults and is not
  // affected by the beamBolt change.
  EXPECT_EQ(world.settle(world.settings.load(EdcProvider::beamBolt, kEdcSettingsShop)).terminalId, "T1");
  EXPECT_EQ(world.settle(world.settings.load(EdcProvider::kbank, kEdcSettingsShop)),
            EdcTerminalConfig::defaults(EdcProvider::kbank));
}

}  // namespace
}  // namespace tamberlo
