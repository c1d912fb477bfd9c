/*
 * Pins down how demo shop ids are recognised, built and moved from day to day, and what a demo
 * shop is refused. A dated id is the shop number followed by the shop day, and a per-device id
 * adds twenty more digits. The shop day runs at UTC+7, so the tests pass fixed UTC instants around
 * 17:00, where the day turns. Sessions, the staff roster and the guards build on the same ids.
 */
#include "core/demo_shop.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace tamberlo {
namespace {

// 38 digits: 0812345678 for the shop, 20260305 for the day, then 20 digits that tell devices
// apart.
constexpr const char* kTrialId = "08123456782026030512345678901234567890";

// The unsigned char parameter matters because std::isdigit is undefined for negative values. An
// empty text would pass, so callers check the length as well.
bool allDigits(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

TEST(DemoShop, RecognisesEveryFormOfDemoId) {
  // Spaces around the id, dashes and the 66 country prefix are tolerated. Length still counts: the
  // shop number followed by 19 more digits is neither a dated nor a per-device id.
  const std::pair<const char*, bool> cases[] = {
      {"store_demo", true},
      {"  store_demo \t", true},
      {"0812345678", true},
      {"081-234-5678", true},
      {"+66812345678", true},
      {"66812345678", true},
      {"081234567820260305", true},
      {kTrialId, true},
      {"0812-345-678-2026-0305-12345678901234567890", true},
      {"store_demox", false},
      {"0812345678"
       "1234567890123456789",
       false},
      {"0812345679", false},
      {"", false},
  };
  for (const auto& [id, expected] : cases) EXPECT_EQ(DemoShop::isDemo(id), expected) << id;
}

TEST(DemoShop, IsolatedOnlyForPerDeviceIdAsWritten) {
  EXPECT_TRUE(DemoShop::isIsolated(kTrialId));
  // isDemo() accepts this dashed form, but isolation is judged on the text as written, so dashes
  // or a leading space make it false.
  EXPECT_FALSE(DemoShop::isIsolated("0812-345-678-2026-0305-12345678901234567890"));
  EXPECT_FALSE(DemoShop::isIsolated("081234567820260305"));
  EXPECT_FALSE(DemoShop::isIsolated(std::string(" ") + kTrialId));
}

TEST(DemoShop, DailyIdFollowsShopDayAtUtcPlusSeven) {
  // 16:59:59 UTC is 23:59:59 at UTC+7 and still the 4th; one second later the 5th begins. The
  // toLocal() case is the same instant and must give the same id whatever zone the machine uses.
  const std::pair<DateTime, const char*> cases[] = {
      {DateTime::utc(2026, 3, 4, 16, 59, 59), "081234567820260304"},
      {DateTime::utc(2026, 3, 4, 17, 0, 0), "081234567820260305"},
      {DateTime::utc(2026, 12, 31, 17, 0, 0), "081234567820270101"},
      {DateTime::utc(2026, 12, 31, 17, 0, 0).toLocal(), "081234567820270101"},
  };
  for (const auto& [now, expected] : cases) EXPECT_EQ(DemoShop::dailyStoreId(now), expected) << now.toIso8601String();
}

TEST(DemoShop, NextMidnightIsTheNextShopDayStartInUtc) {
  // An instant exactly on midnight yields the following one, a full day later. In the leap-year
  // case 17:30 UTC on 28 February is already 00:30 on the 29th in the shop, so the next midnight
  // is 17:00 UTC on the 29th.
  const std::pair<DateTime, DateTime> cases[] = {
      {DateTime::utc(2026, 12, 31, 17, 0, 0), DateTime::utc(2027, 1, 1, 17)},
      {DateTime::utc(2026, 12, 31, 16, 59, 59), DateTime::utc(2026, 12, 31, 17)},
      {DateTime::utc(2028, 2, 28, 17, 30), DateTime::utc(2028, 2, 29, 17)},
  };
  for (const auto& [instant, expected] : cases) {
    const DateTime next = DemoShop::nextMidnight(instant);
    EXPECT_EQ(next, expected) << instant.toIso8601String();
    EXPECT_TRUE(next.isUtc());
  }
}

TEST(DemoShop, TrialIdsAreFreshPerDeviceIds) {
  const DateTime now = DateTime::utc(2026, 3, 5, 3);
  const std::string a = DemoShop::newTrialStoreId(now);
  const std::string b = DemoShop::newTrialStoreId(now);
  EXPECT_EQ(a.size(), 38u);
  EXPECT_TRUE(a.starts_with("081234567820260305"));
  EXPECT_TRUE(allDigits(a));
  EXPECT_TRUE(DemoShop::isIsolated(a));
  // Same instant, different ids: the last 20 digits cannot come from the time alone.
  EXPECT_NE(a, b);
}

TEST(DemoShop, CurrentDayAndSameDay) {
  const DateTime now = DateTime::utc(2026, 3, 5, 3);
  EXPECT_TRUE(DemoShop::isCurrentDay(kTrialId, now));
  // 17:00 UTC on the 5th is midnight at UTC+7, so the shop day is already the 6th.
  EXPECT_FALSE(DemoShop::isCurrentDay(kTrialId, DateTime::utc(2026, 3, 5, 17)));
  EXPECT_FALSE(DemoShop::isCurrentDay("store_demo", now));
  EXPECT_TRUE(DemoShop::sameDay(kTrialId, "081234567820260305"));
  EXPECT_FALSE(DemoShop::sameDay(kTrialId, "081234567820260304"));
  EXPECT_FALSE(DemoShop::sameDay(kTrialId, "0812345678"));
  // Both texts carry 20260305 after their first ten digits, but that number is not the demo
  // shop's, so equal day digits do not count.
  EXPECT_FALSE(DemoShop::sameDay("0891112222202603051", "089111222220260305"));
}

TEST(DemoShop, CurrentSessionMovesDemoSessionsToToday) {
  const DateTime today = DateTime::utc(2026, 3, 6, 3);
  const StoreSession yesterday{.storeId = kTrialId,
                               .storeName = "old",
                               .staffId = "st_demo_owner",
                               .staffName = "เจ้าของร้านเดโม่",
                               .isAdmin = true,
                               .staffRole = StaffRole::owner};
  const auto moved = DemoShop::currentSession(yesterday, today);
  // Just the day digits change, from 20260305 to 20260306. The 20 device digits stay, so the
  // device keeps its own shop across days.
  EXPECT_EQ(moved.storeId, "08123456782026030612345678901234567890");
  EXPECT_EQ(moved.storeName, "ร้านเดโม่ TAMBERLO");
  EXPECT_EQ(moved.copyWith({.storeName = "old"}).staffRole, yesterday.staffRole);
  EXPECT_EQ(moved.staffId, yesterday.staffId);

  // Moving a session that is already on today's id changes nothing, so the call can be repeated.
  EXPECT_EQ(DemoShop::currentSession(moved, today), moved);
  const StoreSession real{.storeId = "0891112222", .storeName = "x"};
  EXPECT_EQ(DemoShop::currentSession(real, today), real);

  const StoreSession legacy{.storeId = "store_demo"};
  const auto first = DemoShop::currentSession(legacy, today);
  const auto second = DemoShop::currentSession(legacy, today);
  EXPECT_TRUE(DemoShop::isIsolated(first.storeId));
  EXPECT_TRUE(first.storeId.starts_with("081234567820260306"));
  // The old id has no device digits to carry over, so each of these calls draws new ones. A caller
  // has to keep the returned session to stay in the same shop.
  EXPECT_NE(first.storeId, second.storeId);
}

TEST(DemoShop, StaffRosterHasOneSeatPerRole) {
  const auto roster = DemoShop::staffRoster("hash");
  ASSERT_EQ(roster.size(), 3u);
  const char* ids[] = {"st_demo_owner", "st_demo_admin", "st_demo_cashier"};
  const char* names[] = {"เจ้าของร้านเดโม่", "ผู้จัดการเดโม่", "แคชเชียร์เดโม่"};
  const StaffRole roles[] = {StaffRole::owner, StaffRole::admin, StaffRole::cashier};
  for (size_t i = 0; i < roster.size(); ++i) {
    EXPECT_EQ(roster[i].id, ids[i]);
    EXPECT_EQ(roster[i].name, names[i]);
    EXPECT_EQ(roster[i].role, roles[i]);
    EXPECT_EQ(roster[i].code, std::to_string(i + 1));
    // Without a second argument the roster belongs to the plain shop number, not to a dated or
    // per-device id.
    EXPECT_EQ(roster[i].storeId, "0812345678");
    EXPECT_EQ(roster[i].pinHash, "hash");
    EXPECT_EQ(roster[i].permissions, std::nullopt);
    EXPECT_TRUE(roster[i].active);
    EXPECT_EQ(roster[i].createdAt, DateTime::utc(2026, 1, 1));
  }
  EXPECT_EQ(DemoShop::staffRoster("h", std::string(kTrialId))[2].storeId, kTrialId);
}

TEST(DemoShop, GuardsRefuseOnlyDemoIds) {
  using Guard = void (*)(std::string_view);
  // Plain function pointers let one loop put the three guards through the same two checks, a real
  // shop id and a demo id.
  const std::pair<Guard, std::string> guards[] = {
      {DemoShop::requireCloudFeature, "โหมดเดโม่เก็บข้อมูลในเครื่อง ฟังก์ชันแชร์ข้อมูลข้ามเครื่องใช้ได้ในร้านจริง"},
      {DemoShop::requireExternalConnection,
       "ร้านเดโม่ทดลองขายและดูรายงานได้ แต่ไม่เชื่อมบริการภายนอก ไม่รับเงินจริง และไม่ส่งข้อมูลให้ผู้อื่น"},
      {DemoShop::requireMutableAccount, "ร้านเดโม่ใช้รหัส 7052 คงที่ ไม่รองรับการเชื่อม Google / Apple การเปลี่ยนรหัสผ่าน หรือ 2FA"},
  };
  for (const auto& [guard, message] : guards) {
    EXPECT_NO_THROW(guard("0891112222"));
    // Caught by hand rather than with EXPECT_THROW because the message is checked too. ADD_FAILURE
    // reports a guard that let the demo id through.
    try {
      guard(kTrialId);
      ADD_FAILURE() << "no refusal for " << message;
    } catch (const DemoShopError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

}  // namespace
}  // namespace tamberlo
