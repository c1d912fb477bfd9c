/*
 * Checks that a store session survives being written to JSON and read back, with or without its
 * optional role and permissions. Reading is lenient about unknown role and permission names, but
 * throws when a text or boolean field has the wrong type.
 */
#include "domain/models/staff/store_session.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using P = StaffPermission;

TEST(StoreSession, RoundTripsWithOptionalPartsPresentOrNot) {
  const StoreSession full{.storeId = "0891112222",
                          .storeName = "ร้านดี",
                          .staffId = "st_1",
                          .staffName = "ก",
                          .isAdmin = true,
                          .staffRole = StaffRole::admin,
                          .permissions = StaffPermissionSet{P::sell, P::reports}};
  EXPECT_EQ(full.toJson().dump(),
            R"({"storeId":"0891112222","storeName":"ร้านดี","staffId":"st_1","staffName":"ก","isAdmin":true,)"
            R"("staffRole":"admin","permissions":["sell","reports"]})");
  EXPECT_EQ(StoreSession::fromJson(full.toJson()), full);

  const StoreSession bare{.storeId = "0891112222"};
  // Unset parts leave no key, so reading back can restore them as absent.
  EXPECT_FALSE(bare.toJson().contains("staffRole"));
  EXPECT_FALSE(bare.toJson().contains("permissions"));
  EXPECT_EQ(StoreSession::fromJson(bare.toJson()), bare);
}

TEST(StoreSession, ReadsRoleAndPermissionsLoosely) {
  // A role that is present but unknown, including one in the wrong case, reads as cashier; null
  // leaves the role unset.
  const std::pair<const char*, std::optional<StaffRole>> roles[] = {
      {R"({"staffRole":"ADMIN"})", StaffRole::cashier},
      {R"({"staffRole":"x"})", StaffRole::cashier},
      {R"({"staffRole":"owner"})", StaffRole::owner},
      {R"({"staffRole":null})", std::nullopt},
  };
  for (const auto& [text, role] : roles) EXPECT_EQ(StoreSession::fromJson(Json::parse(text)).staffRole, role) << text;

  EXPECT_EQ(StoreSession::fromJson(Json::parse(R"({"permissions":["sell","reports","nope","sell"]})")).permissions,
            (StaffPermissionSet{P::sell, P::reports}));
  // A lone string isn't a list, so the permissions stay unset, whereas [] gives an empty set.
  EXPECT_EQ(StoreSession::fromJson(Json::parse(R"({"permissions":"sell"})")).permissions, std::nullopt);
  EXPECT_EQ(StoreSession::fromJson(Json::parse(R"({"permissions":[]})")).permissions, StaffPermissionSet{});
}

TEST(StoreSession, WrongTypeFailsTheRead) {
  // isAdmin must be a real boolean; the text "true" is not converted, unlike a staff record's
  // active flag.
  for (const char* text : {R"({"storeId":1})", R"({"staffName":[]})", R"({"staffRole":1})", R"({"isAdmin":"true"})"}) {
    EXPECT_THROW(StoreSession::fromJson(Json::parse(text)), JsonTypeError) << text;
  }
}

TEST(StoreSession, CopyWithChangesOnlyNames) {
  const StoreSession s{.storeId = "a", .storeName = "b", .staffId = "c", .staffName = "d", .isAdmin = true};
  const auto next = s.copyWith({.storeName = "B"});
  EXPECT_EQ(next.storeName, "B");
  EXPECT_EQ(next.staffName, "d");
  // Restoring the one changed name gives an equal session, so the admin flag and the ids were
  // carried over.
  EXPECT_EQ(next.copyWith({.storeName = "b"}), s);
}

}  // namespace
}  // namespace tamberlo
