#include "app/store_start_check.hpp"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <memory>

#include "app/main_window_frame.hpp"
#include "app/splash_screen.hpp"
#include "app/tamberlo_app.hpp"
#include "platform/async/background.hpp"
#include "platform/async/qt_scheduler.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo {
namespace {

// The splash with a line under it, where the main window will open.
std::unique_ptr<QWidget> storeCheckWindow(Scheduler& scheduler, const AssetBundle& assets) {
  auto window = std::make_unique<SplashScreen>(scheduler, assets, nullptr, qs(StoreStartCheck::kWaitingText));
  window->setWindowTitle(TamberloApp::kTitle);
  // Its close is told by the check's answer, which ends the start.
  window->setAttribute(Qt::WA_QuitOnClose, false);
  QRect frame(10, 10, 1280, 720);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    frame = mainWindowFrame(screen->availableGeometry(), frame.size(), frame.topLeft());
  }
  window->setGeometry(frame);
  return window;
}

}  // namespace

bool checkStoreFilesAhead(const AppSupportDirectory& dataFolder, const AssetBundle& assets,
                          const std::function<void(const std::string&)>& check) {
  std::vector<std::string> files;
  for (const char* name : StoreStartCheck::kStoreFiles) files.push_back((dataFolder.path() / name).string());
  QtScheduler scheduler;
  std::unique_ptr<QWidget> window;
  {
    QEventLoop loop;
    Future<void> checked = runInBackground(scheduler, [files, check] {
      for (const std::string& file : files) check(file);
    });
    checked.onComplete([&loop](const Future<void>&) { loop.quit(); });
    TimerHandle showing = scheduler.after(StoreStartCheck::kWindowAfter, [&] {
      window = storeCheckWindow(scheduler, assets);
      window->show();
    });
    if (!checked.isDone()) loop.exec();
    showing.cancel();
  }
  // Nothing else hides it: a hidden window was closed.
  const bool closed = window && window->isHidden();
  // Gone before the scheduler its spinner turns on.
  window.reset();
  return !closed;
}

}  // namespace tamberlo
