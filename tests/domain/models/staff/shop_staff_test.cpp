/*
 * Covers the staff record: how a JSON row is read and written, and which permissions the person
 * ends up with. Reading is forgiving about odd values, such as an unknown role or a bad date, yet
 * throws JsonTypeError when a text field holds another type. Permissions have three states that
 * must survive storage: absent, an empty list, and a filled list. effectivePermissions() combines
 * that state with the role and the active flag.
 */
#include "domain/models/staff/shop_staff.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using P = StaffPermission;

class ShopStaffTest : public ::testing::Test {
 protected:
  FixedClock clock{DateTime::utc(2026, 3, 5, 3, 15)};
  ShopStaff read(const char* text) const { return ShopStaff::fromJson(Json::parse(text), clock); }
};

TEST_F(ShopStaffTest, ReadsRowAndWritesKeysInOrder) {
  const auto staff = read(R"({"id":"st_1","storeId":"0891112222","name":"  สมชาย ","role":"admin",
      "pinHash":"h","code":"2","active":true,"createdAt":"2026-01-02T03:04:05.000Z"})");
  EXPECT_EQ(staff.name, "สมชาย");
  EXPECT_EQ(staff.role, StaffRole::admin);
  EXPECT_EQ(staff.permissions, std::nullopt);
  EXPECT_EQ(staff.createdAt, DateTime::utc(2026, 1, 2, 3, 4, 5));
  EXPECT_EQ(staff.toJson().dump(),
            R"({"id":"st_1","storeId":"0891112222","name":"สมชาย","role":"admin","pinHash":"h","code":"2",)"
            R"("active":true,"createdAt":"2026-01-02T03:04:05.000Z"})");
}

TEST_F(ShopStaffTest, RoundTripsWithAndWithoutPermissions) {
  for (const char* permissions : {R"(["sell","reports"])", "[]"}) {
    ShopStaff staff{.id = "st_2",
                    .storeId = "0891112222",
                    .name = "ก",
                    .role = StaffRole::cashier,
                    .pinHash = "x",
                    .permissions = parseStaffPermissions(Json::parse(permissions)),
                    .code = "3",
                    .active = false,
                    .createdAt = DateTime::local(2026, 2, 1, 9, 30)};
    EXPECT_EQ(ShopStaff::fromJson(staff.toJson(), clock), staff) << permissions;
  }
  // Without permissions the key is left out instead of written as [], because an empty list would
  // override the role's defaults on the next read.
  ShopStaff none{.id = "st_3", .createdAt = DateTime::utc(2026, 1, 1)};
  EXPECT_FALSE(none.toJson().contains("permissions"));
  EXPECT_EQ(ShopStaff::fromJson(none.toJson(), clock), none);
}

TEST_F(ShopStaffTest, PermissionListReadsInDeclarationOrder) {
  const auto staff = read(R"({"id":"a","permissions":["reports","sell","nope","sell"]})");
  // Unknown names and repeats are dropped and the rest follow declaration order, so reports, sell,
  // nope, sell comes out as sell, reports.
  EXPECT_EQ(staff.permissions, (StaffPermissionSet{P::sell, P::reports}));
  EXPECT_EQ(staff.toJson()["permissions"], Json::parse(R"(["sell","reports"])"));
  EXPECT_EQ(read(R"({"id":"a","permissions":[]})").toJson()["permissions"], Json::array());
}

TEST_F(ShopStaffTest, ActiveFlagReadsFromLooseForms) {
  // Absent and null count as active. Otherwise "TRUE" and 1 pass, while a value that isn't
  // recognised, such as "yes" or 2, gives inactive rather than the default.
  const std::pair<const char*, bool> cases[] = {
      {"{}", true},
      {R"({"active":null})", true},
      {R"({"active":"TRUE"})", true},
      {R"({"active":"yes"})", false},
      {R"({"active":0})", false},
      {R"({"active":1})", true},
      {R"({"active":2})", false},
      {R"({"active":false})", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(read(text).active, expected) << text;
}

TEST_F(ShopStaffTest, RoleAndDatesFallBack) {
  // Role names are case-sensitive, and an unknown one drops to cashier.
  EXPECT_EQ(read(R"({"role":"Admin"})").role, StaffRole::cashier);
  EXPECT_EQ(read(R"({"role":"owner"})").role, StaffRole::owner);
  EXPECT_EQ(read("{}").createdAt, clock.now());
  // Month 13 can't be parsed, so the clock's time is used; a createdAt that isn't text throws
  // instead, as the next test shows.
  EXPECT_EQ(read(R"({"createdAt":"2026-13-01"})").createdAt, clock.now());
}

TEST_F(ShopStaffTest, WrongTypeFailsTheRead) {
  for (const char* text : {R"({"id":5})", R"({"name":true})", R"({"role":1})", R"({"pinHash":[]})", R"({"code":2})",
                           R"({"createdAt":0})"}) {
    EXPECT_THROW(read(text), JsonTypeError) << text;
  }
}

// An absent list takes the role's defaults, and a present one replaces them even when empty. An
// owner holds everything whatever the list says, but being inactive outranks the role and leaves
// nothing.
TEST_F(ShopStaffTest, EffectivePermissions) {
  const ShopStaff cashier{.id = "c", .role = StaffRole::cashier};
  EXPECT_EQ(cashier.effectivePermissions(), defaultStaffPermissions(StaffRole::cashier));
  EXPECT_EQ(cashier.copyWith({.permissions = StaffPermissionSet{}}).effectivePermissions(), StaffPermissionSet{});
  const ShopStaff owner{.id = "o", .role = StaffRole::owner, .permissions = StaffPermissionSet{}};
  EXPECT_EQ(owner.effectivePermissions(), allStaffPermissions());
  EXPECT_EQ(owner.copyWith({.active = false}).effectivePermissions(), StaffPermissionSet{});
  EXPECT_TRUE(owner.isAdmin());
  EXPECT_FALSE(cashier.isAdmin());
}

TEST_F(ShopStaffTest, CopiesKeepIdentityFields) {
  const ShopStaff staff{.id = "s", .storeId = "0891112222", .name = "a", .permissions = StaffPermissionSet{P::sell}};
  const auto renamed = staff.copyWith({.name = "b", .code = "9"});
  EXPECT_EQ(renamed.name, "b");
  EXPECT_EQ(renamed.code, "9");
  EXPECT_EQ(renamed.permissions, staff.permissions);
  EXPECT_EQ(staff.copyWithStoreId("0891112222"), staff);
  const auto moved = staff.copyWithStoreId("0893334444");
  EXPECT_EQ(moved.storeId, "0893334444");
  // Moving back to the first store gives an equal record, which shows that the other compared
  // fields came along unchanged.
  EXPECT_EQ(moved.copyWithStoreId(staff.storeId), staff);
}

}  // namespace
}  // namespace tamberlo
