/*
 * Checks how the rows of a member CSV change a shop's member list, first as a plan computed from
 * plain values and then as a run with effects. planMemberImport gets rows, held members, session
 * and time, and its counts, members, events and changed list are read back. The run tests set up a
 * till on an embedded cloud, hydrate its store first, and follow one import into the two state
 * holders, the changed callback and the store. Futures finish as the manual scheduler is driven,
 * so a result is taken through valueOf before the state that depends on it is checked.
 */
#include "services/members/member_import.hpp"

#include <gtest/gtest.h>

#include "tests/support/member_cloud_world.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

using testing::kMemberShop;
using testing::MemberTill;
using testing::sampleMember;

const StoreSession kImportSession{.storeId = kMemberShop, .storeName = "ร้าน", .staffId = "st_1", .staffName = "แก้ว"};
const DateTime kImportNow = DateTime::local(2026, 3, 2, 9, 0, 0);

MemberCsvRow memberRow(std::string name, std::string phone, int points) {
  return MemberCsvRow{.name = std::move(name), .phone = std::move(phone), .points = points};
}

// Compares the phone text exactly, so the same number written with dashes would not match. The
// pointer leads into the given vector and holds only while that vector lives unchanged; null means
// no member has the phone.
const Member* withPhone(const std::vector<Member>& members, const std::string& phone) {
  for (const Member& member : members) {
    if (member.phone == phone) return &member;
  }
  return nullptr;
}

// Rows in file order over the shop's members: found by phone, also a phone
// an earlier row added; names only where the file gives one; an event only
// where the points differ, below 0 set to 0.
TEST(MemberImportPlanTest, MatchesByPhoneInFileOrderAndRecordsOnlyChangedPoints) {
  const std::vector<Member> held = {sampleMember("m_a", 10, 0, "0811111111"), sampleMember("m_b", 5, 0, "0822222222"),
                                    sampleMember("m_c", 7, 0, "0833333333")};
  // Row by row: 10 stays 10, 5 becomes 40, a new phone starts at 3, the same phone goes on to 8,
  // -4 turns 7 into 0, and a new phone given -2 starts at 0. That makes two added and four
  // updated.
  const std::vector<MemberCsvRow> rows = {
      memberRow("", "0811111111", 10), memberRow("ใหม่ชื่อ", "0822222222", 40), memberRow("คนใหม่", "0899999999", 3),
      memberRow("", "0899999999", 8),  memberRow("ติดลบ", "0833333333", -4),  memberRow("ใหม่ติดลบ", "0877777777", -2),
  };
  const MemberImportPlan plan = planMemberImport(rows, held, kImportSession, kImportNow);

  EXPECT_EQ(plan.added, 2);
  EXPECT_EQ(plan.updated, 4) << "an unchanged row counts as updated too";
  EXPECT_EQ(plan.members.size(), 5u);
  EXPECT_EQ(withPhone(plan.members, "0811111111")->name, held[0].name);
  EXPECT_EQ(withPhone(plan.members, "0822222222")->name, std::optional<std::string>("ใหม่ชื่อ"));
  EXPECT_EQ(withPhone(plan.members, "0822222222")->points, 40);
  EXPECT_EQ(withPhone(plan.members, "0899999999")->points, 8) << "the second row of the new phone updates it";
  EXPECT_EQ(withPhone(plan.members, "0899999999")->name, std::optional<std::string>("คนใหม่"));
  EXPECT_EQ(withPhone(plan.members, "0833333333")->points, 0);
  EXPECT_EQ(withPhone(plan.members, "0877777777")->points, 0);

  struct Expected {
    std::string memberPhone;
    int64_t before;
    int64_t after;
  };
  // Adding a member makes no event for its first points: 0899999999 appears only for 3 to 8, and
  // 0877777777 not at all.
  const std::vector<Expected> events = {{"0822222222", 5, 40}, {"0899999999", 3, 8}, {"0833333333", 7, 0}};
  // Stops on a wrong count, because the loop below indexes plan.events by the expected length.
  ASSERT_EQ(plan.events.size(), events.size());
  for (size_t at = 0; at < events.size(); ++at) {
    // The plan makes the ids of new members, so the expected id is looked up by phone.
    EXPECT_EQ(plan.events[at].memberId, withPhone(plan.members, events[at].memberPhone)->id);
    EXPECT_EQ(plan.events[at].before, events[at].before);
    EXPECT_EQ(plan.events[at].after, events[at].after);
    EXPECT_EQ(plan.events[at].reason, std::optional<std::string>("นำเข้าจากไฟล์ CSV"));
    EXPECT_EQ(plan.events[at].source, "import");
    EXPECT_EQ(plan.events[at].staffId, std::optional<std::string>("st_1"));
  }
  std::vector<std::string> changed;
  for (const Member& member : plan.changed) changed.push_back(member.phone);
  // Held members lead in their own order and added ones follow, so 0833333333 comes before
  // 0899999999 although its row is later in the file.
  EXPECT_EQ(changed, (std::vector<std::string>{"0811111111", "0822222222", "0833333333", "0899999999", "0877777777"}))
      << "each touched member once, in list order";
}

class MemberImportRunTest : public ::testing::Test {
 protected:
  MemberImportRunTest() { testing::valueOf(loop, till.store.hydrate()); }

  // The callbacks capture the fixture, so the import must not outlive it. The changed members are
  // copied into told for the test to read after the run.
  MemberImport import() {
    return MemberImport({.scheduler = loop,
                         .clock = till.clock,
                         .members = members,
                         .pointsHistory = history,
                         .store = [this]() -> MemberStore& { return till.store; },
                         .changed = [this](const std::vector<Member>& changed) { told = changed; }});
  }

  TempFolder temp;
  ManualScheduler loop;
  EmbeddedCloudStore cloud{loop};
  // Built from the cloud, the loop and the folder, so it has to stay declared below them.
  MemberTill till{cloud, loop, temp.path()};
  StateHolder<std::vector<Member>> members;
  StateHolder<MemberEventList<MemberPointsEvent>> history;
  std::vector<Member> told;
};

// The whole list is published once, its events put in front of the history
// and only the members the file names go to the store, with those events.
TEST_F(MemberImportRunTest, PublishesTheListAndStoresOnlyTheMembersTheFileNames) {
  const Member kept = sampleMember("m_kept", 2, 0, "0844444444");
  const Member named = sampleMember("m_named", 5, 0, "0855555555");
  members.set({kept, named});
  int published = 0;
  // Listening begins after the list is seeded, so the count covers the import alone.
  auto listening = members.listen([&](const std::vector<Member>&) { ++published; });
  const auto rows = std::make_shared<const std::vector<MemberCsvRow>>(
      std::vector<MemberCsvRow>{memberRow("", "0855555555", 9), memberRow("ใหม่", "0866666666", 1)});

  MemberImport running = import();
  const MemberImportResult result = testing::valueOf(loop, running.run(kImportSession, rows));

  EXPECT_EQ(result.notice(), "นำเข้าแล้ว · ใหม่ 1 · อัปเดต 1");
  EXPECT_EQ(published, 1);
  ASSERT_EQ(members.value().size(), 3u);
  EXPECT_EQ(withPhone(members.value(), "0855555555")->points, 9);
  ASSERT_EQ(history.value().size(), 1u);
  EXPECT_EQ(history.value().begin()->after, 9);
  EXPECT_EQ(told.size(), 2u);
  // Two rows are awaited, the named member and the new one. The kept member was put into the
  // holder and not into the store, so it could get there only through the import.
  testing::advanceUntil(loop, [&] { return till.store.forStore(kMemberShop).size() == 2; });
  const std::vector<Member> stored = till.store.forStore(kMemberShop);
  EXPECT_FALSE(withPhone(stored, kept.phone)) << "a member the file leaves alone is not stamped";
  ASSERT_TRUE(withPhone(stored, "0866666666"));
  EXPECT_EQ(withPhone(stored, "0855555555")->points, 9);
  // The one event is 5 to 9; the new member's 1 point is where it starts and makes none.
  ASSERT_EQ(till.store.history().size(), 1u);
  EXPECT_EQ(till.store.history().front()->memberId, named.id);
}

// The answer waits for the device: a refused write is the answer, not a
// success told before it.
TEST_F(MemberImportRunTest, AWriteTheDeviceRefusesIsTheAnswer) {
  const auto rows =
      std::make_shared<const std::vector<MemberCsvRow>>(std::vector<MemberCsvRow>{memberRow("ใหม่", "0866666666", 1)});
  till.preferences.failWrites(true);
  MemberImport running = import();
  const MemberImportResult refused = testing::valueOf(loop, running.run(kImportSession, rows));
  EXPECT_FALSE(refused.ok());
  // rfind limited to position 0 matches only at the start, so this tests the prefix of the
  // message.
  EXPECT_EQ(refused.refusal.rfind("บันทึก", 0), 0u) << refused.refusal;
  EXPECT_EQ(refused.notice(), "นำเข้าไม่สำเร็จ: " + refused.refusal);

  till.preferences.failWrites(false);
  const MemberImportResult stored = testing::valueOf(loop, running.run(kImportSession, rows));
  EXPECT_TRUE(stored.ok());
  // The import makes the new member's id, so the row key is built from the published list.
  EXPECT_TRUE(till.preferences.containsKey(
      MemberRowStore::keyFor(MemberRowKind::Member, kMemberShop, withPhone(members.value(), "0866666666")->id)));
}

}  // namespace
}  // namespace tamberlo
