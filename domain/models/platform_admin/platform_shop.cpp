/*
 * Converts directory shops to and from JSON and builds the two entries of the default directory.
 * Reading takes the clock because an undated record is stamped with the present time, and build
 * settings fill in a missing pinHint. The default entries draw on the same clock and settings.
 */
#include "domain/models/platform_admin/platform_shop.hpp"

#include "domain/models/common/build_settings.hpp"
#include "domain/models/common/json_read.hpp"
#include "domain/models/common/record_json.hpp"

namespace tamberlo {

using json::Json;

PlatformShop PlatformShop::fromJson(const Json& json, const Clock& clock) {
  PlatformShop s;
  // id goes through requireString, unlike the other texts, since equality and hash rest on it
  // together with name.
  s.id = json::requireString(json, "id");
  s.name = json::readString(json, "name");
  s.ownerName = json::readString(json, "ownerName");
  s.phone = json::readString(json, "phone");
  s.email = json::readString(json, "email");
  // An undated record gets a new time at each read until toJson has written one back.
  s.createdAt = json::optDateTextTolerant(json, "createdAt").value_or(clock.now());
  s.note = json::readString(json, "note");
  s.pinHint = json::readString(json, "pinHint", buildSettings().demoOwnerPin);
  return s;
}

Json PlatformShop::toJson() const {
  Json out;
  out["id"] = id;
  out["name"] = name;
  out["ownerName"] = ownerName;
  out["phone"] = phone;
  out["email"] = email;
  out["createdAt"] = json::dateText(createdAt);
  out["note"] = note;
  out["pinHint"] = pinHint;
  return out;
}

std::vector<PlatformShop> defaultPlatformShops(const Clock& clock) {
  using std::chrono::hours;
  // One reading of the clock dates both shops, so their ages of 240 and 960 hours differ by
  // exactly 30 days.
  const DateTime now = clock.now();
  const std::string& partner = buildSettings().partnerShopCode;
  const std::string& pin = buildSettings().demoOwnerPin;
  return {
      {.id = partner,
       .name = "Kelmo",
       .ownerName = "เจ้าของร้านKelmo",
       .phone = partner,
       .email = "",
       .createdAt = now.subtract(hours(24 * 10)),
       .note = "ร้านนำเข้าสินค้า/สมาชิกจากไฟล์ Excel",
       .pinHint = pin},
      {.id = "store_demo",
       .name = "TAMBERLO",
       .ownerName = "ผู้ดูแลระบบ",
       .phone = "0810000000",
       .email = "",
       .createdAt = now.subtract(hours(24 * 40)),
       .note = "ร้านเดโม่ในเครื่อง",
       .pinHint = pin},
  };
}

}  // namespace tamberlo
