/*
 * Follows a Bolt+ charge through BeamBoltTerminal from the create request, through status polls
 * two seconds apart, to an approval, a refusal, a cancel or a timeout. The terminal stores a
 * record with the reference before it sends anything and adds the attempt id once the reply is in,
 * so a repeated charge resumes the same attempt instead of taking money twice. Time moves only
 * through the scheduler: runUntilIdle finishes work that is already due, and advance lets polls
 * and time limits happen. The fake function is scripted per reference, so a test usually starts
 * the charge first and reads its reference from the record.
 */
#include "services/payments/beam_bolt_terminal.hpp"

#include <gtest/gtest.h>

#include "platform/storage/sqlite_preferences.hpp"
#include "services/payments/edc_payment_safety.hpp"
#include "tests/support/card_terminal_world.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;
using testing::CardTerminalWorld;
using namespace std::chrono_literals;

constexpr const char* kTerminalShop = CardTerminalWorld::kShop;
// One text covers a declined, failed or expired attempt as well as an approval whose amount or
// currency differs from the sale.
constexpr const char* kMismatch = "ผล Bolt+ ไม่ตรงกับยอดชำระ ห้ามปิดบิล";
constexpr const char* kPlayground = "Beam Playground อนุมัติทดสอบเท่านั้น ไม่สามารถปิดบิลจริงได้";
// Expected when the wait runs out with the attempt still pending. The outcome is open at that
// point, so the record has to stay.
constexpr const char* kUnknownOutcome = "ยังไม่ทราบผล Bolt+ ห้ามรับเงินซ้ำ กดยืนยันเพื่อตรวจรายการเดิม หรือยกเลิกยอด";

class BeamBoltCharge : public ::testing::Test {
 protected:
  void SetUp() override { world.signIn(); }

  // Returns the unfinished future so that a test can act while the charge is running. The defaults
  // give 150 baht, which is sent as 15000 satang.
  Future<EdcChargeResult> start(double amount = 150.0, const std::string& bill = "bill-1") {
    return terminal.charge({amount, bill, kTerminalShop}, config);
  }
  std::optional<ordered_json> record() { return world.settle(world.beamApi.pending(kTerminalShop)); }
  // Throws when no record is stored, so call it only after the charge has run far enough to save
  // one.
  std::string reference() { return record().value().at("reference"); }

  MemoryPreferences prefs;
  CardTerminalWorld world{prefs};
  BeamBoltTerminal terminal{world.beamApi, world.scheduler, world.clock};
  EdcTerminalConfig config = EdcTerminalConfig::defaults(EdcProvider::beamBolt).copyWith({.enabled = true});
};

TEST_F(BeamBoltCharge, FirstReplyAlreadyApprovedClosesWithoutPolling) {
  world.beamFunction.firstStatus = "approved";
  // The amount lies on half a satang, so the test tells rounding from truncation: 10000.5 must
  // become 10001 and not 10000.
  const EdcChargeResult result = world.settle(start(100.005));

  ASSERT_TRUE(result.isApproved()) << result.meta.message;
  EXPECT_TRUE(EdcPaymentSafety::canCloseSale(result.meta));
  EXPECT_EQ(result.meta.provider, EdcProvider::beamBolt);
  EXPECT_EQ(result.meta.rrn, "ch_att-1");
  EXPECT_EQ(result.meta.traceNo, "pi_att-1");
  EXPECT_EQ(result.meta.cardBrand, "VISA");
  EXPECT_EQ(result.meta.maskedPan, "****4242");
  EXPECT_EQ(result.meta.authCode, "");
  EXPECT_EQ(result.meta.approvedAt, world.clock.now());
  // A final first reply leaves nothing to ask for, so no status request may go out.
  EXPECT_TRUE(world.beamFunction.bodies("status").empty());

  const auto creates = world.beamFunction.bodies("create");
  ASSERT_EQ(creates.size(), 1u);
  std::vector<std::string> keys;
  for (auto it = creates[0].begin(); it != creates[0].end(); ++it) keys.push_back(it.key());
  // The order is checked as well as the content: the operation's own fields come first, followed
  // by operation, storeId and terminalId.
  EXPECT_EQ(keys,
            (std::vector<std::string>{"amount", "reference", "timeoutSeconds", "operation", "storeId", "terminalId"}));
  EXPECT_EQ(creates[0]["amount"], 10001);  // 100.005 baht, halves away from zero
  EXPECT_TRUE(creates[0]["reference"].get<std::string>().starts_with("POS-"));
  EXPECT_EQ(creates[0]["storeId"], kTerminalShop);
  const HttpRequest& sent = world.beamFunction.requests().front();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.headers.at("Authorization"), "Bearer " + world.idToken);
  EXPECT_EQ(sent.headers.at("Content-Type"), "application/json");

  // The approval stays on the device until the sale is recorded.
  ASSERT_TRUE(record());
  EXPECT_EQ(record()->at("attemptId"), "att-1");
  EXPECT_EQ(record()->at("amount"), 10001);
}

TEST_F(BeamBoltCharge, ApprovalAfterPollingEveryTwoSeconds) {
  auto charge = start();
  // Lets the create request finish without moving the clock. Only then does the record hold the
  // reference needed to script the replies.
  world.scheduler.runUntilIdle();
  // The replies are used in order, one for each poll: pending at 2 s keeps the charge open, and
  // approved at 4 s ends it.
  world.beamFunction.then(reference(), {"pending", "approved"});
  world.scheduler.advance(2s);
  EXPECT_FALSE(charge.isDone());
  world.scheduler.advance(2s);
  ASSERT_TRUE(charge.isDone());
  EXPECT_TRUE(charge.get().isApproved());
  const auto polls = world.beamFunction.bodies("status");
  ASSERT_EQ(polls.size(), 2u);
  std::vector<std::string> keys;
  for (auto it = polls[0].begin(); it != polls[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"attemptId", "operation", "storeId", "terminalId"}));
}

// One final reply and the message it must lead to. The overrides change fields of the fake's
// approval, and a null value plays the part of a missing field.
struct FinalCase {
  const char* name;
  std::string status;
  ordered_json overrides;
  const char* message;
};

TEST_F(BeamBoltCharge, FinalRepliesThatAreNoPaymentKeepTheRecordAndResumeTheSameAttempt) {
  const FinalCase cases[] = {
      {"declined", "declined", ordered_json::object(), kMismatch},
      {"failed", "failed", ordered_json::object(), kMismatch},
      {"expired", "expired", ordered_json::object(), kMismatch},
      {"amount one satang short", "approved", {{"amount", 14999}}, kMismatch},
      {"currency USD", "approved", {{"currency", "USD"}}, kMismatch},
      {"currency missing", "approved", {{"currency", nullptr}}, kMismatch},
      {"test mode", "approved", {{"testMode", true}}, kPlayground},
      {"test mode missing", "approved", {{"testMode", nullptr}}, kPlayground},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own preferences and world, since the record left by the previous case
    // would be resumed by the next charge.
    MemoryPreferences freshPrefs;
    CardTerminalWorld fresh{freshPrefs};
    fresh.signIn();
    BeamBoltTerminal bolt{fresh.beamApi, fresh.scheduler, fresh.clock};
    fresh.beamFunction.approvalOverrides = c.overrides;

    auto first = bolt.charge({150.0, "bill-1", kTerminalShop}, config);
    fresh.scheduler.runUntilIdle();
    const std::string ref = fresh.settle(fresh.beamApi.pending(kTerminalShop)).value().at("reference");
    fresh.beamFunction.then(ref, {c.status});
    fresh.scheduler.advance(2s);
    ASSERT_TRUE(first.isDone());
    EXPECT_EQ(first.get().meta.status, EdcChargeStatus::error);
    EXPECT_EQ(first.get().meta.message, c.message);
    EXPECT_FALSE(EdcPaymentSafety::canCloseSale(first.get().meta));
    // The record stays even after a final refusal. It is what makes the repeated charge below send
    // the old reference.
    ASSERT_TRUE(fresh.settle(fresh.beamApi.pending(kTerminalShop)));

    // The same bill again: the same reference, still one charge.
    const EdcChargeResult again = fresh.settle(bolt.charge({150.0, "bill-1", kTerminalShop}, config));
    EXPECT_EQ(again.meta.message, c.message);
    const auto creates = fresh.beamFunction.bodies("create");
    // Two create requests but one charge: the function recognises the reference and answers with
    // the existing attempt.
    ASSERT_EQ(creates.size(), 2u);
    EXPECT_EQ(creates[1]["reference"], ref);
    EXPECT_EQ(fresh.beamFunction.charges(), 1);
  }
}

TEST_F(BeamBoltCharge, ARecordOfAnotherBillOrAmountIsRefusedBeforeAnythingIsSent) {
  // This charge is left open on purpose, so its record for bill-1 and 15000 satang is in the way
  // of both attempts below.
  auto first = start(150.0, "bill-1");
  world.scheduler.runUntilIdle();
  const size_t sent = world.beamFunction.requests().size();

  EXPECT_EQ(world.settle(start(150.0, "bill-2")).meta.message, "มีรายการ Bolt+ ของบิลเดิมค้างอยู่ ห้ามนำผลรับเงินไปใช้กับบิลใหม่");
  // One satang more, 15001 against the stored 15000, is enough to refuse the same bill.
  EXPECT_EQ(world.settle(start(150.01, "bill-1")).meta.message, "มียอด Bolt+ เดิมค้างอยู่ ต้องตรวจ/ยกเลิกก่อนเปลี่ยนยอด");
  EXPECT_EQ(world.beamFunction.requests().size(), sent);
}

TEST_F(BeamBoltCharge, CreateReplyLostPastTheCallLimitThenRetryTakesOnePayment) {
  // The request reaches the function only after 60 s, but the call gives up after 55 s. The caller
  // sees a failure although a charge will still be made.
  world.cloudClient.faults().completeLateNext(1, 60s);
  auto first = start();
  world.scheduler.advance(55s);
  ASSERT_TRUE(first.isDone());
  EXPECT_NE(world.failure(first), "");
  EXPECT_TRUE(world.beamFunction.requests().empty());
  ASSERT_TRUE(record());
  // Without a reply no attempt id is known, and the reference is the only link to the lost charge.
  EXPECT_FALSE(record()->contains("attemptId"));

  world.scheduler.advance(5s);  // the lost request lands at the function
  ASSERT_EQ(world.beamFunction.charges(), 1);
  const std::string ref = reference();
  world.beamFunction.then(ref, {"approved"});

  // The retry sends the stored reference again, gets the attempt made by the late request and
  // polls it to approval. A fresh reference here would have made a second charge.
  auto retry = start();
  world.scheduler.runUntilIdle();
  world.scheduler.advance(2s);
  ASSERT_TRUE(retry.isDone());
  EXPECT_TRUE(retry.get().isApproved());
  EXPECT_EQ(world.beamFunction.charges(), 1);
  EXPECT_EQ(world.beamFunction.bodies("create")[1]["reference"], ref);
  EXPECT_EQ(record()->at("attemptId"), "att-1");
}

TEST_F(BeamBoltCharge, HungStatusRequestFailsAtTheCallLimitAndKeepsTheRecord) {
  auto charge = start();
  world.scheduler.runUntilIdle();
  world.cloudClient.faults().hangNext(1);
  // The first poll goes out at 2 s and may take 55 s, so the charge must still be open at 56 s and
  // fail at 57 s.
  world.scheduler.advance(2s + 54s);
  EXPECT_FALSE(charge.isDone());
  world.scheduler.advance(1s);
  ASSERT_TRUE(charge.isDone());
  EXPECT_NE(world.failure(charge), "");
  ASSERT_TRUE(record());
  EXPECT_EQ(record()->at("attemptId"), "att-1");
}

TEST_F(BeamBoltCharge, RecordSurvivesARestartAndResumesTheSameReference) {
  TempFolder files;
  const std::string path = (files.path() / "preferences.sqlite").string();
  std::string ref;
  {
    SqlitePreferences before(path);
    BeamBoltApi api{world.cloudClient.kit(), world.scope, before, world.fence, world.scheduler};
    BeamBoltTerminal bolt{api, world.scheduler, world.clock};
    auto charge = bolt.charge({150.0, "bill-1", kTerminalShop}, config);
    world.scheduler.runUntilIdle();
    // The hanging poll fails at 57 s, which ends the first run with a record and an unknown
    // outcome.
    world.cloudClient.faults().hangNext(1);
    world.scheduler.advance(2s + 55s);
    ASSERT_TRUE(charge.isDone());
    ref = world.settle(api.pending(kTerminalShop)).value().at("reference");
  }
  SqlitePreferences after(path);
  // Nothing from the first run is left in memory, so the matching reference below can only have
  // come from the file.
  BeamBoltApi api{world.cloudClient.kit(), world.scope, after, world.fence, world.scheduler};
  BeamBoltTerminal bolt{api, world.scheduler, world.clock};
  world.beamFunction.then(ref, {"approved"});
  auto resumed = bolt.charge({150.0, "bill-1", kTerminalShop}, config);
  world.scheduler.runUntilIdle();
  world.scheduler.advance(2s);
  ASSERT_TRUE(resumed.isDone());
  EXPECT_TRUE(resumed.get().isApproved());
  EXPECT_EQ(world.beamFunction.bodies("create")[1]["reference"], ref);
  EXPECT_EQ(world.beamFunction.charges(), 1);
}

TEST_F(BeamBoltCharge, CancelWhilePollingEndsCancelledAndDropsTheRecord) {
  auto charge = start();
  world.scheduler.runUntilIdle();
  auto cancel = terminal.cancelPending();
  world.scheduler.runUntilIdle();
  // An empty failure text means that the cancel itself succeeded. The running charge learns of it
  // in its next round, so the clock has to move 2 s more.
  EXPECT_EQ(world.failure(cancel), "");
  world.scheduler.advance(2s);
  ASSERT_TRUE(charge.isDone());
  EXPECT_EQ(charge.get().meta.status, EdcChargeStatus::cancelled);
  EXPECT_EQ(charge.get().meta.message, "ยกเลิกที่เครื่อง");
  EXPECT_FALSE(record());
}

TEST_F(BeamBoltCharge, StalePendingAfterAConfirmedCancelStillEndsCancelled) {
  auto charge = start();
  world.scheduler.runUntilIdle();
  // The terminal still reports the attempt as waiting once more.
  world.beamFunction.then(reference(), {"pending"});
  world.settle(terminal.cancelPending());
  // The record is already gone while the charge still runs. The loop must cope with that and
  // report cancelled, not fail or write the record back.
  EXPECT_FALSE(record());
  world.scheduler.advance(2s);
  ASSERT_TRUE(charge.isDone());
  EXPECT_EQ(world.failure(charge), "");
  EXPECT_EQ(charge.get().meta.status, EdcChargeStatus::cancelled);
}

TEST_F(BeamBoltCharge, CancelBeforeTheAttemptIdIsKnownIsSentOnTheFirstRound) {
  world.cloudClient.faults().completeLateNext(1, 10s);
  auto charge = start();
  world.scheduler.runUntilIdle();
  auto cancel = terminal.cancelPending();
  // The call fails because there is no id to send yet, but the wish to cancel is remembered by the
  // terminal and carried out below.
  EXPECT_EQ(world.failure(cancel), "ยังไม่ทราบเลขรายการ ตรวจใน Lighthouse ก่อน");

  world.scheduler.advance(10s);
  ASSERT_TRUE(charge.isDone());
  EXPECT_EQ(charge.get().meta.status, EdcChargeStatus::cancelled);
  const auto cancels = world.beamFunction.bodies("cancel");
  ASSERT_EQ(cancels.size(), 1u);
  EXPECT_EQ(cancels[0]["attemptId"], "att-1");
  // The cancel goes out as soon as the create reply brings the id, ahead of the first poll, and
  // its confirmation ends the charge.
  EXPECT_TRUE(world.beamFunction.bodies("status").empty());
  EXPECT_FALSE(record());
}

TEST_F(BeamBoltCharge, UnconfirmedCancelKeepsPolling) {
  world.beamFunction.cancelConfirms = false;
  auto charge = start();
  world.scheduler.runUntilIdle();
  world.settle(terminal.cancelPending());
  world.scheduler.advance(2s);
  EXPECT_FALSE(charge.isDone());
  // Every later round sends a cancel before it polls.
  world.scheduler.advance(2s);
  // One cancel comes from the direct call, and one each from the rounds at 2 s and 4 s.
  EXPECT_EQ(world.beamFunction.bodies("cancel").size(), 3u);
  EXPECT_TRUE(record());
}

TEST_F(BeamBoltCharge, WaitIsTheClampedTimeOutPlusTwentySeconds) {
  // Pairs of the configured timeout and the expected wait in seconds. 30 is raised to 90 and gives
  // 110, 120 is within the limits and gives 140, and 1000 is cut to 600 and gives 620.
  const std::pair<int, int> cases[] = {{30, 110}, {120, 140}, {1000, 620}};
  for (const auto& [timeout, waitSeconds] : cases) {
    SCOPED_TRACE(timeout);
    MemoryPreferences freshPrefs;
    CardTerminalWorld fresh{freshPrefs};
    fresh.signIn();
    BeamBoltTerminal bolt{fresh.beamApi, fresh.scheduler, fresh.clock};
    auto charge = bolt.charge({150.0, "bill-1", kTerminalShop}, config.copyWith({.timeoutSeconds = timeout}));
    fresh.scheduler.runUntilIdle();
    // Stopping one millisecond short and then adding it pins the deadline exactly.
    fresh.scheduler.advance(std::chrono::seconds(waitSeconds) - 1ms);
    EXPECT_FALSE(charge.isDone());
    fresh.scheduler.advance(1ms);
    ASSERT_TRUE(charge.isDone());
    EXPECT_EQ(charge.get().meta.message, kUnknownOutcome);
    EXPECT_TRUE(fresh.settle(fresh.beamApi.pending(kTerminalShop)));
    // The function gets the timeout as configured. The limits apply only to the local wait.
    EXPECT_EQ(fresh.beamFunction.bodies("create")[0]["timeoutSeconds"], timeout);
  }
}

TEST_F(BeamBoltCharge, IsReadyOnlyWhenEnabledOutsideDemoMode) {
  EXPECT_TRUE(world.settle(terminal.isReady(config)));
  EXPECT_FALSE(world.settle(terminal.isReady(config.copyWith({.demoMode = true}))));
  EXPECT_FALSE(world.settle(terminal.isReady(config.copyWith({.enabled = false}))));
}

TEST_F(BeamBoltCharge, TheIdTokenIsNeverLoggedNorStored) {
  world.beamFunction.firstStatus = "declined";
  world.settle(start(150.0, "bill-1"));
  // The declined bill-1 leaves its record behind, and bill-2 would be refused because of it.
  // Clearing it lets the test cover both a refused and an approved payment.
  world.beamApi.clearPending(kTerminalShop);
  world.beamFunction.firstStatus = "approved";
  ASSERT_TRUE(world.settle(start(150.0, "bill-2")).isApproved());

  // An empty token would be found at position 0 of any text, so the searches below would tell
  // nothing about a leak.
  ASSERT_FALSE(world.idToken.empty());
  for (const auto& line : world.logger.lines()) EXPECT_EQ(line.find(world.idToken), std::string::npos) << line;
  for (const auto& key : prefs.keys()) {
    EXPECT_EQ(prefs.getString(key).value_or("").find(world.idToken), std::string::npos) << key;
  }
}

}  // namespace
}  // namespace tamberlo
