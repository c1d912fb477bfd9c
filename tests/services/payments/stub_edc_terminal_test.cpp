/*
 * Runs the stub card terminal on a scheduler moved by hand, so its delay is tested without
 * waiting. A charge gives a future that stays open until the delay has passed, then holds a
 * simulated approval in demo mode or an error outside it. The last test checks that registering
 * the stubs leaves an adapter already in the registry alone.
 */
#include "services/payments/stub_edc_terminal.hpp"

#include <gtest/gtest.h>

#include "platform/async/manual_scheduler.hpp"
#include "services/payments/edc_payment_safety.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;

class StubEdcTerminalTest : public ::testing::Test {
 protected:
  Future<EdcChargeResult> charge(const EdcTerminalConfig& config) {
    return stub.charge({99.0, "bill-fp", "0891112222"}, config);
  }

  ManualScheduler scheduler;
  // 1772421296789 ms: its last six digits make the demo stamp.
  FixedClock clock{DateTime::fromMillisecondsSinceEpoch(1772421296789)};
  // Declared after the scheduler and the clock because it is constructed from them, and members
  // are built in declaration order.
  StubEdcTerminal stub{EdcProvider::kbank, scheduler, clock};
};

TEST_F(StubEdcTerminalTest, DemoModeApprovesAfterItsDelayAsASimulation) {
  const auto config = EdcTerminalConfig::defaults(EdcProvider::kbank).copyWith({.demoMode = true});
  auto result = charge(config);
  // 399 ms and then 1 ms more pin the default delay at 400 ms from both sides.
  scheduler.advance(399ms);
  EXPECT_FALSE(result.isDone());
  scheduler.advance(1ms);
  ASSERT_TRUE(result.isDone());
  const EdcTxnMeta& meta = result.get().meta;
  EXPECT_EQ(meta.status, EdcChargeStatus::approved);
  EXPECT_EQ(meta.authCode, "D296789");
  EXPECT_EQ(meta.traceNo, "296789");
  EXPECT_EQ(meta.rrn, "bill-fp");
  EXPECT_EQ(meta.cardBrand, "DEMO");
  EXPECT_EQ(meta.terminalId, "DEMO-TID");
  EXPECT_EQ(meta.merchantId, "DEMO-MID");
  EXPECT_EQ(meta.approvedAt, clock.now());
  EXPECT_TRUE(meta.simulated);
  // An approved status is not enough to close a sale when the result is simulated.
  EXPECT_FALSE(EdcPaymentSafety::canCloseSale(meta));
}

TEST_F(StubEdcTerminalTest, OutsideDemoModeAnswersNotConnected) {
  auto result = charge(EdcTerminalConfig::defaults(EdcProvider::kbank).copyWith({.enabled = true}));
  scheduler.advance(400ms);
  ASSERT_TRUE(result.isDone());
  EXPECT_EQ(result.get().meta.status, EdcChargeStatus::error);
  EXPECT_EQ(result.get().meta.message, "ยังไม่ได้เชื่อม SDK KBank EDC — ต้องได้รับ SDK/สิทธิ์จากธนาคารก่อน");
}

TEST_F(StubEdcTerminalTest, RegistrationFillsOnlyProvidersWithoutAnAdapter) {
  EdcTerminalRegistry registry;
  auto mine = std::make_shared<StubEdcTerminal>(EdcProvider::scb, scheduler, clock, 5ms);
  registry.registerTerminal(mine);
  registerStubEdcTerminals(registry, scheduler, clock);
  // The same pointer as before shows that the adapter registered first was kept.
  EXPECT_EQ(registry[EdcProvider::scb], mine.get());
  for (EdcProvider provider : kEdcProviders) {
    ASSERT_NE(registry[provider], nullptr);
    EXPECT_EQ(registry[provider]->provider(), provider);
  }
}

}  // namespace
}  // namespace tamberlo
