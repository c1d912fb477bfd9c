/*
 * Runs widgets in a test window whose time and metrics the test controls. The shared application
 * is made once, before the first test, and each harness then builds its own window, notice host
 * and navigator. Changes made through the harness end in settle, so a test sees their outcome as
 * soon as the call returns.
 */
#include "tests/support/widget_harness.hpp"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QTest>

#include "tests/support/test_dirs.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/notices/pos_notice_host.hpp"
#include "ui/theme/pos_fonts.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo::testing {
namespace {

// Tests may build a widget before any harness: every program that uses the
// harness gets the application before its first test.
class ApplicationFirst : public ::testing::Environment {
 public:
  void SetUp() override { testApplication(); }
};

// Runs during static initialisation, before main; GoogleTest takes ownership of the environment
// and calls SetUp when the tests run.
const auto* const kApplicationFirst = ::testing::AddGlobalTestEnvironment(new ApplicationFirst);

}  // namespace

QString sourceDir() { return QString::fromStdString(testSourceDir()); }

QString binaryDir() { return QString::fromStdString(testBinaryDir()); }

QApplication& testApplication() {
  // QApplication keeps referring to argc and argv after its constructor, so they must live as long
  // as it does.
  static int argc = 1;
  static char name[] = "tamberlo_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // Must come before the constructor, which reads the variable to choose the platform; a value
    // already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* a = new QApplication(argc, argv);
    registerPosFonts(QDir(sourceDir()).filePath("assets"));
    PosTheme::apply(*a);
    return a;
  }();
  return *app;
}

const AssetBundle& testAssets() {
  static const AssetBundle assets(sourceDir());
  return assets;
}

WidgetHarness::WidgetHarness(QSize size, WindowMetrics metrics) {
  testApplication();
  // The window's size replaces whatever size the caller's metrics carried.
  metrics.size = QSizeF(size);
  metrics_.set(metrics);
  window_ = std::make_unique<QWidget>();
  metrics_.provideFor(window_.get());
  notices_ = new PosNoticeHost(scheduler_, window_.get());
  navigator_ = new PosNavigator(scheduler_);
  notices_->setChild(navigator_);
  window_->setFixedSize(size);
  notices_->setGeometry(0, 0, size.width(), size.height());
  window_->show();
  settle();
}

WidgetHarness::~WidgetHarness() {
  // The widgets go while the scheduler and metrics still exist, and settling then runs what their
  // destruction left queued.
  window_.reset();
  settle();
}

void WidgetHarness::pushPage(QWidget* page) {
  navigator_->push(page);
  settle();
}

void WidgetHarness::setMetrics(const WindowMetrics& metrics) {
  WindowMetrics m = metrics;
  m.size = QSizeF(window_->size());
  metrics_.set(m);
  settle();
}

void WidgetHarness::resize(QSize size) {
  window_->setFixedSize(size);
  notices_->setGeometry(0, 0, size.width(), size.height());
  WindowMetrics m = metrics_.current();
  m.size = QSizeF(size);
  metrics_.set(m);
  settle();
}

void WidgetHarness::advance(std::chrono::milliseconds d) {
  scheduler_.advance(d);
  settle();
}

void WidgetHarness::settle() {
  // Work run in one round can queue more for the next, hence several. Deferred deletes are sent by
  // name because processEvents alone does not deliver them outside an event loop.
  for (int round = 0; round < 4; ++round) {
    scheduler_.runUntilIdle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

void WidgetHarness::click(QWidget* widget) {
  QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  settle();
}

QImage WidgetHarness::grab() {
  settle();
  return window_->grab().toImage();
}

QString WidgetHarness::savePng(const QString& name) { return savePng(window_.get(), name); }

QString WidgetHarness::savePng(QWidget* widget, const QString& name) {
  settle();
  const QDir dir(QDir(binaryDir()).filePath("screenshots"));
  dir.mkpath(".");
  const QString path = dir.filePath(name + ".png");
  widget->grab().save(path, "PNG");
  return path;
}

}  // namespace tamberlo::testing
