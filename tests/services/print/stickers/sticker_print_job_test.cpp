/*
 * Drives a StickerPrintJob through its phases and checks what it reports at each turn. Most tests
 * start from JobFixture, which holds a job of three labels and a counter that its listener raises.
 * The direct path runs through markPrepared, connecting, beginLabel and endLabel pairs, then
 * finish; the other ways out are stop, fail and the system dialog. Steps out of order are expected
 * to raise StateError with a fixed text, while steps after a stop request raise
 * StickerPrintCancelled.
 */
#include "services/print/stickers/sticker_print_job.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/shell_errors.hpp"

namespace tamberlo {
namespace {

using Phase = StickerPrintPhase;

// The first two labels share a name and differ only in the middle number, so comparing current()
// with an entry also checks which copy it is.
std::vector<StickerPrintLabel> threeLabels() { return {{"น้ำดื่ม", 1, 2}, {"น้ำดื่ม", 2, 2}, {"ขนมปัง", 1, 1}}; }

struct JobFixture {
  // The subscription comes after the counter it writes to, so it is destroyed first. Its callback
  // holds the fixture's address, so a fixture must stay where it was built.
  StickerPrintJob job{StickerPrintCountKind::transferred, threeLabels(), "50×30 มม."};
  int heard = 0;
  Subscription watch = job.listen([this] { ++heard; });
};

// Turns a refusal into its text so that one EXPECT_EQ covers both the throw and the wording. A
// step that succeeds gives "no error", which no expected text equals; exceptions of other types
// pass through and fail the test.
std::string stateErrorOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const StateError& e) {
    return e.what();
  }
  return "no error";
}

TEST(StickerPrintJobTest, EmptyRunIsRefused) {
  try {
    StickerPrintJob(StickerPrintCountKind::system, {}, "50×30 มม.");
    // Reached only when the constructor accepts the empty list.
    ADD_FAILURE();
  } catch (const InvalidArgumentError& e) {
    EXPECT_STREQ(e.what(), "ไม่มีป้ายในงานพิมพ์");
  }
}

TEST(StickerPrintJobTest, PhaseOrderIsFixed) {
  // Pins the numeric values at four points of the enum, so a phase inserted or removed before one
  // of them shifts its number and fails here.
  EXPECT_EQ(static_cast<int>(Phase::preparing), 0);
  EXPECT_EQ(static_cast<int>(Phase::stopping), 3);
  EXPECT_EQ(static_cast<int>(Phase::failed), 6);
  EXPECT_EQ(static_cast<int>(Phase::handedOff), 8);
}

TEST(StickerPrintJobTest, AWholeRunTellsTheListenerOncePerChange) {
  JobFixture f;
  EXPECT_EQ(f.job.current(), threeLabels()[0]);
  for (int i = 0; i < 3; ++i) f.job.markPrepared();
  // The run has three labels, so the fourth preparation is refused. The refusal must not reach the
  // listener either, or the total of 11 at the end would be exceeded.
  EXPECT_EQ(stateErrorOf([&] { f.job.markPrepared(); }), "จำนวนป้ายในเอกสารเกินงานที่เลือก");
  f.job.connecting();
  EXPECT_EQ(f.job.phase(), Phase::connecting);
  EXPECT_EQ(stateErrorOf([&] { f.job.endLabel(); }), "ยังไม่ได้เริ่มส่งป้าย");
  for (int i = 0; i < 3; ++i) {
    f.job.beginLabel();
    EXPECT_EQ(f.job.phase(), Phase::printing);
    EXPECT_TRUE(f.job.sending());
    // A refused second begin has to leave the open label as it was, because the endLabel that
    // follows must still succeed.
    EXPECT_EQ(stateErrorOf([&] { f.job.beginLabel(); }), "ลำดับงานพิมพ์ไม่ถูกต้อง") << "begun twice";
    f.job.endLabel();
  }
  // With three labels ended there is no next one, so current() is empty and another begin is
  // refused.
  EXPECT_EQ(f.job.current(), std::nullopt);
  EXPECT_EQ(stateErrorOf([&] { f.job.beginLabel(); }), "ลำดับงานพิมพ์ไม่ถูกต้อง") << "more labels than the run";
  f.job.finish();
  EXPECT_EQ(f.job.phase(), Phase::completed);
  // 3 prepared, connecting, 3 × (begin, end), completed.
  EXPECT_EQ(f.heard, 3 + 1 + 6 + 1);
}

TEST(StickerPrintJobTest, FinishShortOfTheRunNamesTheCount) {
  JobFixture f;
  // Neither markPrepared nor connecting was called, so a label may begin straight from a new job.
  f.job.beginLabel();
  f.job.endLabel();
  EXPECT_EQ(stateErrorOf([&] { f.job.finish(); }), "จำนวนป้ายที่ส่งไม่ครบงานที่เลือก (1/3)");
  f.job.beginLabel();
  // The second label has begun but not ended, and the count stays at 1/3: a label is counted by
  // endLabel, not by beginLabel.
  EXPECT_EQ(stateErrorOf([&] { f.job.finish(); }), "จำนวนป้ายที่ส่งไม่ครบงานที่เลือก (1/3)") << "while sending";
}

TEST(StickerPrintJobTest, StopRequestTakesEffectAtTheNextCheck) {
  JobFixture f;
  f.job.connecting();
  f.job.beginLabel();
  // Drops the changes made by the setup so that the checks below count only those caused by the
  // stop request.
  f.heard = 0;
  f.job.requestStop();
  EXPECT_EQ(f.job.phase(), Phase::stopping);
  EXPECT_FALSE(f.job.canStop());
  EXPECT_EQ(f.heard, 1);
  f.job.requestStop();
  EXPECT_EQ(f.heard, 1) << "a second request changes nothing";
  f.job.endLabel();  // the label on the wire finishes
  // Each step that would move the run forward throws once a stop is requested. Ending the open
  // label above was still allowed, so a label is not abandoned halfway.
  EXPECT_THROW(f.job.beginLabel(), StickerPrintCancelled);
  EXPECT_THROW(f.job.markPrepared(), StickerPrintCancelled);
  EXPECT_THROW(f.job.connecting(), StickerPrintCancelled);
  EXPECT_THROW(f.job.openSystemDialog(), StickerPrintCancelled);
  EXPECT_THROW(f.job.throwIfStopped(), StickerPrintCancelled);
  // requestStop only marks the run as stopping; stop() settles the final phase. One of three
  // labels was sent, so that phase is stopped.
  f.job.stop();
  EXPECT_EQ(f.job.phase(), Phase::stopped);
  EXPECT_EQ(f.job.sent(), 1);
}

TEST(StickerPrintJobTest, StopAfterEveryLabelReportsCompleted) {
  JobFixture f;
  for (int i = 0; i < 3; ++i) {
    f.job.beginLabel();
    f.job.endLabel();
  }
  f.job.requestStop();
  // Three of three labels were already sent, so there was nothing left to cancel and stop()
  // settles on completed.
  f.job.stop();
  EXPECT_EQ(f.job.phase(), Phase::completed);
}

TEST(StickerPrintJobTest, RequestStopOutsideAnActivePhaseIsANoOp) {
  // Each entry brings a new job to a phase in which a stop request must be ignored. The open
  // system dialog is among them although finishSystem can still follow it.
  const std::vector<std::pair<const char*, std::function<void(StickerPrintJob&)>>> ends = {
      {"completed",
       [](StickerPrintJob& j) {
         for (int i = 0; i < 3; ++i) {
           j.beginLabel();
           j.endLabel();
         }
         j.finish();
       }},
      {"failed", [](StickerPrintJob& j) { j.fail(std::make_exception_ptr(StateError("x"))); }},
      {"stopped", [](StickerPrintJob& j) { j.stop(); }},
      {"systemDialog", [](StickerPrintJob& j) { j.openSystemDialog(); }},
      {"handedOff",
       [](StickerPrintJob& j) {
         j.openSystemDialog();
         j.finishSystem(true);
       }},
  };
  for (const auto& [name, reach] : ends) {
    JobFixture f;
    reach(f.job);
    // Read after the setup, so the check compares the phase with itself before and after the
    // request, whichever phase the entry reached.
    const Phase phase = f.job.phase();
    f.heard = 0;
    f.job.requestStop();
    EXPECT_EQ(f.heard, 0) << name;
    EXPECT_EQ(f.job.phase(), phase) << name;
    EXPECT_FALSE(f.job.stopRequested()) << name;
  }
}

TEST(StickerPrintJobTest, SystemDialogEndsHandedOffOrStopped) {
  JobFixture printed;
  printed.job.openSystemDialog();
  EXPECT_EQ(printed.job.phase(), Phase::systemDialog);
  printed.job.finishSystem(true);
  EXPECT_EQ(printed.job.phase(), Phase::handedOff);
  JobFixture cancelled;
  cancelled.job.openSystemDialog();
  cancelled.job.finishSystem(false);
  EXPECT_EQ(cancelled.job.phase(), Phase::stopped);
}

TEST(StickerPrintJobTest, FailKeepsTheCountersAndTheMessage) {
  JobFixture f;
  f.job.beginLabel();
  f.job.endLabel();
  // Leaves a second label open, so that fail() has to clear sending() without adding that label to
  // the sent count.
  f.job.beginLabel();
  f.job.fail(std::make_exception_ptr(StateError("เครื่องพิมพ์ไม่ตอบ")));
  EXPECT_EQ(f.job.phase(), Phase::failed);
  EXPECT_EQ(f.job.error(), "เครื่องพิมพ์ไม่ตอบ") << "a state error keeps only its message";
  EXPECT_EQ(f.job.sent(), 1);
  EXPECT_FALSE(f.job.sending());
  // A second failure replaces the first text, and an exception that is not a StateError is
  // reported here by its what().
  f.job.fail(std::make_exception_ptr(std::runtime_error("socket closed")));
  EXPECT_EQ(f.job.error(), "socket closed");
}

}  // namespace
}  // namespace tamberlo
