#include "app/route_pages.hpp"

#include <map>

#include "app/placeholder_page.hpp"
#include "core/router/workspace_page_names.hpp"
#include "ui/frames/super_admin_moved_page.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo {
namespace {

// Titles of the workspace screens; those without one show their name.
const std::map<std::string, QString>& workspaceTitles() {
  static const std::map<std::string, QString> titles{
      {"AdminPage", "จัดการร้าน"},
      {"AccountingSharePage", "แชร์ข้อมูลภาษีให้บัญชี"},
      {"AdminCouponReportPage", "รายงานคูปอง"},
      {"AdminExpensesPage", "บันทึกค่าใช้จ่าย"},
      {"AdminExpiryReportPage", "สินค้าใกล้หมดอายุ"},
      {"AdminMembersPage", "สมาชิก · แต้ม · เงินเซนต์"},
      {"AdminOrdersPage", "ออเดอร์ออนไลน์"},
      {"AdminPackStockPage", "ผูกสต็อก ลัง · แพ็ค · กล่อง"},
      {"AdminPriceTagsPage", "ทำป้ายราคา"},
      {"AdminProductsPage", "สินค้าและสต็อก"},
      {"AdminPurchaseTaxPage", "ภาษีซื้อ"},
      {"AdminSalesDashboardPage", "รายงานการขาย"},
      {"AdminSalesOverviewPage", "รายงานยอดขาย"},
      {"AdminSalesProfitPage", "สรุปยอดขาย · ต้นทุน · กำไร"},
      {"AdminSalesTaxReportPage", "สรุปรายงานภาษีขาย"},
      {"AdminServiceContactsPage", "สมุดผู้ติดต่อบริการ"},
      {"AdminShopServicesReportPage", "รายงานบริการหน้าร้าน"},
      {"AdminStaffPage", "พนักงานร้าน"},
      {"AdminStockCountPage", "นับสต็อก"},
      {"AdminStockWithdrawPage", "เบิกสินค้าใช้ในร้าน"},
      {"AdminSunkCostPage", "สินค้าขายไม่ออก"},
      {"AdminTaxBuyersPage", "ผู้ขอใบกำกับภาษี"},
      {"OnlineOrderSettingsPage", "ตั้งค่าออเดอร์ออนไลน์"},
      {"PriceCheckSetupPage", "QR เช็กราคาสินค้า"},
      {"PromotionsPage", "โปรโมชั่น"},
      {"SalesAdjustmentSummaryPage", "สรุปยกเลิกสินค้า / ใบลดหนี้"},
      {"SalesHistoryPage", "ประวัติการขาย"},
      {"SettingsCouponPage", "คูปองท้ายสลิป"},
      {"SettingsCouriersPage", "พนักงานส่ง"},
      {"SettingsLocationPage", "ตำแหน่งร้านและค่าส่ง"},
      {"SettingsPaymentsPage", "ช่องทางชำระเงิน"},
      {"SettingsPointsPage", "ตั้งค่าแต้ม"},
      {"SettingsPriceTagFormPage", "กำหนดแบบฟอร์มป้ายราคา"},
      {"SettingsServiceFeesPage", "ค่าบริการ"},
      {"SettingsShopPage", "ข้อมูลร้าน"},
      {"SettingsSoundPage", "ตั้งค่าเสียง"},
      {"SystemSupportPage", "แจ้งปัญหาการใช้งาน"},
  };
  return titles;
}

QWidget* placeholder(const QString& title, const QString& screen, const RoutePageContext& context) {
  return new PlaceholderPage(title, screen, nullptr, context.back);
}

// The screen a name builds, with the arguments it is built with.
QString workspaceScreen(const std::string& name, const RouteMatch& state) {
  if (name == "sticker-printer") return "SettingsPrintersPage(stickerOnly: true)";
  if (name == "SettingsPrintersPage") return "SettingsPrintersPage(stickerOnly: false)";
  if (name == "AdminShopReportPage") {
    return qs("AdminShopReportPage(" + shopReportKindForPath(state.param("kind")) + ")");
  }
  return qs(name);
}

QWidget* entryPage(const ResolvedLocation& resolved, const QVariant& extra, const RoutePageContext& context) {
  const RouteMatch& match = *resolved.match;
  const Location& location = resolved.location;
  switch (match.page) {
    case RoutePage::login:
      if (context.authPages.login) return context.authPages.login(context.go, context.push);
      return placeholder("เข้าสู่ระบบ", "LoginPage", context);
    case RoutePage::boot:
      if (context.authPages.boot) return context.authPages.boot(context.go, context.push);
      return placeholder("กำลังเตรียมร้าน", "BootLoadingPage", context);
    case RoutePage::registerShop: {
      const QString email = extra.typeId() == QMetaType::QVariantMap ? extra.toMap().value("email").toString() : "";
      if (context.authPages.registerShop) return context.authPages.registerShop(context.go, context.push, email);
      return placeholder("ลงทะเบียนร้าน",
                         QString("RegisterShopPage(email: %1, ref: %2)").arg(email, qs(location.queryValue("ref"))),
                         context);
    }
    case RoutePage::superAdminMoved:
      return new SuperAdminMovedPage(context.urlLauncher, context.go);
    case RoutePage::customerDisplay:
      if (context.customerDisplayPage) return context.customerDisplayPage();
      return placeholder("จอลูกค้า", "CustomerDisplayPage", context);
    case RoutePage::accountingShareViewer:
      if (context.accountingShareViewerPage) {
        const std::string token = match.param("token");
        return context.accountingShareViewerPage(token.empty() ? std::nullopt : std::optional(token));
      }
      return placeholder("ข้อมูลภาษีสำหรับสำนักงานบัญชี", qs("AccountingShareViewerPage(token: " + match.param("token") + ")"),
                         context);
    case RoutePage::memberJoin:
      if (context.memberJoinPage) {
        const auto shop = location.query.find("shop");
        return context.memberJoinPage(match.param("storeId"),
                                      shop == location.query.end() ? std::nullopt : std::optional(shop->second));
      }
      return placeholder(
          "สมัครสมาชิก",
          qs("MemberJoinPage(storeId: " + match.param("storeId") + ", shop: " + location.queryValue("shop") + ")"),
          context);
    case RoutePage::priceCheck:
      if (context.priceCheckPage) {
        return context.priceCheckPage({.storeId = match.param("storeId"),
                                       .token = location.queryValue("key"),
                                       .shortCode = match.param("shortCode"),
                                       .publicStoreId = match.param("storePhone")});
      }
      return placeholder(
          "เช็กราคา",
          qs("PriceCheckPage(storeId: " + match.param("storeId") + ", token: " + location.queryValue("key") +
             ", shortCode: " + match.param("shortCode") + ", publicStoreId: " + match.param("storePhone") + ")"),
          context);
    case RoutePage::workspace:
      break;
  }
  return nullptr;
}

// The old tax settings link shows the shop profile page itself.
const std::string& pageShownFor(const std::string& name) {
  static const std::string shopPage = "SettingsShopPage";
  return name == "SettingsTaxPage" ? shopPage : name;
}

// The real page of a workspace name, or null while it has none.
QWidget* builtWorkspacePage(const std::string& name, const RouteMatch& state, const RoutePageContext& context) {
  auto builder = context.workspacePages.find(pageShownFor(name));
  return builder == context.workspacePages.end() ? nullptr : builder->second(state, context.go);
}

}  // namespace

QWidget* workspacePage(const std::string& name, const RouteMatch& state, QWidget* detail, std::function<void()> leave) {
  requireWorkspacePageName(name);
  const auto& titles = workspaceTitles();
  const auto title = titles.find(name);
  return new PlaceholderPage(title == titles.end() ? qs(name) : title->second, workspaceScreen(name, state), detail,
                             std::move(leave));
}

QWidget* routePage(const ResolvedLocation& resolved, const QVariant& extra, const RoutePageContext& context) {
  if (!resolved.match) {
    return placeholder("ไม่พบหน้านี้", qs("ไม่มีหน้าสำหรับ " + resolved.location.path), context);
  }
  const RouteMatch& match = *resolved.match;
  if (match.page != RoutePage::workspace) return entryPage(resolved, extra, context);
  if (!match.inAdminShell && match.workspaceName == "TillPage" && context.tillPage) {
    return context.tillPage(context.go, [push = context.push](const std::string& location) { push(location, {}); });
  }
  if (!match.inAdminShell) {
    if (QWidget* built = builtWorkspacePage(match.workspaceName, match, context)) return built;
    return workspacePage(match.workspaceName, match, nullptr, context.back);
  }
  // The hub stands alone on "/admin" and "/admin/settings".
  QWidget* detail = nullptr;
  if (!match.workspaceName.empty()) {
    detail = builtWorkspacePage(match.workspaceName, match, context);
    if (!detail) detail = workspacePage(match.workspaceName, match);
  }
  if (context.adminHub) return context.adminHub(detail, resolved.location.path);
  return workspacePage("AdminPage", match, detail, context.back);
}

}  // namespace tamberlo
