// The sales-tax report over a year of 100,000 sales (opening, typing a
// search, opening a card), the coupon report over a shop with 100,000 issued
// coupons (typing a search), and the notifications page holding its 500
// rows when one more arrives. No loop turn may pass 16 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <map>

#include "app/hub_page_parts.hpp"
#include "app/staff_access_over.hpp"
#include "bench/support/bench_cloud.hpp"
#include "bench/support/bench_page_window.hpp"
#include "bench/support/bench_targets.hpp"
#include "bench/support/bench_till_page.hpp"
#include "bench/support/page_turns.hpp"
#include "bench/support/timed_loop.hpp"
#include "features/admin/notifications/admin_notifications_page.hpp"
#include "features/admin/parts/card_row_list.hpp"
#include "features/admin/reports/coupons/admin_coupon_report_page.hpp"
#include "features/admin/reports/report_data_holders.hpp"
#include "features/admin/reports/tax/admin_sales_tax_report_page.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "services/promo/receipt_coupon_store.hpp"
#include "services/reports/report_shop_time.hpp"
#include "services/sync/sale_cloud_sync.hpp"

namespace tamberlo {
namespace {

constexpr int kTaxPagesSales = 100000;
constexpr int kTaxPagesCoupons = 100000;
constexpr int kTaxPagesNotifications = 500;
constexpr const char* kTaxPagesShop = "0812223333";

// 100,000 bills over the clock's year: two goods lines each, one of them
// VAT-exempt; a tenth with a counter service, one in fifty voided, one in
// fifty a credit note, one in twenty with a tax-invoice buyer.
std::vector<Sale> taxPagesYear(const DateTime& now) {
  std::vector<Sale> sales;
  sales.reserve(kTaxPagesSales);
  for (int i = 0; i < kTaxPagesSales; ++i) {
    Sale sale;
    sale.id = "s" + std::to_string(i);
    sale.receiptNo = "INV-" + std::to_string(100000 + i);
    sale.storeId = kTaxPagesShop;
    sale.soldBy = "แก้ว";
    // Sales run backwards from now, spread over 364 days: sale 1 is 5 minutes old and sale 99,999
    // is 524,154 minutes old, at 16:06 UTC on 1 January, so every bill stays in the clock's year.
    // The product passes 52 billion, hence the 64-bit cast.
    sale.createdAt = now.toUtc().subtract(std::chrono::minutes(int64_t(i) * 364 * 24 * 60 / kTaxPagesSales));
    for (int l = 0; l < 2; ++l) {
      CartLine line;
      line.lineId = "l" + std::to_string(l);
      // The ids cycle through 5,000 products; sale 1 gets p7 and p20. The name below repeats the
      // same sum so that an id keeps one name.
      line.productId = "p" + std::to_string((i * 7 + l * 13) % 5000);
      line.name = "สินค้า " + std::to_string((i * 7 + l * 13) % 5000);
      line.qty = 1 + i % 3;
      line.unitPrice = 10 + i % 90;
      line.vatExempt = l == 1;
      sale.lines.push_back(line);
    }
    if (i % 10 == 0) {
      CartLine service;
      service.productId = "svc_topup_" + std::to_string(i);
      service.name = "เติมเงิน AIS";
      service.qty = 1;
      service.unitPrice = 100;
      sale.lines.push_back(service);
    }
    // Indexes ending in 1 never meet the service rule above, so a credit note starts with two
    // goods lines. It points at the next index, an older bill: sale 1 returns s2, receipt
    // INV-100002.
    if (i % 50 == 1) {
      auto info = std::make_shared<SaleReturnInfo>();
      info->sourceSaleId = "s" + std::to_string(i + 1);
      info->sourceReceiptNo = "INV-" + std::to_string(100001 + i);
      info->reason = "ชำรุด";
      sale.returnInfo = info;
      // Only the first, taxable line is kept, with one unit taken back. This has to come before
      // the total, which is summed from the lines that remain.
      sale.lines.resize(1);
      sale.lines[0].qty = -1;
    }
    double total = 0;
    for (const CartLine& line : sale.lines) total += line.lineAmount();
    sale.subtotal = sale.total = total;
    sale.vatAmount = std::round(total * 7 / 107 * 100) / 100;
    // Multiples of 50 are multiples of 10 as well, so each of the 2,000 voided bills also has the
    // service line.
    if (i % 50 == 0) {
      sale.status = SaleStatus::voided;
      sale.cancelledAt = sale.createdAt.add(std::chrono::hours(2));
    }
    // These indexes end in 3, so no buyer lands on a voided bill, a credit note or a bill with a
    // service.
    if (i % 20 == 3) {
      sale.buyerName = "บริษัท ลูกค้า " + std::to_string(i);
      // The index stays below 900,000, so the tail has six digits and the number 13: sale 3 gets
      // 0105551100003.
      sale.buyerTaxId = "0105551" + std::to_string(100000 + i % 900000);
    }
    sale.payments = {PaymentSplit{.method = PaymentMethod::cash, .amount = total}};
    sale.cloudSynced = true;
    sales.push_back(std::move(sale));
  }
  return sales;
}

// A base class is built before the members of the class derived from it, so the application is set
// up before the world's page window, which is a member.
struct TaxPagesApplication {
  TaxPagesApplication() { bench::benchApplication(); }
};

// A back-office device with a year of sales on it, its report holders and
// coupon store over an embedded cloud, all on the bench's timed loop.
struct TaxPagesWorld : TaxPagesApplication {
  // The cloud is attached and the owner signed in first, then the queue is hydrated and the year
  // merged in. The hydration and the flush are each run to their end here, so that their work is
  // not left to fall into a measured turn.
  TaxPagesWorld()
      : saleCloud(cloud.services, {}),
        reports({.session = hub.sessionProvider,
                 .queue = hub.saleQueueProvider(),
                 .saleCloud = saleCloud,
                 .supplements = {.cloud = cloud.storeCloud,
                                 .preferences = prefs,
                                 .members = hub.memberStoreProvider(),
                                 .scheduler = loop},
                 .scheduler = loop,
                 .clock = clock}),
        coupons(prefs, cloud.storeCloud) {
    hub.attachStoreCloud(cloud.storeCloud, cloud.listSync, [] { return nullptr; });
    hub.sessionProvider.set(StoreSession{.storeId = kTaxPagesShop,
                                         .storeName = "ร้าน",
                                         .staffId = "st_1",
                                         .staffName = "แก้ว",
                                         .staffRole = StaffRole::owner});
    MemorySaleQueue& queue = hub.saleQueueProvider();
    auto hydrated = queue.hydrate(kTaxPagesShop);
    loop.runUntil([&] { return hydrated.isDone(); });
    queue.mergeRemoteSales(taxPagesYear(clock.now()));
    auto flushed = queue.flushPersist();
    loop.runUntil([&] { return flushed.isDone(); });
    // At 16:00 UTC it is already 23:00 in the shop, still the same day, so the period is 2026, the
    // year all the bills fall in.
    reports.reportPeriod().set(ReportPeriod::year(reportShopDay(clock.now())));
    seedCoupons();
  }
  // The shop's issued coupons, one a sale, in the cloud.
  void seedCoupons() {
    std::vector<WriteOperation> writes;
    for (int i = 0; i < kTaxPagesCoupons; ++i) {
      IssuedCoupon coupon;
      coupon.code = "C" + std::to_string(1000000 + i);
      coupon.storeId = kTaxPagesShop;
      coupon.discountAmount = 20;
      coupon.issuedAt = clock.now().toUtc().subtract(std::chrono::minutes(int64_t(i) * 5));
      // With one coupon every 5 minutes and a life of 30 days, coupons 0 to 8,639 have time left
      // at the clock's now and the rest have none.
      coupon.expiresAt = coupon.issuedAt.add(std::chrono::hours(24 * 30));
      coupon.issuedReceiptNo = "INV-" + std::to_string(100000 + i);
      coupon.redeemed = i % 4 == 0;
      writes.push_back(
          WriteOperation::set(DocumentPath(std::string("shopCoupons/") + kTaxPagesShop + "/issued/" + coupon.code),
                              cloudMapFromJson(coupon.toJson()), {}));
      // The exchange hands the full batch over and leaves an empty vector to go on with. 100,000
      // coupons make exactly 200 batches.
      if (writes.size() == 500) cloud.cloudStore.commit(std::exchange(writes, {}));  // a commit's most
    }
    if (!writes.empty()) cloud.cloudStore.commit(writes);
  }
  // Each call builds a new bundle over the same hub, reports and loop. Going to another route does
  // nothing here, so a page under test stays where it is.
  ReportPageServices services() {
    return {.shared = hub,
            .access = staffAccessOver(hub),
            .stores = reportStoresOver(hub, hub.scheduler()),
            .reports = reports,
            .scheduler = loop,
            .clock = clock,
            .logger = hub.logger(),
            .files = {},
            .go = [](const std::string&) {},
            .push = [](const std::string&) {}};
  }
  void settle() { bench::settlePage(loop); }
  void turn(const std::function<void()>& action) { bench::timedPageTurn(loop, action); }
  void until(const std::function<bool()>& done) {
    bench::pageUntil(loop, done, std::chrono::milliseconds(50), std::chrono::milliseconds(0));
  }
  // The slowest keystroke until `settled`, in ms.
  double type(QLineEdit* field, const QString& text, const std::function<bool()>& settled) {
    return bench::typeKeys(loop, *pages.window, field, text, [&] { until(settled); });
  }

  // Built from the top down and destroyed from the bottom up: the hub and the cloud are given the
  // loop and clock above them, and the window goes first, while everything its pages use still
  // exists.
  bench::TimedLoop loop;
  MemoryPreferences prefs;
  bench::BenchNoMarkers markers;
  LocalShopCloudScope scope{markers};
  AccountDeletionLocalFence fence{markers, scope};
  FixedClock clock{DateTime::utc(2026, 12, 31, 16, 0)};  // 23:00 on the last day, shop time
  MemoryLogger logger;
  ShopServicesComposition hub{prefs, fence, loop, clock, logger};
  bench::BenchCloud cloud{loop, clock, logger, scope, fence};
  SaleCloudSync saleCloud;
  ReportDataHolders reports;
  ReceiptCouponStore coupons;
  bench::BenchPageWindow pages{loop};
};

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Opens the tax, coupon and notification pages one on top of another and works on each. Two
// measures run side by side: the "shown" counters time a whole action up to its paint, while
// takeStep notes the longest single turn within a step.
void BM_TaxReportPages(benchmark::State& state) {
  TaxPagesWorld world;
  std::map<std::string, double> longest;
  std::map<std::string, double> longestCpu;
  // Taking also clears, so each step starts from zero. The two maxima are kept apart and may come
  // from different turns.
  auto takeStep = [&](const std::string& step) {
    longest[step] = world.loop.takeLongestTurn().wallMs;
    longestCpu[step] = world.loop.takeLongestCpuMs();
  };
  // The merged lists are ready before the page opens, as after a visit to
  // any report.
  Subscription keepPeriod = world.reports.periodReportSales().listen([](const ReportSalesList&) {});
  Subscription keepWhole = world.reports.reportSales().listen([](const ReportSalesList&) {});
  world.until([&] {
    return world.reports.periodReportSales().value()->size() == kTaxPagesSales &&
           world.reports.reportSales().value()->size() == kTaxPagesSales;
  });
  world.pages.drawKitOnce();
  for (auto _ : state) {
    // Clears what the set-up or an earlier pass left, so that it is not charged to the first step.
    world.loop.takeLongestTurn();
    world.loop.takeLongestCpuMs();
    auto start = std::chrono::steady_clock::now();
    AdminSalesTaxReportPage* tax = nullptr;
    world.turn([&] { world.pages.navigator->push(tax = new AdminSalesTaxReportPage(world.services())); });
    // Idle alone is not enough: a page that had not begun computing would be idle too, so figures
    // have to be there as well.
    world.until([&] { return !tax->computing() && !tax->figures().taxSales.empty(); });
    world.turn([&] { world.pages.window->repaint(); });
    state.counters["tax_shown_ms"] = msSince(start);
    state.counters["tax_receipts"] = static_cast<double>(tax->figures().taxSales.size());
    takeStep("sales tax open");
    auto* search = tax->findChild<QLineEdit*>("sales_tax_search");
    // Receipt numbers run from INV-100000 to INV-199999, so the full text fits 10,000 of them,
    // INV-120000 to INV-129999.
    state.counters["tax_keystroke_ms"] = world.type(search, "INV-12", [&] { return !tax->computing(); });
    state.counters["tax_found"] = static_cast<double>(tax->figures().taxSales.size());
    takeStep("sales tax search");
    world.turn([&] { tax->toggle(0); });
    world.turn([&] { world.pages.window->repaint(); });
    takeStep("sales tax card");

    start = std::chrono::steady_clock::now();
    AdminCouponReportPage* couponPage = nullptr;
    world.turn(
        [&] { world.pages.navigator->push(couponPage = new AdminCouponReportPage(world.services(), world.coupons)); });
    world.until([&] { return !couponPage->loading(); });
    world.turn([&] { world.pages.window->repaint(); });
    state.counters["coupons_shown_ms"] = msSince(start);
    state.counters["coupons_loaded"] = static_cast<double>(couponPage->coupons().size());
    takeStep("coupons open");
    // Every code begins with C10, so the text rules out no coupon by its code. The condition is
    // true at once: no later result is awaited after a key.
    state.counters["coupons_keystroke_ms"] =
        world.type(couponPage->findChild<QLineEdit*>("coupon_search"), "C10", [] { return true; });
    takeStep("coupons search");

    NotificationStore& store = world.hub.notificationStoreProvider();
    state.PauseTiming();
    // Adds only what is short of the 500. The pause stops the benchmark's clock but not the loop's
    // records, so the turns of these adds belong to the step "notifications open".
    for (int i = static_cast<int>(store.items().size()); i < kTaxPagesNotifications; ++i) {
      auto added = store.add({.storeId = kTaxPagesShop,
                              .type = ShopNotificationType::voidReceipt,
                              .title = "ยกเลิกบิล",
                              .body = "บิล INV-" + std::to_string(i),
                              .amount = 120,
                              .actor = "แก้ว",
                              .receiptNo = "INV-" + std::to_string(i)});
      world.loop.runUntil([&] { return added.isDone(); });
    }
    world.settle();
    state.ResumeTiming();
    AdminNotificationsPage* log = nullptr;
    world.turn([&] {
      world.pages.navigator->push(
          log = new AdminNotificationsPage(
              {.shared = world.hub, .notifications = world.hub.notificationStoreProvider(), .back = [] {}}));
    });
    world.settle();
    world.turn([&] { world.pages.window->repaint(); });
    takeStep("notifications open");
    start = std::chrono::steady_clock::now();
    Future<ShopNotification> added;
    world.turn([&] {
      added = store.add({.storeId = kTaxPagesShop,
                         .type = ShopNotificationType::lowStock,
                         .title = "สินค้าใกล้หมด",
                         .body = "น้ำดื่ม เหลือ 2",
                         .actor = "แก้ว"});
    });
    world.until([&] { return added.isDone(); });
    world.settle();
    world.turn([&] { world.pages.window->repaint(); });
    state.counters["notification_shown_ms"] = msSince(start);
    state.counters["notification_rows"] = static_cast<double>(log->list()->count());
    takeStep("notification arrives");

    state.PauseTiming();
    world.pages.closePages();
    state.ResumeTiming();
  }
  // The counter name is the prefix, a space and the step, and the targets below name it by that
  // same text.
  for (const auto& [step, ms] : longest) state.counters["longest_turn_ms " + step] = ms;
  for (const auto& [step, ms] : longestCpu) state.counters["longest_cpu_ms " + step] = ms;
  state.SetLabel("100,000 bills over the year, 100,000 coupons in the cloud, 500 notifications, 1280 x 800 offscreen");
}
BENCHMARK(BM_TaxReportPages)->Unit(benchmark::kMillisecond)->Iterations(1);

// The suffix is what Google Benchmark adds for a fixed iteration count, so it has to change
// together with Iterations(1) above.
#define TAMBERLO_TAX_PAGES_FIGURE(name, figure, goal)                                                        \
  TAMBERLO_BENCH_TARGET(.benchmark = "BM_TaxReportPages/iterations:1", .label = (name), .counter = (figure), \
                        .target = (goal), .unit = "ms")
TAMBERLO_TAX_PAGES_FIGURE("sales tax: figures shown", "tax_shown_ms", 1000);
TAMBERLO_TAX_PAGES_FIGURE("sales tax: slowest keystroke's figures", "tax_keystroke_ms", 0);
TAMBERLO_TAX_PAGES_FIGURE("coupons: slowest keystroke's rows", "coupons_keystroke_ms", 100);
// Each step's longest turn in wall time, and in the loop thread's CPU time
// (what the loop itself did, whatever kept it off its core).
#define TAMBERLO_TAX_PAGES_TURN(step) TAMBERLO_TAX_PAGES_FIGURE("longest turn, " step, "longest_turn_ms " step, 16)
// The step is joined by placing literals side by side, so it has to be a string literal, spelt as
// in takeStep.
#define TAMBERLO_TAX_PAGES_CPU(step) TAMBERLO_TAX_PAGES_FIGURE("longest turn CPU, " step, "longest_cpu_ms " step, 16)
// The steps "coupons open" and "notifications open" are given counters but no target.
TAMBERLO_TAX_PAGES_TURN("sales tax open");
TAMBERLO_TAX_PAGES_TURN("sales tax search");
TAMBERLO_TAX_PAGES_TURN("sales tax card");
TAMBERLO_TAX_PAGES_TURN("coupons search");
TAMBERLO_TAX_PAGES_TURN("notification arrives");
TAMBERLO_TAX_PAGES_CPU("sales tax open");
TAMBERLO_TAX_PAGES_CPU("sales tax search");
TAMBERLO_TAX_PAGES_CPU("sales tax card");
TAMBERLO_TAX_PAGES_CPU("coupons search");
TAMBERLO_TAX_PAGES_CPU("notification arrives");

}  // namespace
}  // namespace tamberlo
