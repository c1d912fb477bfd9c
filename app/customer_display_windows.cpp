/*
 * Builds customer display pages and keeps at most one separate window for them. openSeparate reads
 * the screens, asks placeCustomerDisplay for a place and only then creates the window, so a
 * refusal leaves nothing behind. `window_` is the one record of that window: closing it deletes
 * the widget, which turns the QPointer null and lets a later openSeparate build a new one.
 */
#include "app/customer_display_windows.hpp"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "app/customer_display_placement.hpp"
#include "features/customer_display/customer_display_page.hpp"

namespace tamberlo {
namespace {

constexpr const char* kWindowTitle = "TAMBERLO · จอลูกค้า";

DisplayScreens systemScreens(const QWidget* till) {
  DisplayScreens screens;
  for (QScreen* screen : QGuiApplication::screens()) {
    // The size before the push is this screen's index; with no till, or no match, `tillScreen`
    // stays 0.
    if (till && screen == till->screen()) screens.tillScreen = int(screens.areas.size());
    screens.areas.push_back({.geometry = screen->geometry(), .available = screen->availableGeometry()});
  }
  return screens;
}

// The window system's frame comes on top of the geometry: the frame,
// title bar included, goes where the placement says.
void keepFrameWithin(QWidget* window, const QRect& place) {
  const QRect frame = window->frameGeometry();
  const QRect inner = window->geometry();
  const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                         frame.bottom() - inner.bottom());
  // A 640x360 place with a 30 pixel title bar and 1 pixel edges leaves 638x329 for the content.
  if (!margins.isNull()) window->setGeometry(place.marginsRemoved(margins));
}

}  // namespace

// The services are kept as references, so they must outlive this object.
CustomerDisplayWindows::CustomerDisplayWindows(ShopServicesComposition& hub, Scheduler& scheduler, const Clock& clock,
                                               const AssetBundle& assets, DevicePaymentQrStore& paymentQrs,
                                               std::function<QWidget*()> tillWindow, ScreensOf screens)
    : hub_(hub),
      scheduler_(scheduler),
      clock_(clock),
      assets_(assets),
      paymentQrs_(paymentQrs),
      tillWindow_(std::move(tillWindow)),
      screens_(screens ? std::move(screens) : ScreensOf(systemScreens)) {}

// The window has no parent to delete it; once a closed window is gone the pointer is null and the
// delete does nothing.
CustomerDisplayWindows::~CustomerDisplayWindows() { delete window_.data(); }

QWidget* CustomerDisplayWindows::page() {
  // The load callback captures `this`, so this object must outlive the pages that use it.
  CustomerDisplayServices services{scheduler_, clock_, assets_,
                                   [this](std::string channelId, std::string storeId) {
                                     return paymentQrs_.load(std::move(channelId), std::move(storeId));
                                   },
                                   reducedMotion_};
  return new CustomerDisplayPage(hub_.customerDisplayBridgeProvider(), hub_.shopSettingsProvider, std::move(services));
}

Future<CustomerDisplayOpenResult> CustomerDisplayWindows::openSeparate() {
  if (window_) return Future<CustomerDisplayOpenResult>::value({.opened = true});
  QWidget* till = tillWindow_ ? tillWindow_() : QApplication::activeWindow();
  const DisplayScreens screens = screens_(till);
  // Without a till the placement gets an empty rectangle, and a lone screen then counts as wholly
  // free.
  const std::optional<CustomerDisplayPlacement> place =
      placeCustomerDisplay(screens.areas, screens.tillScreen, till ? till->frameGeometry() : QRect());
  if (!place) {
    return Future<CustomerDisplayOpenResult>::value(
        {.opened = false, .message = kNoRoomText, .reason = "no_secondary"});
  }
  window_ = new QWidget;
  window_->setAttribute(Qt::WA_DeleteOnClose);
  // The scanner types into the till: the display is looked at and tapped.
  window_->setAttribute(Qt::WA_ShowWithoutActivating);
  window_->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
  window_->setWindowTitle(kWindowTitle);
  auto* layout = new QVBoxLayout(window_);
  layout->setContentsMargins(0, 0, 0, 0);
  // The window keeps the size it is placed at; a screen whose content asks
  // for more (the thank-you) lays out within it instead of growing it.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  layout->addWidget(page());
  window_->setGeometry(place->geometry);
  if (place->fullScreen) {
    window_->showFullScreen();
  } else {
    window_->show();
    // Comes after show, since the window system adds the frame only to a shown window.
    keepFrameWithin(window_, place->geometry);
  }
  // Hands activation back to the till in case showing the display took it.
  if (till) till->activateWindow();
  return Future<CustomerDisplayOpenResult>::value({.opened = true});
}

void CustomerDisplayWindows::closeSeparate() {
  if (window_) window_->close();
}

}  // namespace tamberlo
