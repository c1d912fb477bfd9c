/*
 * Checks the gate in front of the card terminals: EdcChargeService validates the amount, reads the
 * shop's settings, picks the adapter from the registry, asks whether it is ready and inspects the
 * approval it returns. The tests save settings through configure, then charge either with the
 * adapters the service registers itself or with a ScriptedTerminal put in the registry. Refusals
 * come back as error results with a message rather than as failed futures. There is no sign-in in
 * the fixture, so the test with a real Beam approval does its own.
 */
#include "services/payments/edc_charge_service.hpp"

#include <gtest/gtest.h>

#include "services/payments/stub_edc_terminal.hpp"
#include "tests/support/card_terminal_world.hpp"

namespace tamberlo {
namespace {

using testing::CardTerminalWorld;
using namespace std::chrono_literals;

constexpr const char* kChargeShop = CardTerminalWorld::kShop;

// An adapter that answers a fixed result and counts its charges.
class ScriptedTerminal : public EdcTerminal {
 public:
  ScriptedTerminal(EdcProvider provider, EdcChargeResult result) : provider_(provider), result_(std::move(result)) {}
  EdcProvider provider() const override { return provider_; }
  Future<bool> isReady(const EdcTerminalConfig&) override { return Future<bool>::value(ready); }
  // Ignores the request and the settings and hands back the prepared result. The count shows
  // whether the service got as far as charging.
  Future<EdcChargeResult> charge(const EdcChargeRequest&, const EdcTerminalConfig&) override {
    ++charges;
    return Future<EdcChargeResult>::value(result_);
  }
  Future<void> cancelPending() override { return Future<void>::done(); }

  bool ready = true;
  int charges = 0;

 private:
  EdcProvider provider_;
  EdcChargeResult result_;
};

// Builds an approval in which the two marks of a simulated payment, the card brand and the flag,
// can be set independently.
EdcChargeResult approval(EdcProvider provider, std::string brand, bool simulated) {
  EdcChargeResult result;
  result.meta.provider = provider;
  result.meta.status = EdcChargeStatus::approved;
  result.meta.cardBrand = std::move(brand);
  result.meta.simulated = simulated;
  return result;
}

class EdcChargeServiceTest : public ::testing::Test {
 protected:
  // Starts from the defaults and saves the whole map, so each call also puts the other providers
  // back to their defaults. An empty patch leaves the provider at its default settings.
  void configure(EdcProvider provider, EdcTerminalConfig::Patch patch) {
    EdcSettingsMap settings = EdcSettingsStore::defaults();
    settings[provider] = settings[provider].copyWith(patch);
    world.settle(world.settings.saveAll(settings, kChargeShop));
  }
  Future<EdcChargeResult> charge(EdcProvider provider, double amount = 150.0) {
    return world.service.charge(provider, "bill-1", kChargeShop, amount);
  }

  MemoryPreferences prefs;
  CardTerminalWorld world{prefs};
};

TEST_F(EdcChargeServiceTest, RefusalsCarryTheRequestedProvider) {
  struct Case {
    const char* name;
    EdcProvider provider;
    EdcTerminalConfig::Patch settings;
    double amount;
    std::string message;
  };
  // Each case is refused for its own reason. The first shows that demo mode wins over enabled, and
  // krungthai gets an empty patch because it is disabled by default. NaN is false in every ordered
  // comparison, so the amount check has to accept only what is greater than zero rather than
  // reject what is zero or less.
  const Case cases[] = {
      {"demo mode even when enabled",
       EdcProvider::kbank,
       {.enabled = true, .demoMode = true},
       150.0,
       "โหมดทดลองไม่สามารถปิดบิลขายจริงได้"},
      {"disabled", EdcProvider::krungthai, {}, 150.0, "ยังไม่ได้เปิดใช้งาน กรุงไทย EDC ในการตั้งค่าร้าน"},
      {"bank terminal is simulated only",
       EdcProvider::scb,
       {.enabled = true},
       150.0,
       "ยังไม่ได้เชื่อม SDK SCB EDC จึงไม่สามารถรับเงินจริงได้"},
      {"zero amount", EdcProvider::beamBolt, {.enabled = true}, 0.0, "ยอด EDC ต้องมากกว่า 0"},
      {"not a number", EdcProvider::beamBolt, {.enabled = true}, std::nan(""), "ยอด EDC ต้องมากกว่า 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    configure(c.provider, c.settings);
    auto result = charge(c.provider, c.amount);
    world.scheduler.runUntilIdle();  // no time passes: nobody waits for the simulated delay
    ASSERT_TRUE(result.isDone());
    EXPECT_EQ(result.get().meta.status, EdcChargeStatus::error);
    EXPECT_EQ(result.get().meta.provider, c.provider);
    EXPECT_EQ(result.get().meta.message, c.message);
  }
  // The requests add up over all cases, so this single check covers the whole table.
  EXPECT_TRUE(world.beamFunction.requests().empty());
}

TEST_F(EdcChargeServiceTest, ZeroAmountIsRefusedBeforeTheSettingsAreRead) {
  world.settle(world.cloudApp.initialize({}));
  world.cloudClient.faults().hangNext(1);  // a settings read would never finish
  auto result = charge(EdcProvider::beamBolt, 0.0);
  // No scheduler step comes before this check, so the refusal has to be complete when charge
  // returns.
  ASSERT_TRUE(result.isDone());
  EXPECT_EQ(result.get().meta.message, "ยอด EDC ต้องมากกว่า 0");
}

TEST_F(EdcChargeServiceTest, NoAdapterRunsTheStartUpRegistration) {
  // Nothing is registered by the test. The charge itself has to fill the registry, and although it
  // is for one bank, the adapters of all four providers must be there afterwards.
  configure(EdcProvider::kbank, {.enabled = true});
  EXPECT_EQ(world.settle(charge(EdcProvider::kbank)).meta.message, "ยังไม่ได้เชื่อม SDK KBank EDC จึงไม่สามารถรับเงินจริงได้");
  EXPECT_NE(dynamic_cast<BeamBoltTerminal*>(world.registry[EdcProvider::beamBolt]), nullptr);
  for (EdcProvider bank : {EdcProvider::scb, EdcProvider::kbank, EdcProvider::krungthai}) {
    EXPECT_NE(dynamic_cast<StubEdcTerminal*>(world.registry[bank]), nullptr);
  }
}

TEST_F(EdcChargeServiceTest, SimulatedApprovalsAreRefused) {
  configure(EdcProvider::beamBolt, {.enabled = true});
  // Either mark is enough on its own: the brand DEMO without the flag, or the flag with an
  // ordinary brand.
  for (const auto& [brand, simulated] : {std::pair{"DEMO", false}, std::pair{"VISA", true}}) {
    SCOPED_TRACE(brand);
    world.registry.registerTerminal(
        std::make_shared<ScriptedTerminal>(EdcProvider::beamBolt, approval(EdcProvider::beamBolt, brand, simulated)));
    const EdcChargeResult result = world.settle(charge(EdcProvider::beamBolt));
    EXPECT_EQ(result.meta.status, EdcChargeStatus::error);
    EXPECT_EQ(result.meta.message, "ผลอนุมัติจำลอง ไม่ใช่การรับเงินจริง");
  }
}

TEST_F(EdcChargeServiceTest, AdapterNotReadyIsRefusedWithoutACharge) {
  configure(EdcProvider::scb, {.enabled = true});
  // The test keeps its own pointer so that it can change ready and read the count after the
  // registry has the adapter. The prepared result is a valid approval, so a charge made by mistake
  // would show up as a success.
  auto terminal = std::make_shared<ScriptedTerminal>(EdcProvider::scb, approval(EdcProvider::scb, "VISA", false));
  terminal->ready = false;
  world.registry.registerTerminal(terminal);
  EXPECT_EQ(world.settle(charge(EdcProvider::scb)).meta.message, "เครื่อง/แอป SCB EDC ยังไม่พร้อม — ตรวจการเชื่อมต่อ");
  EXPECT_EQ(terminal->charges, 0);
}

// Runs the whole path with the real Beam adapter. The reference ch_att-1 comes from the fake
// function and must reach the caller untouched by the checks for simulated approvals.
TEST_F(EdcChargeServiceTest, RealBeamBoltApprovalPassesUnchanged) {
  world.settle(world.cloudApp.initialize({}));
  world.signIn();
  configure(EdcProvider::beamBolt, {.enabled = true});
  world.beamFunction.firstStatus = "approved";
  const EdcChargeResult result = world.settle(charge(EdcProvider::beamBolt));
  ASSERT_TRUE(result.isApproved()) << result.meta.message;
  EXPECT_EQ(result.meta.rrn, "ch_att-1");
  EXPECT_EQ(world.beamFunction.charges(), 1);
  for (const auto& line : world.logger.lines()) EXPECT_EQ(line.find(world.idToken), std::string::npos) << line;
}

}  // namespace
}  // namespace tamberlo
