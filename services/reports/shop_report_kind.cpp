/*
 * Maps report kinds to their names and Thai titles and back from a name, using the enum value as
 * the index into parallel arrays.
 */
#include "services/reports/shop_report_kind.hpp"

#include <algorithm>

#include "core/router/workspace_page_names.hpp"

namespace tamberlo {
namespace {

static_assert(kShopReportKindNames.size() == kShopReportKindCount);
// afterSales has the value 19, and 19 + 1 gives 20; a kind inserted before it stops the build
// until the count is raised.
static_assert(static_cast<size_t>(ShopReportKind::afterSales) + 1 == kShopReportKindCount);

// Must keep the enum's order. A missing title would not fail the build but leave the last entry
// empty.
constexpr std::array<std::string_view, kShopReportKindCount> kShopReportTitles{
    "ยอดขายรายวัน",
    "ใบเสร็จและรายการขาย",
    "สินค้าขายดี",
    "ยอดขายตามหมวดหมู่",
    "ช่องทางชำระเงิน",
    "ยอดขายตามพนักงาน",
    "การซื้อของสมาชิก",
    "ยอดคงเหลือสมาชิกปัจจุบัน",
    "สินค้าหมดอายุตามวันที่",
    "ประวัติแต้มสมาชิก",
    "ประวัติเงินเซนต์",
    "ค่าใช้จ่าย",
    "ภาษีซื้อ",
    "เปิดและปิดกะ",
    "เงินเข้าและเบิกออกจากลิ้นชัก",
    "เบิกสินค้าและของเสีย",
    "บิลยกเลิก",
    "การจัดส่งและค่าคอมมิชชั่น",
    "สต็อกคงเหลือปัจจุบัน",
    "บริการหลังการขาย",
};

// Relies on the enum values running from 0 without gaps.
constexpr std::array<ShopReportKind, kShopReportKindCount> makeShopReportKinds() {
  std::array<ShopReportKind, kShopReportKindCount> kinds{};
  for (size_t i = 0; i < kinds.size(); ++i) kinds[i] = static_cast<ShopReportKind>(i);
  return kinds;
}

constexpr std::array<ShopReportKind, kShopReportKindCount> kAllShopReportKinds = makeShopReportKinds();

}  // namespace

std::string_view toName(ShopReportKind kind) { return kShopReportKindNames[static_cast<size_t>(kind)]; }

ShopReportKind shopReportKindFromName(std::string_view name) {
  const auto it = std::find(kShopReportKindNames.begin(), kShopReportKindNames.end(), name);
  if (it == kShopReportKindNames.end()) return ShopReportKind::daily;
  // The position found is the enum value: the third name, at position 2, gives products.
  return static_cast<ShopReportKind>(it - kShopReportKindNames.begin());
}

std::string_view thaiTitle(ShopReportKind kind) { return kShopReportTitles[static_cast<size_t>(kind)]; }

const std::array<ShopReportKind, kShopReportKindCount>& allShopReportKinds() { return kAllShopReportKinds; }

}  // namespace tamberlo
