#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <any>
#include <vector>

#include "platform/async/future.hpp"
#include "ui/navigation/pop_guard.hpp"

namespace tamberlo {

// Pages, dialogs and sheets are modal; popups (menus and the like) are not.
enum class RouteKind { page, dialog, sheet, popup };

// One entry of a navigator's stack: the widget it shows, its pop guards and
// the futures of its result and of its leaving the screen.
class PosRoute : public QObject {
  Q_OBJECT

 public:
  PosRoute(QWidget* content, QWidget* container, RouteKind kind, bool barrierDismissible);

  QWidget* content() const { return content_; }
  QWidget* container() const { return container_; }
  RouteKind kind() const { return kind_; }
  bool isModal() const { return kind_ != RouteKind::popup; }
  bool barrierDismissible() const { return barrierDismissible_; }
  bool isActive() const { return active_; }

  void addPopGuard(PopGuard* guard);
  void removePopGuard(PopGuard* guard);
  const std::vector<PopGuard*>& popGuards() const { return guards_; }
  // True when every guard allows a pop; tells each refusing guard.
  bool willPop();

  // The value the route was popped with (empty when none or removed).
  Future<std::any> result() const { return result_.future(); }
  // Done once the route has left the screen.
  Future<void> finished() const { return finished_.future(); }

 private:
  friend class PosNavigator;

  QPointer<QWidget> content_;
  QPointer<QWidget> container_;
  RouteKind kind_;
  bool barrierDismissible_;
  bool active_ = true;
  std::vector<PopGuard*> guards_;
  Promise<std::any> result_;
  Promise<void> finished_;
};

}  // namespace tamberlo
