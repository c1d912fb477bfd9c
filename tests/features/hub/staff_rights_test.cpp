/*
 * Checks which rights a signed-in staff member has and whether they count as the shop's owner.
 * RosterWorld writes a roster into in-memory preferences and lets a real StaffStore load it; the
 * two functions under test then weigh that store against the session. A table of cases covers both
 * sources: the roster decides where it could know the member, and the session decides where it
 * could not. A last test feeds the store text that does not parse.
 */
#include "features/hub/staff_rights.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/pref_keys.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "tests/support/store_world.hpp"

namespace tamberlo {
namespace {

constexpr const char* kRightsShop = "0812223333";
constexpr const char* kOtherShop = "0899999999";

// Leaving permissions out gives a record without a set of its own, for which the cases expect the
// defaults of its role.
ShopStaff row(std::string id, std::string storeId, StaffRole role, bool active = true,
              std::optional<StaffPermissionSet> permissions = std::nullopt) {
  ShopStaff s;
  s.id = std::move(id);
  s.storeId = std::move(storeId);
  s.name = "พนักงาน " + s.id;
  s.role = role;
  s.active = active;
  s.permissions = std::move(permissions);
  return s;
}

// The role is optional because a session may carry just the admin flag, or neither; the cases
// cover both.
StoreSession session(std::string staffId, std::optional<StaffRole> role, bool isAdmin = false,
                     std::optional<StaffPermissionSet> permissions = std::nullopt, std::string storeId = kRightsShop) {
  return StoreSession{.storeId = std::move(storeId),
                      .storeName = "ร้านทดสอบ",
                      .staffId = std::move(staffId),
                      .staffName = "ผู้ใช้",
                      .isAdmin = isAdmin,
                      .staffRole = role,
                      .permissions = std::move(permissions)};
}

// The device's stored rosters, loaded the way the till loads them.
struct RosterWorld {
  // Writes the preferences before hydrating, since the store reads its roster from them, and then
  // drains the loop so that loading has finished when a test asks for rights.
  RosterWorld(const std::vector<ShopStaff>& rows, const std::vector<std::string>& knownStores) {
    auto list = nlohmann::ordered_json::array();
    for (const auto& r : rows) list.push_back(r.toJson());
    prefs.setString(pref_keys::kStaff, list.dump());
    // Known shops are stored apart from the rows, so a shop can be known and still have no staff.
    // That is what separates an empty roster, which denies everything, from an unknown one.
    prefs.setString(pref_keys::kStaffPending, nlohmann::ordered_json{{"knownStores", knownStores}}.dump());
    staff.hydrate();
    loop.runUntilIdle();
  }
  MemoryPreferences prefs;
  ManualScheduler loop;
  FixedClock clock{DateTime::utc(2026, 1, 1, 3, 0, 0)};
  MemoryLogger logger;
  testing::AccountDeletionFenceWorld fenceWorld;
  // Stays the last member: it is built from the ones above, and C++ initialises members in the
  // order they are declared.
  StaffStore staff{prefs, fenceWorld.fence, loop, clock, logger, nullptr, std::nullopt};
};

// Neither set is expected from a role's defaults, so a result equal to one of them shows that the
// member's own set was used.
const StaffPermissionSet kSellOnly{StaffPermission::sell};
const StaffPermissionSet kSellDiscount{StaffPermission::sell, StaffPermission::discount};

// An owner gets every right even with a narrower set of their own, while a manager or cashier with
// a set gets exactly that set. An inactive owner in the roster gets nothing and is not an owner,
// whatever the session says.
TEST(StaffRightsTest, RosterDecidesAndSessionCountsOnlyWhereNoRosterCouldContradictIt) {
  struct Case {
    std::string name;
    std::vector<ShopStaff> rows;
    std::vector<std::string> knownStores;
    std::optional<StoreSession> session;
    StaffPermissionSet permissions;
    bool owner;
  };
  // Columns are the name, roster rows, known shops, session, expected rights and expected
  // ownership. Several sessions claim a role that the roster contradicts, so a mix-up of the two
  // sources shows in the result.
  const std::vector<Case> cases = {
      {"no session", {}, {}, std::nullopt, {}, false},
      // No roster known anywhere: the session is all there is.
      {"unknown owner", {}, {}, session("st_1", StaffRole::owner, false, kSellOnly), allStaffPermissions(), true},
      {"unknown admin by flag",
       {},
       {},
       session("st_1", std::nullopt, true),
       defaultStaffPermissions(StaffRole::admin),
       false},
      {"unknown manager with own set", {}, {}, session("st_1", StaffRole::admin, true, kSellOnly), kSellOnly, false},
      {"unknown cashier",
       {},
       {},
       session("st_1", StaffRole::cashier),
       defaultStaffPermissions(StaffRole::cashier),
       false},
      {"unknown cashier with own set", {}, {}, session("st_1", StaffRole::cashier, false, kSellOnly), kSellOnly, false},
      {"no role, no admin flag",
       {},
       {},
       session("st_1", std::nullopt),
       defaultStaffPermissions(StaffRole::cashier),
       false},
      // The shop's roster holds the member: its record wins over the session.
      {"roster cashier",
       {row("st_1", kRightsShop, StaffRole::cashier, true, kSellDiscount)},
       {},
       session("st_1", StaffRole::owner),
       kSellDiscount,
       false},
      {"roster manager",
       {row("st_1", kRightsShop, StaffRole::admin)},
       {},
       session("st_1", StaffRole::cashier),
       defaultStaffPermissions(StaffRole::admin),
       false},
      {"roster owner",
       {row("st_1", kRightsShop, StaffRole::owner)},
       {},
       session("st_1", StaffRole::cashier),
       allStaffPermissions(),
       true},
      {"roster owner inactive",
       {row("st_1", kRightsShop, StaffRole::owner, false)},
       {},
       session("st_1", StaffRole::owner),
       {},
       false},
      {"session code with country prefix",
       {row("st_1", kRightsShop, StaffRole::admin)},
       {},
       session("st_1", StaffRole::cashier, false, std::nullopt, "+66 81 222 3333"),
       defaultStaffPermissions(StaffRole::admin),
       false},
      // A roster that could know the member but does not: nothing.
      {"known empty roster", {}, {kRightsShop}, session("st_1", StaffRole::owner), {}, false},
      {"roster without the member",
       {row("st_2", kRightsShop, StaffRole::cashier)},
       {},
       session("st_1", StaffRole::owner),
       {},
       false},
      {"another shop holds the id",
       {row("st_1", kOtherShop, StaffRole::owner)},
       {},
       session("st_1", StaffRole::owner),
       {},
       false},
      {"another shop known, this one not",
       {row("st_9", kOtherShop, StaffRole::owner)},
       {kOtherShop},
       session("st_1", StaffRole::owner),
       allStaffPermissions(),
       true},
  };
  for (const auto& c : cases) {
    // Each case gets a new world, so no roster or known shop carries over from the case before.
    RosterWorld world(c.rows, c.knownStores);
    EXPECT_EQ(staffPermissionsOf(c.session, world.staff), c.permissions) << c.name;
    EXPECT_EQ(isShopOwnerOf(c.session, world.staff), c.owner) << c.name;
  }
}

TEST(StaffRightsTest, UnreadableStoredRosterIsLoggedAndLeavesTheSessionInCharge) {
  RosterWorld world({}, {});
  // The bad text goes into separate preferences with a second store on them; the world lends its
  // fence, loop, clock and logger.
  MemoryPreferences prefs;
  prefs.setString(pref_keys::kStaff, "not json");
  StaffStore staff(prefs, world.fenceWorld.fence, world.loop, world.clock, world.logger, nullptr, std::nullopt);
  staff.hydrate();
  world.loop.runUntilIdle();
  // Loading counts as finished even when it failed, so nothing that waits for loaded() would hang
  // on a bad roster.
  EXPECT_TRUE(staff.loaded());
  ASSERT_FALSE(world.logger.lines().empty());
  // rfind with position 0 matches at the start of the text alone, so this is a prefix test that
  // leaves the parser's own wording open.
  EXPECT_EQ(world.logger.lines().back().rfind("staff hydrate failed: ", 0), 0u);
  // A roster that failed to load is treated as unknown and not as empty: a known empty roster
  // would give this same owner no rights.
  EXPECT_EQ(staffPermissionsOf(session("st_1", StaffRole::owner), staff), allStaffPermissions());
}

}  // namespace
}  // namespace tamberlo
