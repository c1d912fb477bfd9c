#include "app/customer_display_windows.hpp"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "app/customer_display_placement.hpp"
#include "features/customer_display/customer_display_page.hpp"

namespace tamberlo {
namespace {

constexpr const char* kWindowTitle = "TAMBERLO · จอลูกค้า";

CustomerDisplayPlacement placementBeside(const QWidget* till) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  std::vector<DisplayScreenArea> areas;
  int tillScreen = 0;
  for (QScreen* screen : screens) {
    if (till && screen == till->screen()) tillScreen = int(areas.size());
    areas.push_back({.geometry = screen->geometry(), .available = screen->availableGeometry()});
  }
  return placeCustomerDisplay(areas, tillScreen, till ? till->frameGeometry() : QRect());
}

// The window system's frame comes on top of the geometry: the frame,
// title bar included, goes where the placement says.
void keepFrameWithin(QWidget* window, const QRect& place) {
  const QRect frame = window->frameGeometry();
  const QRect inner = window->geometry();
  const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                         frame.bottom() - inner.bottom());
  if (!margins.isNull()) window->setGeometry(place.marginsRemoved(margins));
}

}  // namespace

CustomerDisplayWindows::CustomerDisplayWindows(TillProviders& hub, Scheduler& scheduler, const Clock& clock,
                                               const AssetBundle& assets, DevicePaymentQrStore& paymentQrs,
                                               std::function<QWidget*()> tillWindow)
    : hub_(hub),
      scheduler_(scheduler),
      clock_(clock),
      assets_(assets),
      paymentQrs_(paymentQrs),
      tillWindow_(std::move(tillWindow)) {}

CustomerDisplayWindows::~CustomerDisplayWindows() { delete window_.data(); }

QWidget* CustomerDisplayWindows::page() {
  CustomerDisplayServices services{scheduler_, clock_, assets_,
                                   [this](std::string channelId, std::string storeId) {
                                     return paymentQrs_.load(std::move(channelId), std::move(storeId));
                                   },
                                   reducedMotion_};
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
  QWidget* till = tillWindow_ ? tillWindow_() : QApplication::activeWindow();
  const CustomerDisplayPlacement place = placementBeside(till);
  window_->setGeometry(place.geometry);
  if (place.fullScreen) {
    window_->showFullScreen();
    return Future<CustomerDisplayOpenResult>::value({.opened = true});
  }
  if (place.belowTill) window_->setAttribute(Qt::WA_ShowWithoutActivating);
  window_->show();
  keepFrameWithin(window_, place.geometry);
  if (place.belowTill && till) {
    till->raise();
    till->activateWindow();
  }
  return Future<CustomerDisplayOpenResult>::value({.opened = true});
}

}  // namespace tamberlo
