#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

#include "platform/async/future.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "tests/support/worker_wait.hpp"
#include "ui/images/asset_bundle.hpp"
#include "ui/layout/window_metrics_source.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/notices/pos_notice_host.hpp"

class QApplication;

namespace tamberlo {

namespace testing {

// The one application of a test program, with the theme and the shipped
// fonts installed; QT_QPA_PLATFORM=offscreen is set by ctest.
QApplication& testApplication();
// TAMBERLO_SOURCE_DIR and TAMBERLO_BINARY_DIR, else this source tree and the
// working folder.
QString sourceDir();
QString binaryDir();
const AssetBundle& testAssets();

// A window of an exact size, offscreen, on virtual time: window metrics the
// test controls, a notice host over a root navigator, and PNG output for
// review in <binary dir>/screenshots/.
class WidgetHarness {
 public:
  explicit WidgetHarness(QSize size, WindowMetrics metrics = {});
  ~WidgetHarness();

  ManualScheduler& scheduler() { return scheduler_; }
  WindowMetricsSource& metrics() { return metrics_; }
  PosNavigator& navigator() { return *navigator_; }
  PosNoticeHost& notices() { return *notices_; }
  QWidget& window() { return *window_; }

  // Shows `page` as the root navigator's first page.
  template <class W>
  W* mount(W* page) {
    pushPage(page);
    return page;
  }
  void setMetrics(const WindowMetrics& metrics);
  void resize(QSize size);

  // Runs due work on virtual time, then Qt's pending events.
  void advance(std::chrono::milliseconds d);
  void settle();
  void click(QWidget* widget);

  QImage grab();
  // Saves the window as <binary dir>/screenshots/<name>.png; returns the path.
  QString savePng(const QString& name);
  QString savePng(QWidget* widget, const QString& name);

  // Settles until `done` answers true: for what worker threads, sockets or
  // other processes finish on real time, with a generous bound as a guard.
  bool waitUntil(const std::function<bool()>& done) {
    const bool came = turnUntil([this] { settle(); }, done);
    settle();
    return came;
  }
  // Settles until a future finished by a worker thread is done.
  template <class T>
  bool waitFor(const Future<T>& future) {
    return waitUntil([&future] { return future.isDone(); });
  }

 private:
  void pushPage(QWidget* page);

  ManualScheduler scheduler_;
  WindowMetricsSource metrics_;
  std::unique_ptr<QWidget> window_;
  PosNoticeHost* notices_;
  PosNavigator* navigator_;
};

}  // namespace testing
}  // namespace tamberlo
