#include "ui/navigation/escape_back.hpp"

#include "ui/app_bar/pos_app_bar_icon_button.hpp"
#include "ui/app_bar/pos_back_button.hpp"
#include "ui/navigation/pos_navigator.hpp"

namespace tamberlo {

bool leaveTopRouteOnEscape(PosNavigator& navigator) {
  PosRoute* route = navigator.top();
  if (!route || !navigator.canPop()) return false;
  if (route->kind() != RouteKind::page) {
    // One that must be answered has no way out but its buttons.
    if (!route->barrierDismissible()) return false;
    navigator.maybePop();
    return true;
  }
  QWidget* page = route->container();
  if (!page) return false;
  // The arrow may do more than pop (a wizard steps back): it is pressed.
  for (PosBackButton* back : page->findChildren<PosBackButton*>()) {
    if (!back->isVisibleTo(page) || !back->button()->isEnabled()) continue;
    back->button()->click();
    return true;
  }
  return false;
}

}  // namespace tamberlo
