/*
 * Checks the manual sync from the running of its steps to the text a user reads, with virtual time
 * from a ManualScheduler. runManualSync takes labelled steps and yields a ManualSyncReport, which
 * collects failures as label and message pairs and combines them with the number of unsent bills.
 * cloudSyncStep is tested on its own, as the wrapper that puts a step's name on an error.
 */
#include "services/cloud_sync/manual_sync.hpp"

#include <gtest/gtest.h>

#include "core/shell_errors.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/cloud/cloud_error.hpp"
#include "services/cloud_sync/cloud_sync_step.hpp"
#include "services/cloud_sync/shop_cloud_sync.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;

class ManualSyncTest : public ::testing::Test {
 protected:
  // The delay starts when the step is called, not when the step list is built.
  std::function<Future<void>()> taking(std::chrono::milliseconds d) {
    return [this, d] { return delayFor(loop_, d); };
  }
  // Throwing inside then() fails the returned future, so the step reports its error after d
  // instead of throwing from the call.
  std::function<Future<void>()> failingAfter(std::chrono::milliseconds d, std::exception_ptr error) {
    return [this, d, error] { return delayFor(loop_, d).then([error] { std::rethrow_exception(error); }); };
  }

  ManualScheduler loop_;
};

TEST_F(ManualSyncTest, StepsRunSideBySideWithTheirLimitsAndFailuresInTheOrderTheyHappened) {
  // The products step may take 60 s, but the equally long bills step is cut off at 35 s. The shop
  // step throws before it returns a future, and that must count as a failure of that step alone.
  auto report = runManualSync(
      loop_, {
                 {"สินค้า", taking(60s)},
                 {"บิล", taking(60s)},
                 {"พนักงาน", failingAfter(10s, std::make_exception_ptr(StateError("บิลยังส่งไม่ครบ")))},
                 {"สมาชิก", failingAfter(20s, std::make_exception_ptr(CloudException("unavailable", "down")))},
                 {"ข้อมูลร้าน", []() -> Future<void> { throw StateError("ไม่พบร้าน"); }},
                 {"โปรโมชั่น", taking(1s)},
             });
  // The products step still runs at 59 s although every failure is already known, so the report
  // has to wait for it.
  loop_.advance(59s);
  EXPECT_FALSE(report.isDone());
  loop_.advance(1s);
  ASSERT_TRUE(report.isDone());

  // Ordered by time of failure, not by position in the list: at once, 10 s, 20 s, then the 35 s
  // limit.
  const ManualSyncReport::Failures expected = {
      {"ข้อมูลร้าน", "ไม่พบร้าน"},
      {"พนักงาน", "บิลยังส่งไม่ครบ"},
      {"สมาชิก", "ติดต่อคลาวด์ไม่ได้ชั่วคราว (unavailable) · ตรวจการเชื่อมต่อแล้วลองใหม่"},
      {"บิล", "หมดเวลารอคลาวด์ (35 วินาที) · ลองซิงค์ใหม่ได้"},
  };
  EXPECT_EQ(report.get().failures(), expected);
  EXPECT_FALSE(report.get().complete(0));
}

TEST_F(ManualSyncTest, TheProductsStepTimesOutAfterTwoMinutes) {
  // Nothing ever fulfils this promise, so only the step's limit can end the run.
  auto report = runManualSync(loop_, {{"สินค้า", [] { return Promise<void>().future(); }}});
  loop_.advance(119s);
  EXPECT_FALSE(report.isDone());
  loop_.advance(1s);
  ASSERT_TRUE(report.isDone());
  EXPECT_EQ(report.get().failures(), (ManualSyncReport::Failures{{"สินค้า", "หมดเวลารอคลาวด์ (120 วินาที) · ลองซิงค์ใหม่ได้"}}));
}

TEST_F(ManualSyncTest, CompleteOnlyWithoutFailuresAndWithoutUnsentBills) {
  auto report = runManualSync(loop_, {{"บิล", taking(1s)}, {"สมาชิก", taking(2s)}});
  loop_.advance(2s);
  ASSERT_TRUE(report.isDone());
  // The argument is the number of unsent bills, and one or more of them makes a failure-free
  // report incomplete.
  EXPECT_TRUE(report.get().complete(0));
  EXPECT_FALSE(report.get().complete(3));
  // An empty step list is finished at once, without the clock moving.
  EXPECT_TRUE(runManualSync(loop_, {}).get().complete(0));
}

TEST(ManualSyncReportTest, FailureMessageListsFailuresThenUnsentBills) {
  // With no failures the message goes straight to the unsent bills, and with 0 bills that part is
  // left out.
  EXPECT_EQ(ManualSyncReport().failureMessage(3), "ซิงค์ยังไม่ครบ · เก็บ 3 บิลไว้ในเครื่อง — ตรวจสถานะแล้วลองใหม่");
  const ManualSyncReport report({{"บิล", "บิลยังส่งไม่ครบ"}, {"พนักงาน", "หมดเวลารอคลาวด์ (35 วินาที) · ลองซิงค์ใหม่ได้"}});
  EXPECT_EQ(report.failureMessage(0),
            "ซิงค์ยังไม่ครบ · บิล: บิลยังส่งไม่ครบ / พนักงาน: หมดเวลารอคลาวด์ (35 วินาที) · ลองซิงค์ใหม่ได้"
            " — ตรวจสถานะแล้วลองใหม่");
  EXPECT_EQ(report.failureMessage(2),
            "ซิงค์ยังไม่ครบ · บิล: บิลยังส่งไม่ครบ / พนักงาน: หมดเวลารอคลาวด์ (35 วินาที) · ลองซิงค์ใหม่ได้"
            " · เก็บ 2 บิลไว้ในเครื่อง — ตรวจสถานะแล้วลองใหม่");
}

TEST(CloudSyncStepTest, LabelsAFailureOnceWithTheInnermostStep) {
  // The inner step wraps the cloud error under its own name. The outer step passes that error on
  // unchanged, so its label does not appear in what().
  auto inner = cloudSyncStep<int>("อ่านข้อมูลร้าน",
                                  [] { return Future<int>::failed(CloudException("permission-denied", "rules")); });
  auto outer = cloudSyncStep<int>("สมาชิก", [inner] { return inner; });
  ASSERT_TRUE(outer.hasError());
  try {
    outer.get();
  } catch (const CloudSyncStepException& e) {
    EXPECT_EQ(e.step(), "อ่านข้อมูลร้าน");
    EXPECT_EQ(std::string(e.what()), "อ่านข้อมูลร้าน: [cloud/permission-denied] rules");
  }
  // The user text keeps the step name but translates the wrapped cloud error by its code.
  EXPECT_EQ(ShopCloudSync::cloudErrorMessage(outer.exception()),
            "อ่านข้อมูลร้าน: คลาวด์ปฏิเสธการเข้าถึงข้อมูล · ตรวจสิทธิ์ร้านและการยืนยันแอป");

  EXPECT_EQ(cloudSyncStep<int>("บิล", [] { return Future<int>::value(4); }).get(), 4);
}

}  // namespace
}  // namespace tamberlo
