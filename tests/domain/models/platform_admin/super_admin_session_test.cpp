/*
 * Checks that a super admin session takes its sign-in time from the clock when none is stored,
 * survives a JSON round trip and rejects wrongly typed values.
 */
#include "domain/models/platform_admin/super_admin_session.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

TEST(SuperAdminSession, ReadsWithClockWhenNoTimeAndRoundTrips) {
  FixedClock clock{DateTime::local(2026, 3, 5, 10)};
  // displayName is absent here as well, so neither it nor the time is required for a read.
  EXPECT_EQ(SuperAdminSession::fromJson(Json::parse(R"({"adminId":"a"})"), clock).signedInAt, clock.now());
  const SuperAdminSession s{.adminId = "a", .displayName = "ผู้ดูแล", .signedInAt = DateTime::utc(2026, 1, 1, 8)};
  EXPECT_EQ(SuperAdminSession::fromJson(s.toJson(), clock), s);
  EXPECT_THROW(SuperAdminSession::fromJson(Json::parse(R"({"signedInAt":1})"), clock), JsonTypeError);
  EXPECT_THROW(SuperAdminSession::fromJson(Json::parse(R"({"adminId":1})"), clock), JsonTypeError);
}

}  // namespace
}  // namespace tamberlo
