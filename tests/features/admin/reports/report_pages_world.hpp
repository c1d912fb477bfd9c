/*
 * Builds a shop with its sale queue, report holders and file dialogs, and mounts the admin report
 * pages over them in a test window. A test calls signIn, then sell for each bill, then open, which
 * resolves the route against the current session and builds the page from services(). Work is
 * spread over two loops, one in the cloud world and one in the harness, and runUntil and settleFor
 * advance both by hand. Locations that a page asks to go to or push are recorded in went and
 * pushed, so a test can read them.
 */
#pragma once
// The report pages over a till hub, the report holders and scripted file
// saves, opened by their routes on virtual time.
#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/hub_page_parts.hpp"
#include "app/shop_services_composition.hpp"
#include "app/staff_access_over.hpp"
#include "core/io/text_files.hpp"
#include "core/router/location_resolver.hpp"
#include "features/admin/reports/admin_reports_page.hpp"
#include "features/admin/reports/report_data_holders.hpp"
#include "features/admin/reports/sales/admin_sales_dashboard_page.hpp"
#include "features/admin/reports/sales/admin_sales_overview_page.hpp"
#include "features/admin/reports/sales/admin_sales_profit_page.hpp"
#include "features/admin/reports/sales/shop_sales_dashboard.hpp"
#include "features/admin/reports/shop_report/admin_shop_report_page.hpp"
#include "features/admin/reports/shop_services/admin_shop_services_report_page.hpp"
#include "platform/async/background_work.hpp"
#include "platform/log/memory_logger.hpp"
#include "services/sync/sale_cloud_sync.hpp"
#include "tests/support/sale_queue_world.hpp"
#include "tests/support/scripted_file_dialogs.hpp"
#include "tests/support/store_world.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/notices/pos_notice_card.hpp"
#include "ui/notices/pos_notice_host.hpp"

namespace tamberlo::testing {

class ReportPagesWorld {
 public:
  static constexpr const char* kShop = "0812223333";

  // Members are built in declaration order, so hub, which has its own initialiser below, is ready
  // before reports takes its session, queue and member providers. The report holders run on the
  // harness scheduler, so advancing the harness also advances their work.
  explicit ReportPagesWorld(QSize size = {1280, 720})
      : harness(size, WindowMetrics{.size = QSizeF(size)}),
        saleCloud(cloud.a.till.services(), {}),
        reports({.session = hub.sessionProvider,
                 .queue = hub.saleQueueProvider(),
                 .saleCloud = saleCloud,
                 .supplements = {.cloud = cloud.a.cloud,
                                 .preferences = cloud.a.preferences,
                                 .members = hub.memberStoreProvider(),
                                 .scheduler = harness.scheduler()},
                 .scheduler = harness.scheduler(),
                 .clock = cloud.clock}) {
    hub.attachStoreCloud(cloud.a.cloud, cloud.a.listSync, [] { return nullptr; });
  }
  // Pages go first, while the hub, the report holders and the dialogs they were built over still
  // exist. The harness is declared first and so destroyed last; pages left mounted would outlive
  // those services.
  ~ReportPagesWorld() {
    while (harness.navigator().depth() > 0) harness.navigator().remove(harness.navigator().top());
    // Gives work that the removed pages had already started a few rounds to finish before the
    // members are torn down.
    settleFor(5);
  }

  // The session is set before the queue is hydrated for the same shop, and the call waits for that
  // to finish, so bills sold afterwards go into a loaded queue. Passing another role lets a test
  // open a route with different rights.
  void signIn(StaffRole role = StaffRole::owner) {
    hub.sessionProvider.set(StoreSession{
        .storeId = kShop, .storeName = "ร้านป้าแดง", .staffId = "st_1", .staffName = "แก้ว", .staffRole = role});
    settle(hub.saleQueueProvider().hydrate(kShop));
  }

  void sell(Sale sale) { settle(hub.saleQueueProvider().enqueue(std::move(sale))); }

  // Each call gives a fresh bundle over the same hub, holders and dialogs, so pages opened one
  // after another share state such as the report period. The callbacks capture this, so the world
  // has to outlive its pages.
  ReportPageServices services() {
    return {.shared = hub,
            .access = staffAccessOver(hub),
            .stores = reportStoresOver(hub, hub.scheduler()),
            .reports = reports,
            .scheduler = harness.scheduler(),
            .clock = cloud.clock,
            .logger = hub.logger(),
            .files = textFilesThrough(dialogs),
            .go = [this](const std::string& l) { went.push_back(l); },
            .push =
                [this](const std::string& l) {
                  pushed.push_back(l);
                  // By default a push is only recorded. With followPushes set, the target is also
                  // mounted above the current page, which stays in the navigator.
                  if (followPushes) open(l, false);
                }};
  }

  using Builder = std::function<QWidget*(const RouteMatch&)>;
  // Maps a resolved route to its page. A route missing here makes open return null, so a new
  // report page needs an entry.
  std::map<WorkspacePage, Builder> builders() {
    return {{WorkspacePage::adminReportsPage, [this](const RouteMatch&) { return new AdminReportsPage(services()); }},
            {WorkspacePage::adminSalesOverviewPage,
             [this](const RouteMatch&) { return new AdminSalesOverviewPage(services()); }},
            {WorkspacePage::adminSalesProfitPage,
             [this](const RouteMatch&) { return new AdminSalesProfitPage(services()); }},
            {WorkspacePage::adminSalesDashboardPage,
             [this](const RouteMatch&) { return new AdminSalesDashboardPage(services()); }},
            {WorkspacePage::adminShopReportPage,
             [this](const RouteMatch& match) {
               return new AdminShopReportPage(services(), shopReportKindFromName(match.param("kind")));
             }},
            {WorkspacePage::adminShopServicesReportPage,
             [this](const RouteMatch&) { return new AdminShopServicesReportPage(services()); }}};
  }

  // The page the route table gives for a location, mounted as the router
  // would: alone, or pushed over the pages already shown.
  QWidget* open(const std::string& location, bool alone = true) {
    if (alone) {
      while (harness.navigator().depth() > 0) harness.navigator().remove(harness.navigator().top());
    }
    // The redirect rules see the session and permissions as they are now, so signing in after this
    // call does not change its outcome. The result is kept in resolved, so a test can still
    // inspect it when no page is mounted and null is returned.
    resolved = resolveLocation(
        location, RedirectState{hub.sessionProvider.value(), hub.staffPermissionsProvider().value(), true});
    if (!resolved->match || !resolved->match->workspacePage) return nullptr;
    const auto all = builders();
    const auto it = all.find(*resolved->match->workspacePage);
    if (it == all.end()) return nullptr;
    QWidget* page = it->second(*resolved->match);
    harness.mount(page);
    // Lets the first loads and layout run, so callers get a page that has had ten rounds of both
    // loops.
    settleFor(10);
    return page;
  }

  // Both loops on, giving workers real time, until `done` holds.
  bool runUntil(const std::function<bool()>& done) {
    // The limit is in real time because workers run on real threads while the loops run on virtual
    // time. It only bounds a condition that never comes true; otherwise the loop ends as soon as
    // done() holds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      cloud.loop.advance(std::chrono::milliseconds(50));
      harness.advance(std::chrono::milliseconds(20));
      if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return done();
  }
  // What workers still owe the loops is posted before the next round,
  // however busy the machine.
  void settleFor(int rounds = 20) {
    // Each round moves the cloud loop 100 ms and the harness 20 ms, then waits for workers on
    // both. The default 20 rounds therefore cover 2 s of cloud time and 400 ms of interface time.
    for (int i = 0; i < rounds; ++i) {
      cloud.loop.advance(std::chrono::milliseconds(100));
      harness.advance(std::chrono::milliseconds(20));
      waitForBackgroundWork(&cloud.loop);
      waitForBackgroundWork(&harness.scheduler());
    }
  }
  template <class T>
  void settle(const Future<T>& future) {
    runUntil([&] { return future.isDone(); });
  }

  template <class W>
  W* visible(const char* name) {
    // Several widgets can share an object name, for example when pages are stacked, so hidden ones
    // are passed over. Null means that none is showing.
    for (W* w : harness.window().findChildren<W*>(name)) {
      if (w->isVisible()) return w;
    }
    return nullptr;
  }
  // The whole scrolling content of the top page, for review.
  void saveFullPage(const QString& name) {
    QScrollArea* scroll = nullptr;
    for (QScrollArea* area : harness.window().findChildren<QScrollArea*>()) {
      // Picks the tallest visible area that resizes its content, which leaves out smaller nested
      // scrollers. Saving its inner widget rather than the area itself captures the parts scrolled
      // out of view.
      if (area->isVisible() && area->widgetResizable() && (!scroll || area->height() > scroll->height())) scroll = area;
    }
    if (scroll) harness.savePng(scroll->widget(), name);
  }
  QString noticeText() {
    // An empty string stands for no notice on screen.
    PosNoticeCard* card = harness.notices().currentCard();
    return card ? card->content()->text() : QString();
  }

  // The order of these members matters: hub is built from the harness, cloud and logger, and
  // reports from hub and saleCloud, so each must stay below what it uses.
  WidgetHarness harness;
  StoreWorld cloud;
  MemoryLogger logger;
  ShopServicesComposition hub{cloud.a.preferences, cloud.a.fence, harness.scheduler(), cloud.clock, logger};
  SaleCloudSync saleCloud;
  ReportDataHolders reports;
  ScriptedFileDialogs dialogs;
  std::optional<ResolvedLocation> resolved;
  std::vector<std::string> went;
  std::vector<std::string> pushed;
  bool followPushes = false;
};

// A bill of the shop at a shop-time moment (UTC+7), paid in cash.
inline Sale reportSale(const std::string& id, DateTime createdAt, std::vector<CartLine> lines) {
  Sale sale = sampleSale(id, ReportPagesWorld::kShop);
  sale.createdAt = createdAt;
  sale.lines = std::move(lines);
  // Subtotal, total and the single cash payment all come from the lines, so two pieces at 50 give
  // 100 in each. Tests that need other payments or change overwrite them afterwards.
  double total = 0;
  for (const CartLine& line : sale.lines) total += line.lineAmount();
  sale.subtotal = total;
  sale.total = total;
  sale.payments = {PaymentSplit{.method = PaymentMethod::cash, .amount = total}};
  return sale;
}

// No unit cost is set, so cost figures for such a line have to come from the catalogue or from the
// approximate percentage.
inline CartLine reportLine(const std::string& productId, const std::string& name, double qty, double unitPrice) {
  CartLine line;
  line.productId = productId;
  line.name = name;
  line.qty = qty;
  line.unitPrice = unitPrice;
  return line;
}

}  // namespace tamberlo::testing
