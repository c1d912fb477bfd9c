/*
 * Checks how a branch record is read from JSON, written back and compared, and which branches make
 * up the demo shop's defaults. Tests go through the fixture's read(), which parses a literal and
 * passes the fixture's fixed clock to fromJson. Because that clock does not move, times filled in
 * by the code can be compared exactly with clock.now().
 */
#include "domain/models/platform_admin/platform_branch.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

class PlatformBranchTest : public ::testing::Test {
 protected:
  FixedClock clock{DateTime::local(2026, 3, 5, 10, 0)};
  PlatformBranch read(const char* text) const { return PlatformBranch::fromJson(Json::parse(text), clock); }
};

TEST_F(PlatformBranchTest, OnlyIdReadsAsActiveHeadOfficeCode) {
  const auto b = read(R"({"id":"br"})");
  EXPECT_EQ(b.code, "00000");
  EXPECT_EQ(b.status, BranchStatus::active);
  EXPECT_FALSE(b.isHeadquarters);
  EXPECT_EQ(b.createdAt, clock.now());
}

TEST_F(PlatformBranchTest, StatusByExactName) {
  EXPECT_EQ(read(R"({"id":"b","status":"closed"})").status, BranchStatus::closed);
  EXPECT_EQ(read(R"({"id":"b","status":"inactive"})").status, BranchStatus::inactive);
  // Names are matched with case, and an unmatched name falls back to active instead of throwing. A
  // status of another JSON type does throw, as WrongTypeFailsTheRead shows.
  EXPECT_EQ(read(R"({"id":"b","status":"Closed"})").status, BranchStatus::active);
}

TEST_F(PlatformBranchTest, RoundTripsEveryField) {
  const PlatformBranch b{.id = "br",
                         .shopId = "s",
                         .code = "00003",
                         .name = "n",
                         .address = "a",
                         .phone = "p",
                         .managerName = "m",
                         .isHeadquarters = true,
                         .status = BranchStatus::closed,
                         .createdAt = DateTime::utc(2026, 1, 1, 1),
                         .note = "x"};
  // The two sides are compared as JSON because operator== ignores address, so comparing the
  // objects could miss a field lost on the way.
  EXPECT_EQ(PlatformBranch::fromJson(b.toJson(), clock).toJson(), b.toJson());
  EXPECT_EQ(b.toJson()["status"], "closed");
}

TEST_F(PlatformBranchTest, EqualityLeavesOutAddress) {
  const PlatformBranch a{.id = "1", .address = "x"};
  EXPECT_EQ(a, (PlatformBranch{.id = "1", .address = "y"}));
  EXPECT_NE(a, (PlatformBranch{.id = "1", .status = BranchStatus::closed}));
}

TEST_F(PlatformBranchTest, WrongTypeFailsTheRead) {
  // The first text fails with no id present; the others carry a valid id, so their failure comes
  // from the second key.
  for (const char* text : {R"({"code":"1"})", R"({"id":"b","isHeadquarters":"true"})", R"({"id":"b","status":1})",
                           R"({"id":"b","code":1})", R"({"id":"b","createdAt":[]})"}) {
    EXPECT_THROW(read(text), JsonTypeError) << text;
  }
}

TEST_F(PlatformBranchTest, DefaultBranchesOfTheDemoShop) {
  const auto branches = defaultPlatformBranches(clock);
  ASSERT_EQ(branches.size(), 3u);
  EXPECT_EQ(branches[0].id, "br_demo_hq");
  EXPECT_TRUE(branches[0].isHeadquarters);
  EXPECT_EQ(branches[1].address, "ลาดพร้าว 101 กรุงเทพฯ");
  EXPECT_EQ(branches[2].code, "00002");
  EXPECT_EQ(branches[2].managerName, "คุณบี");
  // Ages in days, oldest first, in the order of the returned list. The first gives 24 * 40 = 960
  // hours before the clock's time.
  const int ages[] = {40, 20, 10};
  for (size_t i = 0; i < branches.size(); ++i) {
    EXPECT_EQ(branches[i].shopId, "store_demo");
    EXPECT_EQ(branches[i].status, BranchStatus::active);
    EXPECT_EQ(branches[i].createdAt, clock.now().subtract(std::chrono::hours(24 * ages[i])));
  }
}

}  // namespace
}  // namespace tamberlo
