/*
 * Checks what a till does when it wakes or comes back online: it schedules a flush of pending
 * sales and a later, heavier catalog job. The fixture gives the coordinator an upload that notes
 * the sale ids and answers as the test has set for each id. Tests compare the scheduled jobs
 * directly, or advance the loop and read the order of uploads and the synced flags.
 */
#include "services/sync/wake_flush_coordinator.hpp"

#include <gtest/gtest.h>

#include <map>

#include "tests/services/sync/till_jobs_world.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::RecordingTillScheduler;
using testing::sampleSale;
using Scheduled = RecordingTillScheduler::Scheduled;

constexpr const char* kDeviceOnly = "0861112222";
constexpr const char* kFenced = "0899999999";

// The coordinator over a recorded upload that answers per sale id.
class WakeFlushTest : public ::testing::Test {
 protected:
  enum class Answer { uploaded, refused, throwOnce };

  // The tests call this on a temporary that is gone before the loop runs, so the jobs it schedules
  // must not refer back to the coordinator.
  WakeFlushCoordinator coordinator() {
    return WakeFlushCoordinator(world.scheduler, *world.queue, world.queues.scope, [this](const Sale& sale) {
      uploads.push_back(sale.id);
      // An id without an entry gets the enum's zero value, which is uploaded. That enumerator must
      // therefore stay first.
      Answer& answer = answers[sale.id];
      if (answer == Answer::throwOnce) {
        // The answer is a reference into the map, so this change makes the next upload of the same
        // sale succeed.
        answer = Answer::uploaded;
        return Future<bool>::failed(std::runtime_error("offline"));
      }
      return Future<bool>::value(answer == Answer::uploaded);
    });
  }
  bool synced(const std::string& id, const std::string& shop = testing::TillJobsWorld::kShop) {
    return world.current(sampleSale(id, shop)).cloudSynced;
  }

  testing::TillJobsWorld world;
  std::map<std::string, Answer> answers;
  std::vector<std::string> uploads;
};

// The loop is not advanced here, so the list holds just what the wake itself scheduled: the flush
// with no delay, the catalog job after 2 s.
TEST_F(WakeFlushTest, SchedulesTheFlushAtOnceAndTheHeavyCatalogSlotBehindTheShelf) {
  coordinator().onOnlineOrWake();
  EXPECT_EQ(world.scheduler.scheduled, (std::vector<Scheduled>{
                                           {"wake.flush_sales", false, 0ms, 500ms, false},
                                           {"wake.heavy_catalog", false, 2s, 2s, true},
                                       }));
}

TEST_F(WakeFlushTest, SkipsDeviceOnlyFencedAndSyncedSalesAndGoesOnPastARefusal) {
  world.settle(world.queues.scope.installForNewAccount(kDeviceOnly)).get();
  world.store(sampleSale("local", kDeviceOnly));
  world.store(sampleSale("fenced", kFenced));
  const Sale earlier = world.store(sampleSale("synced"));
  world.queue->markSynced(earlier.id, earlier.storeId, earlier);
  world.store(sampleSale("refused"));
  world.store(sampleSale("next"));
  // Put up after the bills are stored, so the fenced bill is already in the queue when the flush
  // passes it over.
  world.settle(world.queues.fence.install({kFenced})).get();
  answers["refused"] = Answer::refused;

  coordinator().onOnlineOrWake();
  world.loop.advance(3s);

  EXPECT_EQ(uploads, (std::vector<std::string>{"refused", "next"}));
  EXPECT_FALSE(synced("refused"));
  EXPECT_TRUE(synced("next"));
  EXPECT_FALSE(synced("local", kDeviceOnly));
  // A refusal leaves the bill pending but does not count as a failed job.
  EXPECT_TRUE(world.gaveUp.empty());
}

// The refused first bill stays pending, so the retry sends it again before the second. That gives
// first, second, first, second, and not a resume at the bill that threw.
TEST_F(WakeFlushTest, AThrowEndsTheRunAndTheRetryStartsFromTheFirstPendingSale) {
  world.store(sampleSale("first"));
  world.store(sampleSale("second"));
  answers["first"] = Answer::refused;
  answers["second"] = Answer::throwOnce;

  coordinator().onOnlineOrWake();
  world.loop.advance(500ms);
  EXPECT_EQ(uploads, (std::vector<std::string>{"first", "second"}));
  world.loop.advance(1s);
  EXPECT_EQ(uploads, (std::vector<std::string>{"first", "second", "first", "second"}));
  EXPECT_TRUE(synced("second"));
  EXPECT_FALSE(synced("first"));
  EXPECT_TRUE(world.gaveUp.empty());
}

}  // namespace
}  // namespace tamberlo
