/*
 * Saves terminal settings through the real store and checks what happens to the shop's payment
 * channels afterwards. A save first stores the configurations, then compares the channel list with
 * the terminals that are switched on, and writes the shop settings only if that list has to
 * change. EdcSaveRig supplies the session, the shop settings and a recording write callback that
 * the tests share. What stops a save, and how much has been written by then, is tested through the
 * recorded writes and the stored key.
 */
#include "services/payments/edc_settings_save_service.hpp"

#include <gtest/gtest.h>

#include "core/demo_shop.hpp"
#include "tests/support/card_terminal_world.hpp"

namespace tamberlo::testing {
namespace {

using EdcOutcome = EdcSettingsSaveResult::Outcome;

constexpr const char* kEdcSaveShop = CardTerminalWorld::kShop;

StoreSession edcSaveSession(const std::string& staffId, const std::string& shop = kEdcSaveShop) {
  return StoreSession{.storeId = shop, .staffId = staffId, .staffName = "แก้ว"};
}

EdcSettingsMap withTerminal(EdcProvider provider, EdcTerminalConfig::Patch patch) {
  EdcSettingsMap configs = EdcSettingsStore::defaults();
  configs[provider] = configs[provider].copyWith(patch);
  return configs;
}

// The result points into the given list, so it holds only while that list is left unchanged; it is
// null when no channel has the id.
const PaymentChannel* channelIn(const std::vector<PaymentChannel>& channels, const std::string& id) {
  for (const PaymentChannel& channel : channels) {
    if (channel.id == id) return &channel;
  }
  return nullptr;
}

// The save over the real terminal store on virtual time and a recorded shop
// write that notes whether the configurations were stored before it.
struct EdcSaveRig {
  EdcSaveRig() { session.set(edcSaveSession("st_owner")); }

  EdcSettingsSaveService service() {
    return EdcSettingsSaveService({.session = session,
                                   .settings = settings,
                                   .persistShopSettings =
                                       [this](ShopSettings next) {
                                         // Taken at the moment of the shop write, because
                                         // afterwards nothing would tell which of the two writes
                                         // came first.
                                         storedBeforeWrite.push_back(storedHere());
                                         persisted.push_back(next);
                                         // The written settings become the current ones, so a
                                         // second save compares against them, as the real shop
                                         // would. Without this the test of a matching list would
                                         // see a second write.
                                         settings.set(std::move(next));
                                         return Future<bool>::value(true);
                                       },
                                   .store = world.settings});
  }
  EdcSettingsSaveRequest request(EdcSettingsMap configs) {
    // The opening session is read when the request is made, so a later change to the rig's session
    // leaves the two different.
    return {.opening = session.value(), .configs = std::move(configs), .stillShown = [] { return true; }};
  }
  void useChannels(std::vector<PaymentChannel> channels) {
    ShopSettings next = settings.value();
    next.paymentChannels = std::move(channels);
    settings.set(std::move(next));
  }
  bool storedHere() const { return preferences.containsKey(EdcSettingsStore::key(kEdcSaveShop)); }

  // Members are built in the order they are declared, and world takes the preferences in its
  // constructor, so preferences must stay above it.
  MemoryPreferences preferences;
  CardTerminalWorld world{preferences};
  StateHolder<std::optional<StoreSession>> session{std::nullopt};
  StateHolder<ShopSettings> settings{ShopSettings{}};
  std::vector<ShopSettings> persisted;
  std::vector<bool> storedBeforeWrite;
};

class EdcSettingsSaveServiceTest : public ::testing::Test, public EdcSaveRig {};

TEST_F(EdcSettingsSaveServiceTest, TheConfigurationsAreStoredBeforeTheMissingChannelsAreAddedOnce) {
  useChannels({*PaymentChannel::builtinById("cash")});
  EdcSettingsMap configs = withTerminal(EdcProvider::beamBolt, {.enabled = true});
  configs[EdcProvider::scb] = configs[EdcProvider::scb].copyWith({.enabled = true, .demoMode = true});

  const EdcSettingsSaveResult result = world.settle(service().save(request(configs)));

  EXPECT_TRUE(result.saved());
  EXPECT_EQ(world.settle(world.settings.loadAll(kEdcSaveShop)), configs);
  ASSERT_EQ(persisted.size(), 1u);
  EXPECT_EQ(storedBeforeWrite, std::vector<bool>{true});
  const std::vector<PaymentChannel>& channels = persisted.front().paymentChannels;
  // ensureBuiltins has nothing left to add or change, so the saved list already holds the built-in
  // channels that the shop lacked when it had only cash.
  EXPECT_EQ(channels, PaymentChannel::ensureBuiltins(channels));
  // A terminal in test mode keeps its channel off.
  for (const auto& [id, on] : std::vector<std::pair<std::string, bool>>{
           {"edc_scb", false}, {"edc_kbank", false}, {"edc_krungthai", false}, {"edc_beam_bolt", true}}) {
    const PaymentChannel* channel = channelIn(channels, id);
    ASSERT_NE(channel, nullptr) << id;
    EXPECT_EQ(channel->enabled, on) << id;
  }
}

TEST_F(EdcSettingsSaveServiceTest, AFlippedChannelKeepsWhatTheShopGaveItAndAMatchingListIsNotWritten) {
  PaymentChannel renamed = *PaymentChannel::builtinById("edc_kbank");
  renamed.name = "เครื่องรูดหน้าร้าน";
  useChannels(PaymentChannel::ensureBuiltins({renamed}));

  // The stored channel is off and the terminal is on, so the save turns the channel on and keeps
  // the shop's own name for it.
  EXPECT_TRUE(world.settle(service().save(request(withTerminal(EdcProvider::kbank, {.enabled = true})))).saved());
  ASSERT_EQ(persisted.size(), 1u);
  const PaymentChannel* flipped = channelIn(persisted.front().paymentChannels, "edc_kbank");
  ASSERT_NE(flipped, nullptr);
  EXPECT_TRUE(flipped->enabled);
  EXPECT_EQ(flipped->name, "เครื่องรูดหน้าร้าน");

  // The same request now meets a channel that is already on, so the count of shop writes stays at
  // one.
  EXPECT_TRUE(world.settle(service().save(request(withTerminal(EdcProvider::kbank, {.enabled = true})))).saved());
  EXPECT_EQ(persisted.size(), 1u);
}

TEST_F(EdcSettingsSaveServiceTest, WhatStopsASaveAndWhatItHasWrittenByThen) {
  struct Case {
    const char* name;
    std::function<void(EdcSaveRig&, EdcSettingsSaveRequest&)> arrange;
    EdcOutcome outcome;
    std::string message;
    bool stored;
  };
  // A blank shop id, even one of spaces only, ends the save before anything is stored. The other
  // three are noticed only after the configurations are stored, so stored is true while the
  // channel write is dropped without a message. In the second case the shop is the same and only
  // the staff id differs, which is enough to drop it.
  const std::vector<Case> cases = {
      {"no shop id", [](EdcSaveRig&, EdcSettingsSaveRequest& r) { r.opening->storeId = "  "; }, EdcOutcome::noShop,
       EdcSettingsSaveService::kNoShop, false},
      {"another user signed in",
       [](EdcSaveRig& t, EdcSettingsSaveRequest&) { t.session.set(edcSaveSession("st_other")); }, EdcOutcome::dropped,
       "", true},
      {"signed out", [](EdcSaveRig& t, EdcSettingsSaveRequest&) { t.session.set(std::nullopt); }, EdcOutcome::dropped,
       "", true},
      {"the panel went", [](EdcSaveRig&, EdcSettingsSaveRequest& r) { r.stillShown = [] { return false; }; },
       EdcOutcome::dropped, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EdcSaveRig t;
    EdcSettingsSaveRequest r = t.request(withTerminal(EdcProvider::scb, {.enabled = true}));
    // Runs after the request is built, so the session cases differ from the opening session it
    // carries.
    c.arrange(t, r);
    const EdcSettingsSaveResult result = t.world.settle(t.service().save(std::move(r)));
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(t.storedHere(), c.stored);
    EXPECT_TRUE(t.persisted.empty());
  }
}

TEST_F(EdcSettingsSaveServiceTest, AStoreRefusalIsThrownOnWithNoChannelWrite) {
  // The demo shop is one the store refuses to save. It must be set before request is called, since
  // the request copies the session.
  session.set(edcSaveSession("st_owner", std::string(DemoShop::kShopCode)));
  const Future<EdcSettingsSaveResult> saving =
      service().save(request(withTerminal(EdcProvider::scb, {.enabled = true})));
  EXPECT_NE(world.failure(saving), "");
  EXPECT_TRUE(persisted.empty());
}

}  // namespace
}  // namespace tamberlo::testing
