/*
 * Test world that hands a page its bundle of services, then drives the mounted widgets by object
 * name. A test mounts a page built from purchaseTaxPage() or expensesPage(), acts through click,
 * type or answer, and reads the outcome from labels, notices or the recorded downloads. click and
 * answer run the harness and the cloud loop for three rounds before they return, while type
 * settles the harness alone. Some of the lambdas in the bundles capture this world, so the pages
 * have to be gone before its members are.
 */
#pragma once
// The till's hub on the embedded cloud with the report holders beside it, for
// the back office's tax, expense and adjustment pages; downloads are
// scripted: saved under the proposed name, or cancelled.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/io/text_files.hpp"
#include "features/admin/bookkeeping/admin_expenses_page.hpp"
#include "features/admin/bookkeeping/admin_purchase_tax_page.hpp"
#include "features/admin/reports/report_data_holders.hpp"
#include "services/sync/sale_cloud_sync.hpp"
#include "tests/features/till/till_page_world.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"

namespace tamberlo::testing {

class BackOfficeTaxWorld : public TillPageWorld {
 public:
  explicit BackOfficeTaxWorld(QSize size = {1280, 720}) : TillPageWorld(size) {}
  // Pages go first, while reports and saleCloud still exist: members are destroyed only after this
  // body. The last settle lets work left over from the removals run.
  ~BackOfficeTaxWorld() {
    while (harness.navigator().depth() > 0) harness.navigator().remove(harness.navigator().top());
    harness.settle();
  }

  TextFiles files() {
    return {.pick = {}, .download = [this](std::string name, std::string text) {
              // Recorded before the answer is looked at, so a cancelled download is counted too.
              downloads.emplace_back(name, text);
              // saveAnswer is read at each call, so a test can switch it after the page is
              // mounted.
              return Future<std::optional<std::string>>::value(saveAnswer ? std::optional(name) : std::nullopt);
            }};
  }
  AdminPurchaseTaxPageServices purchaseTaxPage() {
    return {.shared = hub,
            .entries = hub.purchaseTaxProvider(),
            .store = [this]() -> PurchaseTaxStore& { return hub.purchaseTaxStoreProvider(); },
            .reports = reports,
            .scheduler = harness.scheduler(),
            .clock = clock,
            .files = files(),
            .leave = [] {}};
  }
  AdminExpensesPageServices expensesPage() {
    return {.shared = hub,
            .expenses = hub.expenseStoreProvider(),
            .reports = reports,
            .scheduler = harness.scheduler(),
            .clock = clock,
            .leave = [] {}};
  }
  // Both loops and the workers, until `done` or a minute of real time.
  template <class P>
  void settleUntil(P done) {
    // Running out of time is not reported here; the caller has to assert the outcome it waited
    // for.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      harness.settle();
      cloud.loop.advance(std::chrono::milliseconds(100));
      std::this_thread::yield();
    }
    // done() may have turned true through the last cloud step, so what that step posted to the
    // page is delivered here.
    harness.settle();
  }
  void settleFor(int rounds) {
    int left = rounds;
    // settleFor(3) tests 2, 1, 0 and then -1, which makes three rounds and 300 ms on the cloud
    // loop.
    settleUntil([&left] { return --left < 0; });
  }
  template <class W = QWidget>
  W* find(const char* name) {
    return harness.window().findChild<W*>(name);
  }
  void click(const char* name) {
    QWidget* widget = find(name);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(widget) << name;
    harness.click(widget);
    settleFor(3);
  }
  void type(const char* name, const QString& text) {
    auto* edit = find<QLineEdit>(name);
    ASSERT_TRUE(edit) << name;
    edit->setText(text);
    harness.settle();
  }
  QString textOf(const char* name) {
    auto* label = find<QLabel>(name);
    return label ? label->text() : QString();
  }
  bool answer(const char* dialog, const QString& button) {
    for (auto* frame : harness.window().findChildren<PosDialogFrame*>(dialog)) {
      for (auto* candidate : frame->findChildren<QPushButton*>()) {
        if (candidate->text() == button) {
          harness.click(candidate);
          settleFor(3);
          // Returns at once, because settling may have deleted the frames and buttons being looped
          // over.
          return true;
        }
      }
    }
    return false;
  }

  // Declared before reports, whose initializer takes it.
  SaleCloudSync saleCloud{cloud.a.till.services(), {}};
  ReportDataHolders reports{{.session = hub.sessionProvider,
                             .queue = hub.saleQueueProvider(),
                             .saleCloud = saleCloud,
                             .supplements = {.cloud = cloud.a.cloud,
                                             .preferences = prefs,
                                             .members = hub.memberStoreProvider(),
                                             .scheduler = harness.scheduler()},
                             .scheduler = harness.scheduler(),
                             .clock = clock}};
  std::vector<std::pair<std::string, std::string>> downloads;
  bool saveAnswer = true;
};

}  // namespace tamberlo::testing
