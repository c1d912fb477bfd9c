#pragma once

#include <QApplication>
#include <QTest>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "features/till/header/customer_display_header_button.hpp"
#include "features/till/header/status_header_button.hpp"
#include "features/till/header/sync_header_button.hpp"
#include "tests/features/till/till_page_world.hpp"
#include "tests/support/sale_queue_world.hpp"

namespace tamberlo::testing {

// The till page with its header tools over scripted sync sources and
// device probes; the sale queue starts hydrated and empty.
class TillHeaderWorld : public TillPageWorld {
 public:
  explicit TillHeaderWorld(QSize size = {1280, 720}) : TillPageWorld(size) {
    auto hydrated = hub.saleQueueProvider().hydrate(kShop);
    harness.settle();
    harness.advance(std::chrono::milliseconds(1));
  }

  TillPage* mountHeader() { return mount(); }

  template <class W>
  W* tool(const char* key) {
    return page->findChild<W*>(key);
  }
  SyncHeaderButton* syncTool() { return tool<SyncHeaderButton>("sale_header_sync"); }
  StatusHeaderButton* devicesTool() { return tool<StatusHeaderButton>("sale_header_devices"); }
  CustomerDisplayHeaderButton* displayTool() {
    return tool<CustomerDisplayHeaderButton>("sale_header_customer_display");
  }
  QColor dot(const char* key) { return page->findChild<QWidget*>(key)->property("dotColor").value<QColor>(); }

  // Stores a sale of the shop that waits for its upload.
  void waitingBill(const std::string& id, const std::string& storeId = kShop) {
    auto stored = hub.saleQueueProvider().enqueue(sampleSale(id, storeId));
    harness.settle();
    harness.advance(std::chrono::milliseconds(1));
  }

  void press(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    harness.settle();
  }
  // The dialog on top of the root navigator, when one is open.
  template <class W = QWidget>
  W* dialog(const char* name) {
    return harness.window().findChild<W*>(name);
  }
};

}  // namespace tamberlo::testing
