/*
 * Gives report pages a signed-in shop whose clock does not move by itself. Products go into the
 * catalogue and the ledger together, a page is mounted and settled, and a test then polls until
 * the background work has produced its result. The hub and the page loop share the harness
 * scheduler, so settling the harness moves both.
 */
#pragma once
// The expiry, pack-stock and sunk-cost pages over one till hub on this
// device, with a fixed clock and a window to drive them in.
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/shop_services_composition.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "platform/time/clock.hpp"
#include "tests/support/open_fence.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/notices/pos_notice_card.hpp"
#include "ui/notices/pos_notice_host.hpp"

namespace tamberlo::testing {

inline constexpr const char* kReportShop = "0891112222";

class StockReportWorld {
 public:
  explicit StockReportWorld(QSize size = {1280, 720}) : harness(size, WindowMetrics{.size = QSizeF(size)}) {
    hub.sessionProvider.set(StoreSession{.storeId = kReportShop,
                                         .storeName = "ร้านป้าแดง",
                                         .staffId = "st_1",
                                         .staffName = "แก้ว",
                                         .staffRole = StaffRole::owner});
    hub.catalog.catalogIndexProvider().bindStore(kReportShop);
  }
  // Pages refer to the hub, so they are removed and the loop is settled while the hub still
  // exists.
  ~StockReportWorld() {
    while (harness.navigator().depth() > 0) harness.navigator().remove(harness.navigator().top());
    harness.settle();
  }

  static Product product(std::string id, std::string name, double stock = 0) {
    Product p;
    p.id = std::move(id);
    p.storeId = kReportShop;
    p.name = std::move(name);
    p.price = 20;
    p.cost = 12;
    p.stock = stock;
    return p;
  }
  // Into the catalogue and the ledger, then one revision.
  void add(const std::vector<Product>& products) {
    for (const Product& p : products) hub.catalog.catalogIndexProvider().upsert(p);
    // The ledger needs its own entry for each product, and the single touch comes last so that a
    // rebuild it starts finds both sources filled.
    for (const Product& p : products) hub.stockLedgerProvider().set(p.id, p.stock);
    touchCatalog(hub.catalog);
  }

  template <class W>
  W* open(W* page) {
    harness.mount(page);
    harness.settle();
    return page;
  }
  // Runs the page loop, giving workers real time, until `done` holds.
  bool settleUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      harness.settle();
      // The short sleep leaves real time to the worker threads, and is skipped as soon as the
      // condition holds.
      if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return done();
  }
  QString noticeText() {
    PosNoticeCard* card = harness.notices().currentCard();
    return card ? card->content()->text() : QString();
  }
  // A visible button of the window with this text.
  QPushButton* button(const QString& text) {
    for (auto* b : harness.window().findChildren<QPushButton*>()) {
      if (b->text() == text && b->isVisible()) return b;
    }
    return nullptr;
  }

  WidgetHarness harness;
  FixedClock clock{DateTime::local(2026, 3, 5, 12, 0)};
  MemoryLogger logger;
  MemoryPreferences preferences;
  OpenFence fence;
  // Declared last because it takes the members above by their names; it is therefore also
  // destroyed first.
  ShopServicesComposition hub{preferences, fence.fence, harness.scheduler(), clock, logger};
};

}  // namespace tamberlo::testing
