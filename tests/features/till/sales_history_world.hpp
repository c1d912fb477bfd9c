/*
 * Puts the real sales history behind the till page's history button, with bills from the local
 * queue and from a cloud state that tests set by hand. A test adds bills, opens the history and
 * perhaps a row, then reads the widgets or the recorded prints, files and return pages. The merged
 * list joins both sources and is what the pages follow. The page's loop and the cloud's loop have
 * separate clocks, and settleUntil() is the call that moves both.
 */
#pragma once

#include <QAbstractButton>
#include <QFile>
#include <QListView>
#include <QPushButton>
#include <thread>

#include "app/bill_services_composition.hpp"
#include "features/till/history/sale_detail_page.hpp"
#include "features/till/history/sales_history_model.hpp"
#include "features/till/history/sales_history_page.hpp"
#include "services/reports/merged_report_sales.hpp"
#include "tests/features/till/till_page_world.hpp"
#include "tests/features/till/till_sale_world.hpp"
#include "tests/support/recording_pdf_print_dialog.hpp"
#include "tests/support/sale_queue_world.hpp"
#include "tests/support/scripted_file_dialogs.hpp"

namespace tamberlo::testing {

// The till page whose history button opens the real history over the hub's
// sale queue, a scripted cloud history and scripted sale services, with
// one stock-kept product; on in-memory preferences or on `storage`.
class SalesHistoryWorld : public TillPageWorld {
 public:
  explicit SalesHistoryWorld(QSize size = {1280, 800}, Preferences* storage = nullptr)
      : TillPageWorld(size, 1.0, storage) {
    hub.useSaleServices(sales.access(cloud.a.scope));
    // The queue has finished loading the shop's stored sales before a test adds to it or opens the
    // history.
    harness.waitFor(hub.saleQueueProvider().hydrate(kShop));
    const Product water = tillProduct("p_water", "น้ำดื่ม", 10).copyWith({.stock = 5});
    stock({water});
    // The ledger gets the same product as the catalogue, so both start from a stock of 5.
    hub.stockLedgerProvider().hydrateFrom({water});
    // The filter accepts every sale, so none is left out of the merged list by it.
    merged.bind(kShop, &cloudState, [](const Sale&) { return true; });
    moreOpeners = [this](TillPageOpeners& openers) {
      openers.salesHistory = [this](QWidget* context) {
        // The page is made inside the callback, so each opening gets a new page with newly built
        // services.
        return showSalesHistorySheet(context, {}, [this] { return new SalesHistoryPage(services()); });
      };
    };
  }

  // The pages go before the report list they follow.
  ~SalesHistoryWorld() {
    while (harness.navigator().depth() > 0) harness.navigator().remove(harness.navigator().top());
    // Work left behind by the removed pages runs now, while the members it may use still exist.
    harness.settle();
  }

  // Most entries refer to objects of the hub or of this world, so the result must not outlive
  // them. Bills, documents and tax invoices are callables that build their service when asked, all
  // on this world's scripted dialogs where they print or save.
  SalesHistoryServices services() {
    return {.shared = hub,
            .saleQueue = hub.saleQueueProvider(),
            .staffPermissions = hub.staffPermissionsProvider(),
            .logger = hub.logger(),
            .taxBuyers = [this]() -> TaxBuyerStore& { return hub.taxBuyerStoreProvider(); },
            .bills = [this] { return billManagementService(hub); },
            .documents =
                [this] {
                  return FinancialDocumentService({.scheduler = harness.scheduler(),
                                                   .printer = hub.receiptPrinterProvider(),
                                                   .settings = hub.shopSettingsProvider,
                                                   .printDialog = &printDialog,
                                                   .files = &files});
                },
            .taxInvoices =
                [this] {
                  return TaxInvoiceService({.queue = hub.saleQueueProvider(),
                                            .book = hub.taxBuyerStoreProvider(),
                                            .printer = hub.receiptPrinterProvider(),
                                            .settings = hub.shopSettingsProvider,
                                            .session = hub.sessionProvider,
                                            .scheduler = harness.scheduler(),
                                            .printDialog = &printDialog,
                                            .files = &files,
                                            .fallbackLogo = brandMark()});
                },
            .scheduler = harness.scheduler(),
            .clock = clock,
            .sales = merged,
            .cloudState = cloudState,
            .refresh =
                [this] {
                  // Counts the pull and otherwise leaves the cloud state as it is; a test that
                  // wants new cloud bills sets them itself.
                  ++pulls;
                  // A failed pull keeps the sales already shown and adds a message. The failure is
                  // told by the state alone, since the returned future completes normally either
                  // way.
                  if (pullFails) cloudState.set({.sales = cloudState.value().sales, .message = "cloud down"});
                  return Future<void>::done();
                },
            .memberPicker = [this](QWidget*) { return Future<std::optional<Member>>::value(pickedMember); },
            .returnPage =
                [this](QWidget*, std::string receiptNo) {
                  returnPages.push_back(receiptNo);
                  return Future<void>::done();
                }};
  }

  // The program's mark, as a shop without a logo prints it.
  static std::optional<std::vector<std::uint8_t>> brandMark() {
    // Gives no logo when the file cannot be opened, so a wrong asset path shows up as a missing
    // logo and not as an error here.
    QFile file(testAssets().filePath("assets/brand/tamberlo-mark.png"));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  }

  // A bill of today (the world's clock) whose stock was taken off.
  Sale bill(const std::string& id, double total = 20) {
    Sale sale = sampleSale(id, kShop);
    sale.createdAt = clock.now().toUtc();
    // Only the total changes; the rest of the sample sale does not follow it.
    sale.total = total;
    sale.stockApplied = true;
    return sale;
  }
  // Waits for the queue to take the sale, so bills are stored in the order they are added.
  void add(const Sale& sale) { harness.waitFor(hub.saleQueueProvider().enqueue(sale)); }

  // Mounts the till page on the first call only, then goes through the header button as a cashier
  // would. The result is null when no history page came up.
  SalesHistoryPage* openHistory() {
    if (!page) mount();
    harness.click(page->findChild<QAbstractButton*>("sale_header_sales_history"));
    harness.settle();
    return harness.window().findChild<SalesHistoryPage*>();
  }
  SaleDetailPage* openRow(SalesHistoryPage* history, int row) {
    QListView* list = history->list();
    // Rows of a list view are painted and are not widgets, so the click goes to the viewport at
    // the middle of the row's rectangle. The row has to be scrolled into view for that point to
    // hit it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(history->model()->index(row)).center());
    harness.settle();
    return harness.window().findChild<SaleDetailPage*>();
  }
  // Runs the page's loop, the cloud's loop and the workers until `done`.
  template <class P>
  void settleUntil(P done) {
    // Workers (a PDF's fonts, the first time) take real time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The deadline is on the real clock because workers do not follow the fake ones. When it
    // passes the loop just ends, so the caller still has to check the result.
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      harness.settle();
      // Each round gives the cloud 100 ms of its own time, so its timers fire however short the
      // round really was.
      cloud.loop.advance(std::chrono::milliseconds(100));
      std::this_thread::yield();
    }
    harness.settle();
  }
  template <class W = QWidget>
  W* find(const char* name) {
    return harness.window().findChild<W*>(name);
  }
  void click(const char* name) {
    QWidget* widget = find(name);
    // A failed ASSERT leaves only this function, and the calling test carries on after it.
    ASSERT_TRUE(widget) << name;
    harness.click(widget);
    harness.settle();
  }
  QString textOf(const char* name) {
    auto* label = find<QLabel>(name);
    // A missing label and an empty one both read as an empty string.
    return label ? label->text() : QString();
  }

  ScriptedSaleServices sales;
  RecordingPdfPrintDialog printDialog;
  ScriptedFileDialogs files;
  // Declared before the merged list that is bound to its address, so it is destroyed after it.
  StateHolder<ReportSalesState> cloudState;
  MergedReportSales merged{harness.scheduler(), hub.saleQueueProvider()};
  bool pullFails = false;
  int pulls = 0;
  // While empty, the scripted picker answers that no member was chosen.
  std::optional<Member> pickedMember;
  std::vector<std::string> returnPages;
};

}  // namespace tamberlo::testing
