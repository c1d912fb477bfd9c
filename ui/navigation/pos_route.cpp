/*
 * Keeps a route's widgets and its pop guards, which it does not own: a guard must be removed
 * before it is destroyed.
 */
#include "ui/navigation/pos_route.hpp"

#include <algorithm>

namespace tamberlo {

PosRoute::PosRoute(QWidget* content, QWidget* container, RouteKind kind, bool barrierDismissible)
    : content_(content), container_(container), kind_(kind), barrierDismissible_(barrierDismissible) {}

void PosRoute::addPopGuard(PopGuard* guard) {
  if (std::find(guards_.begin(), guards_.end(), guard) == guards_.end()) guards_.push_back(guard);
}

void PosRoute::removePopGuard(PopGuard* guard) { std::erase(guards_, guard); }

bool PosRoute::willPop() {
  // Refusals are collected first because onPopRefused may change guards_, which would break a loop
  // over it.
  std::vector<PopGuard*> refusing;
  for (PopGuard* guard : guards_) {
    if (!guard->canPop()) refusing.push_back(guard);
  }
  for (PopGuard* guard : refusing) guard->onPopRefused();
  return refusing.empty();
}

}  // namespace tamberlo
