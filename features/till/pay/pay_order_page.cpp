/*
 * Opens the order sidebar as a full page on the navigator and keeps it current while it is open.
 * The sidebar gets wrapped actions that pop the page before the sheet's own handler runs. Changes
 * of cart, delivery fee or catalogue all lead to the same refresh, which asks for a fresh view.
 * The returned future completes with the route, its result value dropped.
 */
#include "features/till/pay/pay_order_page.hpp"

#include <QPointer>
#include <QVBoxLayout>

#include "core/shell_errors.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/till/pay/pay_order_sidebar.hpp"
#include "platform/state/qt_subscription.hpp"
#include "ui/layout/window_metrics_source.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

// Pops the page's own route, then runs the sheet's handler at once.
PaySheetActions closingFirst(QWidget* page, const PaySheetActions& sheet) {
  // Becomes null once the page is destroyed, so a late close does nothing.
  QPointer<QWidget> guard(page);
  const auto close = [guard] {
    if (!guard) return;
    PosNavigator* navigator = PosNavigator::of(guard);
    // Pops only while this page is on top; otherwise another route would be removed.
    if (navigator && navigator->top() == PosNavigator::routeOf(guard)) navigator->pop();
  };
  PaySheetActions actions;
  actions.close = close;
  actions.removeTender = [close, f = sheet.removeTender](int index) {
    close();
    f(index);
  };
  // Each handler is copied into its closure, since the sheet's actions are only borrowed here.
  // Only the actions the sidebar uses are filled in; the others keep their defaults.
  for (auto [mine, theirs] :
       {std::pair{&actions.editDiscount, &sheet.editDiscount}, std::pair{&actions.clearDiscount, &sheet.clearDiscount},
        std::pair{&actions.editCoupon, &sheet.editCoupon}}) {
    *mine = [close, f = *theirs] {
      close();
      f();
    };
  }
  return actions;
}

}  // namespace

Future<void> openPayOrderPage(QWidget* context, TillSharedState& shared, TillController& cart, HttpClient* images,
                              std::function<std::optional<PaySheetView>()> view, PaySheetActions sheet) {
  PosNavigator* navigator = PosNavigator::of(context);
  if (!navigator) return Future<void>::failed(StateError("No navigator for the order page"));
  auto* page = new QWidget;
  page->setObjectName("mobile_pay_order_page");
  page->setAutoFillBackground(true);
  QPalette palette = page->palette();
  palette.setColor(QPalette::Window, pos_colors::color(pos_colors::kPage));
  page->setPalette(palette);
  auto* column = new QVBoxLayout(page);
  const int m = 8;
  const QMargins safe = WindowMetricsSource::at(context).safeInsets.toMargins();
  column->setContentsMargins(safe.left() + m, safe.top() + m, safe.right() + m, safe.bottom() + m);
  auto* sidebar =
      new PayOrderSidebar(true, images, shared.catalog.catalogIndexProvider(), closingFirst(page, sheet), page);
  column->addWidget(sidebar);
  // With no view the last shown figures stay as they are.
  const auto refresh = [sidebar, view] {
    if (const auto figures = view()) sidebar->show(*figures);
  };
  // The listeners are tied to the page because refresh holds a bare pointer to its sidebar.
  bindToLifetime(page, cart.listen([refresh](const CartState&) { refresh(); }));
  bindToLifetime(page, shared.deliveryFeeProvider.listen([refresh](double) { refresh(); }));
  bindToLifetime(page, shared.catalog.catalogRevisionProvider.listen([refresh](int64_t) { refresh(); }));
  // Fills the sidebar before the push, so the page opens with its figures in place.
  refresh();
  PosRoute* route = navigator->push(page, RouteKind::page);
  return route->result().then([](const std::any&) {});
}

}  // namespace tamberlo
