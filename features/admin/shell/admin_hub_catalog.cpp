/*
 * Builds the back-office hub's entries from fixed tables, a set of permissions and the unread
 * count, then lets callers filter them or split them into groups. adminHubEntries() makes one flat
 * list, and adminHubGroupEntries() picks a group's share of it by title. Titles are therefore keys
 * as well as display text: an entry whose title differs by a single character from the one in the
 * group table drops out of its group. Layout switches and the test for the selected route stand
 * apart from that flow.
 */
#include "features/admin/shell/admin_hub_catalog.hpp"

#include <map>

#include "domain/models/staff/staff_path_permission.hpp"

namespace tamberlo {
namespace {

// These names are also lookup keys: adminHubGroup() compares them with the title it is given.
const QString kTillGroup = "เมนูหน้าขาย";
const QString kSalesGroup = "สินค้าและการขาย";
const QString kCustomersGroup = "ลูกค้าและจัดส่ง";
const QString kReportsGroup = "รายงานและการเงิน";
const QString kSettingsGroup = "ตั้งค่าร้านและอุปกรณ์";

// The order here is the order at the front of the flat list. No permission is checked for these
// entries in this code.
constexpr TillMenu kHubTillFunctions[] = {TillMenu::services,  TillMenu::calculator, TillMenu::shift,
                                          TillMenu::cashMoves, TillMenu::drawer,     TillMenu::shortcuts,
                                          TillMenu::thaiHelp};

// A back-office tile of the table; `ownerOnly` adds the owner condition.
struct HubRow {
  const char* icon;
  const char* title;
  const char* subtitle;
  const char* route;
  // Rows that leave out the last two fields are open to non-owners and use a plain push. The
  // reports row must write false here to reach the tap field, as the values are given by position.
  bool ownerOnly = false;
  AdminHubTap tap = AdminHubTap::push;
};

// Built once, at the first call. Row order decides the flat list; inside a group the order comes
// from the group's titles instead.
const std::vector<HubRow>& hubRows() {
  static const std::vector<HubRow> rows{
      {"receipt_long", "ประวัติการขาย", "บิลขาย · ยกเลิกบิล / รายสินค้า · พิมพ์สลิป / A4", "/till/history"},
      {"category", "สินค้าและสต็อก", "รายการสินค้า · นับสต็อก · ใกล้หมดอายุ · ผูกลัง/แพ็ค · เบิกใช้", "/admin/products"},
      {"label", "ทำป้ายราคา", "เลือกสินค้า · พิมพ์สติกเกอร์ · กำหนดแบบฟอร์มป้ายราคา", "/admin/price-tags"},
      {"miscellaneous_services", "ค่าบริการ", "โอนเงิน · เติมเงิน · ชำระบิล (เรทป้ายร้าน)", "/admin/settings/service-fees"},
      {"group", "สมาชิก · แต้ม · เงินเซนต์", "พิมพ์บัตร · QR สมัครเอง · แต้ม · เงินเซนต์", "/admin/members"},
      {"delivery_dining", "ออเดอร์ออนไลน์", "Inbox · คำสั่งซื้อจาก LINE", "/admin/orders"},
      {"delivery_dining", "พนักงานส่ง", "รายชื่อคนส่ง · ค่าคอมมิชชั่น % หรือบาท/เที่ยว", "/admin/settings/couriers"},
      {"bar_chart", "รายงาน", "ยอดขาย · ต้นทุน · กำไร · ภาษี", "/admin/reports", false, AdminHubTap::pushUnlessOnReports},
      {"account_balance_wallet", "บันทึกค่าใช้จ่าย", "ค่าเช่า · ค่าไฟ · ค่าแรง · ของใช้ในร้าน", "/admin/expenses"},
      {"payments", "ช่องทางชำระเงิน", "เงินสด · โอน · จัดเรียงช่องทาง", "/admin/settings/payments"},
      {"storefront", "ข้อมูลร้าน", "ชื่อ · ที่อยู่ · เบอร์ · ภาษี/VAT · โลโก้ · ท้ายใบเสร็จ", "/admin/settings/shop", true},
      {"badge", "พนักงานร้าน", "เพิ่มพนักงาน · PIN · เลือกสิทธิ์รายพนักงาน", "/admin/staff"},
      {"my_location", "ตำแหน่งร้าน", "บันทึก GPS · กำหนดค่าส่งกม.ละกี่บาท", "/admin/settings/location", true},
      {"delivery_dining", "ตั้งค่าออนไลน์ / LINE", "LINE ID · LIFF · Channel Token · เปิดรับออเดอร์",
       "/admin/settings/online-orders"},
      {"devices_other", "อุปกรณ์เชื่อมต่อ", "พิมพ์สลิป · สติ๊กเกอร์ · อ่านบัตรประชาชน", "/admin/settings/printers"},
      {"tv", "จอลูกค้า (จอ 2)", "รูปโฆษณาตอนรอซื้อ · แสดงแทนโลโก้บนจอด้านลูกค้า", "/admin/settings/customer-display"},
      {"volume_up", "เสียง", "เอฟเฟกต์ตะกร้า · พูดยอดชำระ · พูดขอบคุณ", "/admin/settings/sound"},
      {"support_agent", "แจ้งปัญหาการใช้งานระบบ POS", "แจ้งปัญหา TAMBERLO · ติดตามการแก้ไข", "/admin/after-sales"},
  };
  return rows;
}

// A route outside "/admin/" is open to everyone the hub is open to.
bool routeAllowed(const std::string& route, const StaffPermissionSet& permissions) {
  const auto needed = permissionForStaffPath(route);
  // No needed permission means the route is open; otherwise the set must contain that one
  // permission.
  return !needed || permissions.contains(*needed);
}

// One tile stands for two permissions. With coupons alone it opens "/admin/settings/coupons" and
// its subtitle speaks of coupons only; with promotions it opens "/admin/promotions", and the
// subtitle mentions coupons only if that permission is held too.
std::optional<AdminHubEntry> promotionsEntry(const StaffPermissionSet& permissions) {
  const bool promotions = permissions.contains(StaffPermission::promotions);
  const bool coupons = permissions.contains(StaffPermission::receiptCoupons);
  const std::string route = promotions ? "/admin/promotions" : "/admin/settings/coupons";
  // With neither permission the route above is still set to the coupons page, so this test has to
  // come before the entry is made. The chosen route must also pass the general path check.
  if (!(promotions || coupons) || !routeAllowed(route, permissions)) return std::nullopt;
  QString subtitle = "คูปองท้ายสลิป · เงื่อนไขส่วนลดครั้งหน้า";
  if (promotions)
    subtitle = coupons ? "ลด % / บาท / ของแถม / ชุด / ขั้นบันได · คูปองท้ายสลิป" : "ลด % / บาท / ของแถม / ชุด / ขั้นบันได";
  return AdminHubEntry{.icon = "local_offer", .title = "โปรโมชั่น", .subtitle = subtitle, .route = route};
}

AdminHubEntry notificationsEntry(int unreadCount) {
  // Zero and negative counts get the general subtitle; a count of 3 puts the number 3 into the
  // other one.
  const QString subtitle = unreadCount <= 0 ? QString("สต็อกใกล้หมด · ใกล้หมดอายุ · เพิ่มสินค้าใหม่ · กะ · ใบเสร็จ")
                                            : QString("ยังไม่อ่าน %1 รายการ · สต็อก · หมดอายุ · เพิ่มสินค้า").arg(unreadCount);
  return {.icon = "notifications_active", .title = "การแจ้งเตือน", .subtitle = subtitle, .route = "/admin/notifications"};
}

}  // namespace

// The titles must match those in hubRows(), promotionsEntry(), notificationsEntry() and the till
// labels exactly. A new tile needs its title here as well, or it appears in the flat list but in
// no group.
const std::vector<AdminHubGroup>& adminHubMenuGroups() {
  static const std::vector<AdminHubGroup> groups{
      {kTillGroup, "point_of_sale", {"บริการ", "คิดเลข", "เปิด–ปิดกะ", "เงินเข้าออก", "ลิ้นชัก", "คีย์ลัด", "ไทยช่วยไทย"}},
      {kSalesGroup, "inventory_2", {"ประวัติการขาย", "สินค้าและสต็อก", "โปรโมชั่น", "ทำป้ายราคา", "ค่าบริการ"}},
      {kCustomersGroup, "groups", {"สมาชิก · แต้ม · เงินเซนต์", "ออเดอร์ออนไลน์", "พนักงานส่ง"}},
      {kReportsGroup, "bar_chart", {"รายงาน", "บันทึกค่าใช้จ่าย", "ช่องทางชำระเงิน"}},
      {kSettingsGroup,
       "settings",
       {"ข้อมูลร้าน", "พนักงานร้าน", "ตำแหน่งร้าน", "ตั้งค่าออนไลน์ / LINE", "อุปกรณ์เชื่อมต่อ", "จอลูกค้า (จอ 2)", "เสียง", "การแจ้งเตือน",
        "แจ้งปัญหาการใช้งานระบบ POS"}},
  };
  return groups;
}

// Differs from the order of adminHubMenuGroups(): the till group is first there and last here.
const std::vector<QString>& adminHubHomeGroupOrder() {
  static const std::vector<QString> order{kSalesGroup, kCustomersGroup, kReportsGroup, kSettingsGroup, kTillGroup};
  return order;
}

const AdminHubGroup& adminHubGroup(const QString& title) {
  for (const AdminHubGroup& group : adminHubMenuGroups()) {
    if (group.title == title) return group;
  }
  // An unknown title yields the first group, the till menu, so the returned reference is valid for
  // any input.
  return adminHubMenuGroups().front();
}

std::vector<AdminHubEntry> adminHubEntries(const StaffPermissionSet& permissions, bool isOwner, int unreadCount) {
  std::vector<AdminHubEntry> entries;
  for (TillMenu entry : kHubTillFunctions) {
    entries.push_back(
        {.icon = tillMenuIcon(entry), .title = QString::fromStdString(tillMenuLabel(entry)), .tillFunction = entry});
  }
  for (const HubRow& row : hubRows()) {
    // The owner condition comes on top of the route's permission: an owner whose set lacks that
    // permission still doesn't get the tile.
    if (row.ownerOnly && !isOwner) continue;
    if (!routeAllowed(row.route, permissions)) continue;
    entries.push_back(
        {.icon = row.icon, .title = row.title, .subtitle = row.subtitle, .route = row.route, .tap = row.tap});
  }
  // Promotions and notifications go last because their text depends on the arguments and can't sit
  // in the fixed table.
  if (auto promotions = promotionsEntry(permissions)) entries.push_back(*promotions);
  if (routeAllowed("/admin/notifications", permissions)) entries.push_back(notificationsEntry(unreadCount));
  return entries;
}

std::vector<AdminHubEntry> filterAdminHubEntries(const std::vector<AdminHubEntry>& entries, const QString& search) {
  const QString query = search.trimmed().toLower();
  // Blank input, spaces included, means no filter.
  if (query.isEmpty()) return entries;
  std::vector<AdminHubEntry> kept;
  for (const AdminHubEntry& entry : entries) {
    // Title and subtitle are searched as one lowercase text, so "line" finds a tile that has LINE
    // only in its subtitle. Routes and group names are not searched.
    if ((entry.title + " " + entry.subtitle).toLower().contains(query)) kept.push_back(entry);
  }
  return kept;
}

bool adminHubRouteSelected(const std::optional<std::string>& route, const std::string& path) {
  if (!route) return false;
  // The added slash limits the match to whole path parts: "/admin/products" is selected for
  // "/admin/products/5" but not for "/admin/products-old". Entries without a route, such as the
  // till functions, are never selected.
  return path == *route || path.starts_with(*route + "/");
}

std::vector<AdminHubEntry> adminHubGroupEntries(const AdminHubGroup& group, const std::vector<AdminHubEntry>& entries) {
  std::map<QString, const AdminHubEntry*> byTitle;
  // The map points into entries, which stays unchanged during the call; the result holds copies.
  // If two entries share a title, the later one wins.
  for (const AdminHubEntry& entry : entries) byTitle[entry.title] = &entry;
  std::vector<AdminHubEntry> present;
  for (const QString& title : group.titles) {
    // A title without an entry, for instance one held back by permissions, is skipped, so a group
    // can come out shorter or empty.
    if (auto found = byTitle.find(title); found != byTitle.end()) present.push_back(*found->second);
  }
  return present;
}

AdminHubLayout adminHubLayout(double width, double height, double textScale) {
  // The side menu needs height as well: 1024 by 480 is wide but has no side menu. Larger text uses
  // up header room: at a scale of 1.5, 14 * 1.5 is 21, so the header isn't roomy at any width.
  // Below a width of 360 the logo stays at a scale of 1.2 (18) and goes at 1.3 (19.5).
  return {.wide = width >= 720,
          .sideMenu = width >= 1024 && height >= 500,
          .roomyHeader = width >= 1120 && 14 * textScale < 21,
          .logoShown = width >= 360 || 15 * textScale <= 19};
}

}  // namespace tamberlo
