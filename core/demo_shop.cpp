/*
 * Recognises and builds the ids of the demo shop, moves a session to the current shop day and
 * refuses some features to demo ids. isDemo compares normalised digits and so accepts loose
 * spellings, while isIsolated, isCurrentDay and sameDay also depend on the raw text, whose first
 * 18 characters hold code and date. dailyStoreId supplies that prefix to newTrialStoreId and
 * currentSession. No state is kept here; the caller passes in the time.
 */
#include "core/demo_shop.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "domain/models/common/build_settings.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/crypto/secure_random.hpp"

namespace tamberlo {
namespace {

constexpr size_t kDeviceDigits = 20;
constexpr size_t kTrialIdLength = DemoShop::kDailyIdLength + kDeviceDigits;

bool allDigits(std::string_view text) {
  // std::isdigit is undefined for negative values, so the lambda takes unsigned char; UTF-8 Thai
  // has bytes above 0x7F.
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The digits of an id, with a leading country code 66 turned back into 0.
std::string nationalDigits(std::string_view id) {
  std::string digits = keepAsciiDigits(id);
  if (digits.starts_with("66")) digits.replace(0, 2, "0");
  return digits;
}

std::string twoDigits(int value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", value);
  return buf;
}

void refuseDemo(std::string_view id, const std::string& message) {
  if (DemoShop::isDemo(id)) throw DemoShopError(message);
}

}  // namespace

bool DemoShop::isDemo(std::string_view id) {
  if (trimWhitespace(id) == kLegacyId) return true;
  const std::string digits = nationalDigits(id);
  if (!digits.starts_with(kShopCode)) return false;
  // Only 10, 18 or 38 digits pass, so a longer phone-like number that merely begins with the code
  // is no demo id.
  return digits.size() == kShopCode.size() || digits.size() == kDailyIdLength || digits.size() == kTrialIdLength;
}

bool DemoShop::isIsolated(std::string_view id) {
  return id.size() == kTrialIdLength && id.starts_with(kShopCode) && allDigits(id);
}

std::string DemoShop::dailyStoreId(const DateTime& now) {
  const CivilDate day = shopDateOf(now);
  // The zero padding keeps the length at 10 + 4 + 2 + 2 = 18, where currentSession cuts the device
  // digits off.
  return std::string(kShopCode) + std::to_string(day.year) + twoDigits(day.month) + twoDigits(day.day);
}

std::string DemoShop::newTrialStoreId(const DateTime& now) {
  return dailyStoreId(now) + secureRandomDigits(kDeviceDigits);
}

bool DemoShop::isCurrentDay(std::string_view id, const DateTime& now) {
  return isDemo(id) && id.starts_with(dailyStoreId(now));
}

bool DemoShop::sameDay(std::string_view a, std::string_view b) {
  if (!isDemo(a) || !isDemo(b)) return false;
  // The bare code and the legacy id carry no date, so they share a day with nothing, not even
  // themselves.
  if (a.size() < kDailyIdLength || b.size() < kDailyIdLength) return false;
  return a.substr(0, kDailyIdLength) == b.substr(0, kDailyIdLength);
}

StoreSession DemoShop::currentSession(const StoreSession& session, const DateTime& now) {
  const std::string& id = session.storeId;
  if (!isDemo(id)) return session;
  // An isolated id keeps its 20 device digits behind the new date; any other demo form gets fresh
  // random ones on each call.
  const std::string next = isIsolated(id) ? dailyStoreId(now) + id.substr(kDailyIdLength) : newTrialStoreId(now);
  if (next == id) return session;
  // The copy goes through JSON so that the other fields toJson writes are carried over unchanged.
  auto json = session.toJson();
  json["storeId"] = next;
  json["storeName"] = kStoreName;
  return StoreSession::fromJson(json);
}

DateTime DemoShop::nextMidnight(const DateTime& instant) {
  const CivilDate today = shopDateOf(instant);
  // Adding one to a day number rolls over months and years: 31 December leads to 1 January.
  return shopDayStartUtc(civilFromDays(daysFromCivil(today.year, today.month, today.day) + 1));
}

std::vector<ShopStaff> DemoShop::staffRoster(const std::string& pinHash, const std::optional<std::string>& scope) {
  struct Seat {
    StaffRole role;
    const char* label;
  };
  static constexpr Seat kSeats[] = {
      {StaffRole::owner, "เจ้าของร้าน"},
      {StaffRole::admin, "ผู้จัดการ"},
      {StaffRole::cashier, "แคชเชียร์"},
  };
  std::vector<ShopStaff> roster;
  for (const auto& seat : kSeats) {
    ShopStaff staff;
    staff.id = std::string("st_demo_") + toName(seat.role);
    staff.storeId = scope.value_or(std::string(kShopCode));
    staff.name = std::string(seat.label) + "เดโม่";
    staff.role = seat.role;
    staff.pinHash = pinHash;
    // The size is read before the push, so the codes run "1", "2", "3" in seat order.
    staff.code = std::to_string(roster.size() + 1);
    staff.active = true;
    staff.createdAt = DateTime::utc(2026, 1, 1);
    roster.push_back(std::move(staff));
  }
  return roster;
}

void DemoShop::requireCloudFeature(std::string_view id) {
  refuseDemo(id, "โหมดเดโม่เก็บข้อมูลในเครื่อง ฟังก์ชันแชร์ข้อมูลข้ามเครื่องใช้ได้ในร้านจริง");
}

void DemoShop::requireExternalConnection(std::string_view id) {
  refuseDemo(id, "ร้านเดโม่ทดลองขายและดูรายงานได้ แต่ไม่เชื่อมบริการภายนอก ไม่รับเงินจริง และไม่ส่งข้อมูลให้ผู้อื่น");
}

void DemoShop::requireMutableAccount(std::string_view id) {
  refuseDemo(
      id, "ร้านเดโม่ใช้รหัส " + buildSettings().demoOwnerPin + " คงที่ ไม่รองรับการเชื่อม Google / Apple การเปลี่ยนรหัสผ่าน หรือ 2FA");
}

}  // namespace tamberlo
