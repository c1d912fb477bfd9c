/*
 * Puts the pay sheet on the navigator as a page and sends each refused back to it. The guard is a
 * child of the sheet, so it dies with the sheet and takes itself off the route then.
 */
#include "features/till/pay/pay_sheet_opener.hpp"

#include <QPointer>

#include "core/shell_errors.hpp"
#include "features/till/pay/pay_sheet.hpp"
#include "ui/navigation/pop_guard.hpp"
#include "ui/navigation/pos_navigator.hpp"

namespace tamberlo {
namespace {

// The sheet decides every back itself.
class SheetBackGuard : public QObject, public PopGuard {
 public:
  explicit SheetBackGuard(PaySheet* sheet) : QObject(sheet), sheet_(sheet) {}
  bool canPop() const override { return false; }
  void onPopRefused() override {
    if (sheet_) sheet_->onSystemBack();
  }

 private:
  QPointer<PaySheet> sheet_;
};

}  // namespace

Future<void> openPaySheet(QWidget* context, PaySheetServices services) {
  PosNavigator* navigator = PosNavigator::of(context);
  if (!navigator) return Future<void>::failed(StateError("No navigator for the pay sheet"));
  auto* sheet = new PaySheet(std::move(services));
  PosRoute* route = navigator->push(sheet, RouteKind::page);
  auto* guard = new SheetBackGuard(sheet);
  PopGuard* asGuard = guard;
  route->addPopGuard(asGuard);
  // The route is the connection's context object: if the route dies first, Qt drops the connection
  // and the lambda never touches a dangling route.
  QObject::connect(guard, &QObject::destroyed, route, [route, asGuard] { route->removePopGuard(asGuard); });
  return route->result().then([](const std::any&) {});
}

}  // namespace tamberlo
