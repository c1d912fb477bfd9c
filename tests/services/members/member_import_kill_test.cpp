/*
 * Checks that members from an answered import survive the process being killed right afterwards.
 * The kill test seeds a folder, runs the other test as a child process that imports into that
 * folder and dies at a given step, then opens the folder again and looks for every member. The
 * file in the folder is all that passes from one ImportDevice to the next. An environment variable
 * tells the two roles apart.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "core/shell_errors.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "services/members/member_import.hpp"
#include "services/members/member_store.hpp"
#include "tests/support/open_fence.hpp"
#include "tests/support/steps_after_answer.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

// Set only for the child. The child test skips without it and the kill test skips with it, so a
// child never starts children of its own.
constexpr const char* kImportKillVariable = "TAMBERLO_MEMBER_IMPORT_KILL_CHILD";
constexpr const char* kImportKillShop = "0891112222";
constexpr int kNewMembersPerRound = 3;

// Must differ from every newPhone, since the import is meant to change this member and not to add
// one.
constexpr const char* kHeldPhone = "0899999999";
constexpr int kImportedPoints = 120;

// Gives ten digits as long as at stays below 10.
std::string newPhone(int at) { return "081000000" + std::to_string(at); }

// The members of the back office over the device's file, without a cloud.
struct ImportDevice {
  // second sets the fixed clock: 0 for seeding, the round for the child and 60 for the restart.
  // The cloud never becomes ready, so only the file can keep the members.
  ImportDevice(const std::filesystem::path& folder, int second)
      : clock(DateTime::local(2026, 3, 2, 9, 0, second)),
        preferences((folder / "prefs.sqlite").string(), logger),
        store(preferences, fence.fence, loop, clock, logger,
              {.ready = [](std::string) { return Future<void>::failed(StateError("ไม่มีคลาวด์")); }}, tail) {}

  // Loads the file and copies the shop's members into the holder that the import and withPhone
  // work on, so it has to come before both.
  bool start() {
    Future<void> hydrated = store.hydrate();
    if (!testing::advanceUntilDone(loop, hydrated)) return false;
    members.set(store.forStore(kImportKillShop));
    return true;
  }

  // New members, and new points for the member held before.
  Future<MemberImportResult> importFile() {
    auto rows = std::make_shared<std::vector<MemberCsvRow>>();
    for (int at = 0; at < kNewMembersPerRound; ++at)
      rows->push_back({.name = "สมาชิก " + std::to_string(at), .phone = newPhone(at), .points = at});
    // The phone alone ties this row to the held member, as the name is blank.
    rows->push_back({.name = "", .phone = kHeldPhone, .points = kImportedPoints});
    // The import object is gone when this method returns, while the caller still waits for the
    // future. It works on this device's holders and store, so the device must outlive that future.
    MemberImport import({.scheduler = loop,
                         .clock = clock,
                         .members = members,
                         .pointsHistory = history,
                         .store = [this]() -> MemberStore& { return store; },
                         .changed = nullptr});
    return import.run({.storeId = kImportKillShop, .staffId = "st_1"}, std::move(rows));
  }

  // Returns null when no member has the phone.
  const Member* withPhone(const std::string& phone) const {
    for (const Member& member : members.value()) {
      if (member.phone == phone) return &member;
    }
    return nullptr;
  }

  // The store is built from the members above it, so it comes after them and is destroyed before
  // them.
  ManualScheduler loop;
  FixedClock clock;
  MemoryLogger logger;
  testing::OpenFence fence;
  SqlitePreferences preferences;
  MemberWriteTail tail;
  MemberStore store;
  StateHolder<std::vector<Member>> members;
  StateHolder<MemberEventList<MemberPointsEvent>> history;
};

// The child: one import, then the kill at the step the parent named,
// counted from the answer on.
TEST(MemberImportKillChild, ImportsAndDiesAtTheNamedStep) {
  const auto child = testing::CrashChild::fromEnvironment(kImportKillVariable);
  if (!child) GTEST_SKIP() << "runs only as the child of the kill test";
  ImportDevice device(child->folder(), child->round());
  ASSERT_TRUE(device.start());
  Future<MemberImportResult> answered = device.importFile();
  // Registered before the loop is advanced, so the count starts at the answer itself. A failed
  // import takes no step and is caught by the assertions below.
  answered.onComplete([&child](const Future<MemberImportResult>& done) {
    if (!done.hasError() && done.get().ok()) child->step(testing::kAnsweredStep);
  });
  ASSERT_TRUE(testing::advanceUntilDone(device.loop, answered));
  ASSERT_TRUE(answered.get().ok()) << answered.get().notice();
  testing::passStepsAfterAnswer(device.loop, *child);
}

// Each round answers one import over a file of its own and is killed at one
// of the steps after the answer: the restart finds every member the import
// added or changed.
TEST(MemberImportKillTest, AKillAtAnyStepAfterTheAnswerLosesNoImportedMember) {
  if (std::getenv(kImportKillVariable) != nullptr) GTEST_SKIP();
  TempFolder temp;
  // Each step is the place of the kill in three rounds, each over a folder of its own.
  constexpr int kRounds = 3 * testing::kStepsAfterAnswer;
  for (int round = 0; round < kRounds; ++round) {
    const int step = round % testing::kStepsAfterAnswer;
    const std::filesystem::path folder = temp.path() / std::to_string(round);
    std::filesystem::create_directories(folder);
    {
      // The inner block closes this device before the child opens the same file.
      ImportDevice seeded(folder, 0);
      ASSERT_TRUE(seeded.start());
      Member held;
      held.id = "m_held";
      held.storeId = kImportKillShop;
      held.phone = kHeldPhone;
      held.points = 5;
      Future<void> stored = seeded.store.upsertMember(held);
      ASSERT_TRUE(testing::advanceUntilDone(seeded.loop, stored));
      ASSERT_FALSE(stored.hasError());
    }
    // Without the macro a fatal failure inside the helper would end only the helper, and the round
    // would go on.
    ASSERT_NO_FATAL_FAILURE(testing::runChildKilledAfterAnswer(
        {kImportKillVariable, "MemberImportKillChild.ImportsAndDiesAtTheNamedStep"}, folder, step));
    ImportDevice restarted(folder, 60);
    ASSERT_TRUE(restarted.start()) << "round " << round;
    // Three new members and the held one make 4. A fifth would mean that the import added the held
    // member a second time.
    EXPECT_EQ(restarted.members.value().size(), static_cast<size_t>(kNewMembersPerRound + 1))
        << "round " << round << ", killed at step " << step;
    for (int at = 0; at < kNewMembersPerRound; ++at)
      EXPECT_TRUE(restarted.withPhone(newPhone(at))) << "round " << round << ", killed at step " << step;
    const Member* updated = restarted.withPhone(kHeldPhone);
    ASSERT_TRUE(updated) << "round " << round;
    // The member was seeded with 5 points: 5 here would be a lost import, and 125 would mean that
    // points were added instead of replaced.
    EXPECT_EQ(updated->points, kImportedPoints) << "round " << round << ", killed at step " << step;
  }
}

}  // namespace
}  // namespace tamberlo
