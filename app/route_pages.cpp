#include "app/route_pages.hpp"

#include <map>

#include "app/placeholder_page.hpp"
#include "core/router/workspace_page_names.hpp"
#include "ui/frames/pos_workspace.hpp"
#include "ui/frames/super_admin_moved_page.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo {
namespace {

// Titles of the workspace screens; those without one show their name.
const std::map<WorkspacePage, QString>& workspaceTitles() {
  // Built once, on the first call, and shared by later ones. A page missing here is not an error,
  // since the lookup falls back to its name.
  static const std::map<WorkspacePage, QString> titles{
      {WorkspacePage::adminPage, "จัดการร้าน"},
      {WorkspacePage::accountingSharePage, "แชร์ข้อมูลภาษีให้บัญชี"},
      {WorkspacePage::adminCouponReportPage, "รายงานคูปอง"},
      {WorkspacePage::adminExpensesPage, "บันทึกค่าใช้จ่าย"},
      {WorkspacePage::adminExpiryReportPage, "สินค้าใกล้หมดอายุ"},
      {WorkspacePage::adminMembersPage, "สมาชิก · แต้ม · เงินเซนต์"},
      {WorkspacePage::adminOrdersPage, "ออเดอร์ออนไลน์"},
      {WorkspacePage::adminPackStockPage, "ผูกสต็อก ลัง · แพ็ค · กล่อง"},
      {WorkspacePage::adminPriceTagsPage, "ทำป้ายราคา"},
      {WorkspacePage::adminProductsPage, "สินค้าและสต็อก"},
      {WorkspacePage::adminPurchaseTaxPage, "ภาษีซื้อ"},
      {WorkspacePage::adminSalesDashboardPage, "รายงานการขาย"},
      {WorkspacePage::adminSalesOverviewPage, "รายงานยอดขาย"},
      {WorkspacePage::adminSalesProfitPage, "สรุปยอดขาย · ต้นทุน · กำไร"},
      {WorkspacePage::adminSalesTaxReportPage, "สรุปรายงานภาษีขาย"},
      {WorkspacePage::adminServiceContactsPage, "สมุดผู้ติดต่อบริการ"},
      {WorkspacePage::adminShopServicesReportPage, "รายงานบริการหน้าร้าน"},
      {WorkspacePage::adminStaffPage, "พนักงานร้าน"},
      {WorkspacePage::adminStockCountPage, "นับสต็อก"},
      {WorkspacePage::adminStockWithdrawPage, "เบิกสินค้าใช้ในร้าน"},
      {WorkspacePage::adminSunkCostPage, "สินค้าขายไม่ออก"},
      {WorkspacePage::adminTaxBuyersPage, "ผู้ขอใบกำกับภาษี"},
      {WorkspacePage::onlineOrderSettingsPage, "ตั้งค่าออเดอร์ออนไลน์"},
      {WorkspacePage::priceCheckSetupPage, "QR เช็กราคาสินค้า"},
      {WorkspacePage::promotionsPage, "โปรโมชั่น"},
      {WorkspacePage::salesAdjustmentSummaryPage, "สรุปยกเลิกสินค้า / ใบลดหนี้"},
      {WorkspacePage::salesHistoryPage, "ประวัติการขาย"},
      {WorkspacePage::settingsCouponPage, "คูปองท้ายสลิป"},
      {WorkspacePage::settingsCouriersPage, "พนักงานส่ง"},
      {WorkspacePage::settingsLocationPage, "ตำแหน่งร้านและค่าส่ง"},
      {WorkspacePage::settingsPaymentsPage, "ช่องทางชำระเงิน"},
      {WorkspacePage::settingsPointsPage, "ตั้งค่าแต้ม"},
      {WorkspacePage::settingsPriceTagFormPage, "กำหนดแบบฟอร์มป้ายราคา"},
      {WorkspacePage::settingsServiceFeesPage, "ค่าบริการ"},
      {WorkspacePage::settingsShopPage, "ข้อมูลร้าน"},
      {WorkspacePage::settingsSoundPage, "ตั้งค่าเสียง"},
      {WorkspacePage::systemSupportPage, "แจ้งปัญหาการใช้งาน"},
  };
  return titles;
}

QWidget* placeholder(const QString& title, const QString& screen, const RoutePageContext& context) {
  // No detail is passed, and the context's back callback becomes the way out when the page has no
  // navigator entry beneath it.
  return new PlaceholderPage(title, screen, nullptr, context.back);
}

// The screen a name builds, with the arguments it is built with.
QString pageNameText(WorkspacePage page) { return qs(std::string(workspacePageName(page))); }

// Gives the text for the notice line, which can differ from the page's own name. Two routes share
// one screen here: stickerPrinter is shown under the name of settingsPrintersPage with stickerOnly
// true, and settingsPrintersPage itself with false. The report page adds the kind worked out from
// its path parameter.
QString workspaceScreen(WorkspacePage page, const RouteMatch& state) {
  switch (page) {
    case WorkspacePage::stickerPrinter:
      return pageNameText(WorkspacePage::settingsPrintersPage) + "(stickerOnly: true)";
    case WorkspacePage::settingsPrintersPage:
      return pageNameText(page) + "(stickerOnly: false)";
    case WorkspacePage::adminShopReportPage:
      return qs(std::string(workspacePageName(page)) + "(" + shopReportKindForPath(state.param("kind")) + ")");
    default:
      return pageNameText(page);
  }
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
      // The extra value is untyped, so its type is checked before it is read as a map. Another
      // type, or a map without the key, gives an empty email.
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
        // An empty token parameter means the link carried none, and the viewer is told so with
        // nullopt instead of an empty string.
        return context.accountingShareViewerPage(token.empty() ? std::nullopt : std::optional(token));
      }
      return placeholder("ข้อมูลภาษีสำหรับสำนักงานบัญชี", qs("AccountingShareViewerPage(token: " + match.param("token") + ")"),
                         context);
    case RoutePage::memberJoin:
      if (context.memberJoinPage) {
        // Looked up with find so that an absent query value stays distinct from an empty one: no
        // "shop" gives nullopt, while an empty "shop" is passed on as an empty string.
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
      // routePage handles workspace routes before calling here, so this case and the null return
      // below only complete the switch.
      break;
  }
  return nullptr;
}

}  // namespace

QWidget* workspacePage(WorkspacePage page, const RouteMatch& state, QWidget* detail, std::function<void()> leave) {
  const auto& titles = workspaceTitles();
  const auto title = titles.find(page);
  // For settingsPrintersPage, which has no title entry, the heading is the bare page name and the
  // line below adds "(stickerOnly: false)". For salesHistoryPage the heading comes from the table
  // and the line shows the name.
  return new PlaceholderPage(title == titles.end() ? pageNameText(page) : title->second, workspaceScreen(page, state),
                             detail, std::move(leave));
}

QWidget* routePage(const ResolvedLocation& resolved, const QVariant& extra, const RoutePageContext& context) {
  if (!resolved.match) {
    return placeholder("ไม่พบหน้านี้", qs("ไม่มีหน้าสำหรับ " + resolved.location.path), context);
  }
  const RouteMatch& match = *resolved.match;
  if (match.page != RoutePage::workspace) return entryPage(resolved, extra, context);
  if (!match.inAdminShell) {
    QWidget* page = context.workspacePages.build(*match.workspacePage, match, context.go);
    if (!page) page = workspacePage(*match.workspacePage, match, nullptr, context.back);
    // Framed here rather than by the navigator, so that the hub knows which
    // path it shows and marks it in its menu, also when it was pushed.
    if (context.adminHub && qobject_cast<PosWorkspace*>(page)) return context.adminHub(page, resolved.location.path);
    return page;
  }
  // The hub stands alone on "/admin" and "/admin/settings".
  QWidget* detail = nullptr;
  if (match.workspacePage) {
    detail = context.workspacePages.build(*match.workspacePage, match, context.go);
    if (!detail) detail = workspacePage(*match.workspacePage, match);
  }
  if (context.adminHub) return context.adminHub(detail, resolved.location.path);
  return workspacePage(WorkspacePage::adminPage, match, detail, context.back);
}

}  // namespace tamberlo
