#pragma once

#include <QPointer>
#include <QWidget>
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/async/scheduler.hpp"
#include "ui/navigation/navigator_observer.hpp"
#include "ui/navigation/pos_route.hpp"

namespace tamberlo {

// A stack of routes shown without transitions: the top page fills the
// navigator, dialogs and sheets sit above it on a barrier. Results arrive on
// a later turn of the loop, never inside the pop call.
class PosNavigator : public QWidget {
  Q_OBJECT

 public:
  // Builds the back-office hub around a workspace page (the hub shows it in
  // its detail pane).
  using WorkspaceHub = std::function<QWidget*(QWidget* detail)>;
  // A dialog keeps this far from the window's left and right edges.
  static constexpr int kDialogInsetX = 40;

  explicit PosNavigator(Scheduler& scheduler, QWidget* parent = nullptr);
  ~PosNavigator() override;

  PosRoute* push(QWidget* content, RouteKind kind = RouteKind::page, bool barrierDismissible = false);
  template <class T>
  Future<std::optional<T>> pushFor(QWidget* content, RouteKind kind = RouteKind::page,
                                   bool barrierDismissible = false) {
    return push(content, kind, barrierDismissible)->result().then([](const std::any& value) {
      const T* typed = std::any_cast<T>(&value);
      return typed ? std::optional<T>(*typed) : std::optional<T>();
    });
  }

  // Pops the top route whatever its guards say.
  void pop(std::any result = {});
  // Pops the top route when it is not the only one and its guards allow it.
  bool maybePop(std::any result = {});
  void remove(PosRoute* route);
  PosRoute* replace(PosRoute* oldRoute, QWidget* content);

  PosRoute* top() const;
  int depth() const { return static_cast<int>(routes_.size()); }
  bool canPop() const { return routes_.size() > 1; }
  const std::vector<PosRoute*>& routes() const { return routes_; }

  void addObserver(NavigatorObserver* observer);
  void removeObserver(NavigatorObserver* observer);
  void setWorkspaceHub(WorkspaceHub hub) { hub_ = std::move(hub); }
  Scheduler& scheduler() const { return scheduler_; }

  // The nearest navigator around a widget, and the outermost one.
  static PosNavigator* of(const QWidget* widget);
  static PosNavigator* rootOf(const QWidget* widget);
  // The route whose widget holds `widget`.
  static PosRoute* routeOf(const QWidget* widget);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // The window's Esc that no control took (leaveTopRouteOnEscape).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* frameForWorkspace(QWidget* content) const;
  PosRoute* makeRoute(QWidget* content, RouteKind kind, bool barrierDismissible);
  void retire(PosRoute* route, std::any result);
  void relayout();
  void placeOverlay(PosRoute* route);

  Scheduler& scheduler_;
  std::vector<PosRoute*> routes_;
  std::vector<NavigatorObserver*> observers_;
  WorkspaceHub hub_;
  QPointer<QWidget> watchedWindow_;
};

}  // namespace tamberlo
