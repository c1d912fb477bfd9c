#include "app/customer_display_windows.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "features/customer_display/customer_display_page.hpp"
#include "features/customer_display/reduced_motion.hpp"

namespace tamberlo {
namespace {

constexpr const char* kWindowTitle = "TAMBERLO · จอลูกค้า";
constexpr QSize kWindowSize(1280, 720);

}  // namespace

CustomerDisplayWindows::CustomerDisplayWindows(TillProviders& hub, Scheduler& scheduler, const Clock& clock,
                                               const AssetBundle& assets, DevicePaymentQrStore& paymentQrs)
    : hub_(hub), scheduler_(scheduler), clock_(clock), assets_(assets), paymentQrs_(paymentQrs) {}

CustomerDisplayWindows::~CustomerDisplayWindows() { delete window_.data(); }

QWidget* CustomerDisplayWindows::page() {
  CustomerDisplayServices services{scheduler_, clock_, assets_,
                                   [this](std::string channelId, std::string storeId) {
                                     return paymentQrs_.load(std::move(channelId), std::move(storeId));
                                   },
                                   platformReducedMotion()};
  return new CustomerDisplayPage(hub_.customerDisplayBridgeProvider(), hub_.shopSettingsProvider, std::move(services));
}

Future<CustomerDisplayOpenResult> CustomerDisplayWindows::openSeparate() {
  if (window_) {
    window_->raise();
    window_->activateWindow();
    return Future<CustomerDisplayOpenResult>::value({.opened = true});
  }
  window_ = new QWidget;
  window_->setAttribute(Qt::WA_DeleteOnClose);
  window_->setWindowTitle(kWindowTitle);
  auto* layout = new QVBoxLayout(window_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(page());
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.size() > 1) {
    window_->setGeometry(screens[1]->geometry());
    window_->showFullScreen();
  } else {
    window_->resize(kWindowSize);
    window_->show();
  }
  return Future<CustomerDisplayOpenResult>::value({.opened = true});
}

}  // namespace tamberlo
