/*
 * Builds the reports hub from one ordered list of tile entries and sends each tap through the
 * callbacks in the page's services. reportHubTiles() makes plain data only: two fixed entries,
 * then entries derived from the report kinds, then the remaining fixed ones. The constructor turns
 * each entry into a tile that pushes the entry's route. The two button makers return unconnected
 * buttons, so a page that uses one has to find it by its object name and connect it. refresh()
 * works on the report data holders and changes no widget here.
 */
#include "features/admin/reports/admin_reports_page.hpp"

#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "features/admin/parts/admin_hub_tile.hpp"
#include "features/admin/reports/parts/report_intro.hpp"
#include "features/admin/reports/parts/report_scroll_column.hpp"
#include "features/admin/reports/report_data_holders.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// Icons are picked by group: goods, people, time and money each share one name. A kind without a
// case of its own falls to the default, so a newly added kind still gets an icon, but nothing here
// points out that it was not placed in a group.
const char* reportKindIcon(ShopReportKind kind) {
  switch (kind) {
    case ShopReportKind::products:
    case ShopReportKind::categories:
    case ShopReportKind::stock:
    case ShopReportKind::withdrawals:
      return "inventory_2";
    case ShopReportKind::members:
    case ShopReportKind::points:
    case ShopReportKind::credit:
    case ShopReportKind::staff:
      return "groups";
    case ShopReportKind::shifts:
    case ShopReportKind::cashMoves:
      return "schedule";
    case ShopReportKind::expenses:
    case ShopReportKind::purchaseTax:
    case ShopReportKind::payments:
      return "payments";
    default:
      return "assessment";
  }
}

// The key becomes the object name, which is how a page finds the button again once it sits in the
// app bar.
QToolButton* reportBarButton(const char* key, MaterialIcon icon, const QString& tooltip) {
  auto* button = new QToolButton;
  button->setObjectName(key);
  button->setToolTip(tooltip);
  button->setIcon(materialIcon(icon, pos_colors::color(pos_colors::kInk), 22));
  button->setAutoRaise(true);
  return button;
}

}  // namespace

QToolButton* makeReportRefreshButton(const char* key) { return reportBarButton(key, "sync_alt", "รีเฟรชประวัติขาย"); }

QToolButton* makeReportExportButton(const char* key, const QString& tooltip) {
  QToolButton* button = reportBarButton(key, "download", tooltip);
  button->setIcon(materialIcon("download", pos_colors::color(pos_colors::kInk), 22));
  return button;
}

std::vector<ReportHubEntry> reportHubTiles() {
  std::vector<ReportHubEntry> tiles{
      {"dashboard", "แดชบอร์ดการขาย", "ยอดขาย · กำไร · สินค้าขายดี · ช่องทางชำระเงิน", "/admin/reports/dashboard"},
      {"assignment_return", "สรุปยกเลิกสินค้า / ใบลดหนี้", "ยกเลิกทั้งบิล · คืนรายสินค้า · ยอดลดหนี้ · VAT ที่ลด",
       "/admin/reports/adjustment-summary"},
  };
  // Each route ends in toName(kind), so changing a kind's name also changes the route its tile
  // pushes. Stock has a subtitle of its own about what is on hand now; the other kinds share the
  // one about picking dates.
  for (ShopReportKind kind : allShopReportKinds()) {
    if (kind == ShopReportKind::afterSales) continue;
    tiles.push_back(
        {reportKindIcon(kind), qs(std::string(thaiTitle(kind))),
         kind == ShopReportKind::stock ? "คงเหลือปัจจุบัน · จำนวนขายตามวันที่" : "เลือกวัน/ช่วงวันที่ · ค้นหา · Export CSV",
         "/admin/reports/detail/" + std::string(toName(kind))});
  }
  const std::vector<ReportHubEntry> rest{
      {"bar_chart", "รายงานยอดขาย", "ยอดขายสินค้า · ไม่รวมบริการหน้าร้าน", "/admin/reports/sales"},
      {"insights", "สรุปยอดขาย · ต้นทุน · กำไร", "สินค้าเท่านั้น · ไม่รวมเติมเงิน/โอน/ชำระบิล", "/admin/reports/profit"},
      {"phone_android", "รายงานบริการหน้าร้าน", "เติมเงิน · โอนเงิน · ชำระบิล · ค่าบริการ · Export CSV",
       "/admin/reports/shop-services"},
      {"confirmation_number", "รายงานคูปอง", "ทั้งหมด · ใช้ได้ · ใช้แล้ว · หมดอายุ · Export CSV", "/admin/reports/coupons"},
      {"contacts", "สมุดผู้ติดต่อบริการ", "ลูกค้าโอนเงิน · เติมเงิน · ชำระบิล", "/admin/service-contacts"},
      {"account_balance", "สรุปรายงานภาษีขาย", "สำหรับยื่นภาษี · ไม่รวมบริการหน้าร้าน", "/admin/reports/sales-tax"},
      {"receipt_long", "บันทึกภาษีซื้อ", "ใบกำกับภาษีซื้อ / Export CSV", "/admin/purchase-tax"},
      {"link", "แชร์ข้อมูลภาษีให้บัญชี", "ลิงก์ + รหัสผ่าน · กำหนดวันส่ง/หมดอายุ · ลบลิงก์ได้", "/admin/reports/share-tax"},
      {"badge", "ผู้ขอใบกำกับภาษี", "สมุดรายชื่อ · พิมพ์เลขผู้เสียภาษีแล้วดึงข้อมูลอัตโนมัติ", "/admin/tax-buyers"},
  };
  // Appended last, so these tiles stay below the kinds however many of those there are.
  tiles.insert(tiles.end(), rest.begin(), rest.end());
  return tiles;
}

// The base class is built before s_, so the back action copies go while services is still whole.
// Inside the constructor's body services has been moved from, and only s_ may be read.
AdminReportsPage::AdminReportsPage(ReportPageServices services, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("รายงาน", {.onBack = [go = services.go] { go("/admin"); },
                                                  .actions = {makeReportRefreshButton("reports_refresh")}}),
                   new QWidget, parent),
      s_(std::move(services)) {
  setObjectName("AdminReportsPage");
  // The name must match the key given to the button above; with any other name findChild returns
  // null and the tap reaches nothing.
  connect(findChild<QToolButton*>("reports_refresh"), &QToolButton::clicked, this, [this] { refresh(); });
  auto [scroll, column] = makeReportScrollColumn(QMargins(16, 16, 16, 24), 14, true);
  scroll->setObjectName("reports_hub_scroll");
  column->addWidget(new ReportIntro("รายงานของร้าน", "ติดตามยอดขาย สินค้า สมาชิก และภาษีในที่เดียว"));
  auto* heading = new QLabel("เลือกประเภทรายงาน");
  PosTheme::thai(pos_colors::color(pos_colors::kInk), 17, 700).applyTo(heading);
  column->addWidget(heading);
  std::vector<QWidget*> tiles;
  for (const ReportHubEntry& entry : reportHubTiles()) {
    // push and route are copied into the callback because entry belongs to a temporary list that
    // is gone after the loop.
    auto* tile = new AdminHubTile(entry.icon, entry.title, entry.subtitle,
                                  [push = s_.push, route = entry.route] { push(route); });
    if (entry.route == "/admin/reports/dashboard") tile->setObjectName("reports_sales_dashboard");
    tiles.push_back(tile);
  }
  column->addWidget(new AdminHubTileGrid(std::move(tiles), 3));
  // Takes up the spare height, so the tiles stay at the top when the window is taller than they
  // are.
  column->addStretch(1);
  auto* bodyColumn = new QVBoxLayout(body());
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  bodyColumn->addWidget(scroll);
}

// The supplement is discarded first, and only then is the sales source told to load again.
void AdminReportsPage::refresh() {
  s_.reports.discardReportSupplement();
  // Not awaited: the report pages' status lines show the load; a second tap
  // while it runs does nothing.
  s_.reports.periodReportSalesSource().refresh();
}

}  // namespace tamberlo
