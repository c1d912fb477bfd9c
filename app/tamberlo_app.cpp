/*
 * Assembles the main window from the inside out: the system runtime wraps the router, the demo
 * daily runtime wraps that, and the notice host takes the result as its child. The host is resized
 * by hand with the window.
 */
#include "app/tamberlo_app.hpp"

#include <QResizeEvent>

#include "app/app_router.hpp"
#include "ui/notices/pos_notice_host.hpp"

namespace tamberlo {

TamberloApp::TamberloApp(Scheduler& scheduler, RouterInputs inputs, UrlLauncher& urlLauncher,
                         const std::string& initialLocation, const AppRuntimes& runtimes,
                         std::function<QWidget*()> customerDisplayPage, QWidget* parent, AuthPages authPages)
    : QWidget(parent),
      notices_(new PosNoticeHost(scheduler, this)),
      router_(new AppRouter(scheduler, inputs, urlLauncher, initialLocation, std::move(customerDisplayPage), nullptr,
                            std::move(authPages))) {
  setWindowTitle(kTitle);
  // The callback below captures this local pointer and so does not hold the window itself.
  AppRouter* router = router_;
  QWidget* inner = runtimes.system(router_);
  notices_->setChild(runtimes.demoDaily(inner, [router] { router->go("/boot"); }));
}

void TamberloApp::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout manages the host, so without this line it would not follow the window's size.
  notices_->setGeometry(rect());
}

}  // namespace tamberlo
