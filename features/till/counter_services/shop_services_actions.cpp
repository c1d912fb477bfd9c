/*
 * Opens and closes the counter services and carries a filled form into the cart.
 * addServiceToCart() works out the fee charge, builds the cart lines and the request from it, and
 * hands both to commitServiceToCart(). It then leaves through leaveServicesToTill(), whatever came
 * of the commit, and posts the confirmation only when both were taken. Messages for after the
 * frame hold a messenger taken beforehand, since the widget they came from may be gone by then.
 */
#include "features/till/counter_services/shop_services_actions.hpp"

#include <QApplication>
#include <QWidget>

#include "features/hub/till_cart/till_controller.hpp"
#include "features/till/counter_services/shop_service_cart.hpp"
#include "features/till/counter_services/shop_services_display.hpp"
#include "features/till/parts/till_notice.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo {
namespace {

void dropFocus() {
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
}

}  // namespace

void openShopServicesSheet(StateHolder<bool>& overlayOpen) {
  dropFocus();
  overlayOpen.set(true);
}

bool commitServiceToCart(ShopServicesContext& services, const std::vector<CartLine>& lines,
                         const ServiceRequestRecord& request) {
  // Checked first: the cart refuses these lines without the right, and a
  // request recorded anyway would let the shop pay out money it never took.
  const bool maySell = services.permissions.value().contains(StaffPermission::sell);
  // Called without the right as well, since the refusal shown to the cashier comes from the cart.
  // It also stands before recordRequest(), so that a throw here leaves no request behind.
  services.display.cart.addServiceLines(lines);
  if (!maySell) return false;
  services.recordRequest(request);
  return true;
}

void noticeAfterFrame(ShopServicesContext& services, const QWidget* context, const QString& text, int ms) {
  std::shared_ptr<PosNoticeMessenger> messenger = PosNotice::maybeOf(context);
  if (!messenger) return;
  services.scheduler.post(
      [messenger, text, ms] { messenger->showSnackBar(SnackBar::plain(text, std::chrono::milliseconds(ms))); });
}

void addServiceToCart(QWidget* context, ShopServicesContext& services, const ServiceCartInput& input) {
  const auto& session = services.shared.sessionProvider.value();
  if (!session) {
    showTillNotice(context, "ยังไม่ได้เข้าสู่ระบบ", 4000);
    return;
  }
  const QString confirmation = qs("เพิ่ม" + std::string(thaiName(input.kind)) + " " + serviceMoney(input.amount) +
                                  " + ค่าบริการ " + serviceMoney(input.fee));
  std::shared_ptr<PosNoticeMessenger> messenger = PosNotice::maybeOf(context);
  bool recorded = false;
  // Held back until the services are left, so that a failure cannot keep the overlay over the
  // till.
  std::exception_ptr failure;
  try {
    // One time for both the cart lines and the request.
    const DateTime now = services.clock.now();
    const ShopSettings& settings = services.shared.shopSettingsProvider.value();
    const ServiceFeeCharge charge = settings.serviceFees.charge(input.kind, input.fee, settings.vatRate);
    const auto lines = serviceCartLines(input.kind, input.mainText, input.amount, charge,
                                        !serviceFeeVatEnabled(settings.serviceFees, input.kind), now);
    const auto request = serviceRequest(session->storeId, input.kind, now, input.amount, charge.feeTotal,
                                        {.customerName = input.customerName,
                                         .phone = input.phone,
                                         .bankName = input.bankName,
                                         .accountNo = input.accountNo,
                                         .accountName = input.accountName,
                                         .billRef = input.billRef});
    recorded = commitServiceToCart(services, lines, request);
  } catch (...) {
    failure = std::current_exception();
  }
  leaveServicesToTill(services, context);
  if (failure) std::rethrow_exception(failure);
  if (recorded && messenger) {
    services.scheduler.post([messenger, confirmation] { messenger->showSnackBar(SnackBar::plain(confirmation)); });
  }
}

void leaveServicesToTill(ShopServicesContext& services, QWidget* context) {
  dropFocus();
  restoreCustomerDisplayAfterServices(services.display);
  // The last use of context, ahead of the flag change, so the steps below do not depend on the
  // widget still being in place.
  PosNavigator* navigator = PosNavigator::rootOf(context);
  StateHolder<bool>& overlayOpen = services.shared.shopServicesOverlayOpenProvider;
  overlayOpen.set(false);
  // Cleared again in a posted task, which undoes a true set in the meantime.
  services.scheduler.post([&overlayOpen] { overlayOpen.set(false); });
  // Two separate tries: a throw from the navigator must not stop the route change, and neither may
  // replace the failure addServiceToCart() is about to rethrow.
  try {
    if (navigator && navigator->canPop()) navigator->pop();
  } catch (...) {
  }
  try {
    if (services.go) services.go("/till");
  } catch (...) {
  }
}

}  // namespace tamberlo
