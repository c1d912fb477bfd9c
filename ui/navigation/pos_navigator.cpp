/*
 * Keeps a stack of routes and shows the topmost page with whatever lies above it. Every change
 * runs in one order: the stack is altered, relayout shows and hides the widgets, the observers are
 * told, and a route that left is retired. Retiring hides the widget at once but leaves the result
 * and the deletion to the scheduler. maybePop asks the route's guards before it pops, and a tap on
 * a barrier goes through it. A property on each container leads from a widget back to its route.
 */
#include "ui/navigation/pos_navigator.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/frames/pos_embedded_workspace.hpp"
#include "ui/frames/pos_workspace.hpp"
#include "ui/navigation/escape_back.hpp"

namespace tamberlo {
namespace {

constexpr const char* kRouteProperty = "_tamberloRoute";
// Black at alpha 0x8A, which is 138 of 255 or about 54 percent.
constexpr QRgb kBarrier = 0x8A000000;
constexpr int kDialogInsetY = 24;
constexpr int kSheetMaxWidth = 640;

// Dims the page below a dialog or sheet; a press outside the content may
// dismiss the route.
class RouteBarrier : public QWidget {
 public:
  RouteBarrier(PosNavigator* navigator, QWidget* content) : QWidget(navigator), content_(content) {
    content->setParent(this);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgba(kBarrier)); }
  void mousePressEvent(QMouseEvent* event) override {
    // A press that the content ignored arrives here too. Accepting it keeps it from passing on to
    // the navigator.
    event->accept();
    if (content_ && content_->geometry().contains(event->position().toPoint())) return;
    PosRoute* route = PosNavigator::routeOf(this);
    auto* navigator = qobject_cast<PosNavigator*>(parentWidget());
    // maybePop takes whatever is on top, so a press on a lower barrier would otherwise close
    // another route.
    if (route && navigator && route->barrierDismissible() && navigator->top() == route) navigator->maybePop();
  }

 private:
  QPointer<QWidget> content_;
};

}  // namespace

PosNavigator::PosNavigator(Scheduler& scheduler, QWidget* parent) : QWidget(parent), scheduler_(scheduler) {}

PosNavigator::~PosNavigator() {
  // Deleting a route also removes it from the navigator's children, so the search below finds just
  // the retired ones.
  for (PosRoute* route : routes_) delete route;
  // Retired routes whose clean-up task has not run (the loop may never run it).
  qDeleteAll(findChildren<PosRoute*>(Qt::FindDirectChildrenOnly));
}

// Where the hub applies, the widget it returns becomes the route's content, so content() may
// differ from the widget given to push.
QWidget* PosNavigator::frameForWorkspace(QWidget* content) const {
  if (!hub_ || !qobject_cast<PosWorkspace*>(content) || PosEmbeddedWorkspace::active(this)) return content;
  return hub_(content);
}

// A page is its own container, while the other kinds get a barrier that takes the content as its
// child. Either way the container is a direct child of the navigator, which routeOf relies on.
PosRoute* PosNavigator::makeRoute(QWidget* content, RouteKind kind, bool barrierDismissible) {
  if (kind == RouteKind::page) content = frameForWorkspace(content);
  QWidget* container = content;
  if (kind == RouteKind::page) {
    content->setParent(this);
  } else {
    container = new RouteBarrier(this, content);
  }
  auto* route = new PosRoute(content, container, kind, barrierDismissible);
  // The navigator owns its routes, the retired ones too until they are gone.
  route->setParent(this);
  container->setProperty(kRouteProperty, QVariant::fromValue(static_cast<void*>(route)));
  return route;
}

PosRoute* PosNavigator::push(QWidget* content, RouteKind kind, bool barrierDismissible) {
  PosRoute* route = makeRoute(content, kind, barrierDismissible);
  routes_.push_back(route);
  relayout();
  // The loop runs over a copy because an observer may add or remove observers while it is told,
  // which would invalidate iterators into observers_.
  for (NavigatorObserver* o : std::vector(observers_)) o->didPush(route);
  return route;
}

void PosNavigator::pop(std::any result) {
  if (routes_.empty()) return;
  PosRoute* route = routes_.back();
  routes_.pop_back();
  relayout();
  for (NavigatorObserver* o : std::vector(observers_)) o->didPop(route);
  retire(route, std::move(result));
}

bool PosNavigator::maybePop(std::any result) {
  PosRoute* route = top();
  if (!route || routes_.size() < 2) return false;
  if (!route->willPop()) return false;
  // Guards are outside code and could change the stack while they are asked. Without this check
  // pop would take a route whose guards were never consulted.
  if (top() != route) return false;
  pop(std::move(result));
  return true;
}

void PosNavigator::remove(PosRoute* route) {
  auto it = std::find(routes_.begin(), routes_.end(), route);
  if (it == routes_.end()) return;
  routes_.erase(it);
  relayout();
  for (NavigatorObserver* o : std::vector(observers_)) o->didRemove(route);
  retire(route, {});
}

// The new route takes the old one's slot, kind and dismissibility, so the routes above it stay
// where they are. Returns null when the old route is not on the stack.
PosRoute* PosNavigator::replace(PosRoute* oldRoute, QWidget* content) {
  auto it = std::find(routes_.begin(), routes_.end(), oldRoute);
  if (it == routes_.end()) return nullptr;
  PosRoute* route = makeRoute(content, oldRoute->kind(), oldRoute->barrierDismissible());
  *it = route;
  relayout();
  for (NavigatorObserver* o : std::vector(observers_)) o->didReplace(route, oldRoute);
  retire(oldRoute, {});
  return route;
}

void PosNavigator::retire(PosRoute* route, std::any result) {
  route->active_ = false;
  if (route->container_) route->container_->hide();
  auto value = std::make_shared<std::any>(std::move(result));
  // Either task may come after the navigator, and so the route, went.
  QPointer<PosRoute> retired(route);
  scheduler_.microtask([retired, value] {
    if (retired) retired->result_.setValue(*value);
  });
  // The widget goes once the current event is over; then the route is done.
  scheduler_.post([retired] {
    if (!retired) return;
    if (retired->container_) retired->container_->deleteLater();
    // The container is hidden by now but only scheduled for deletion, so whoever waits on this
    // must not count on it being destroyed.
    retired->finished_.setValue();
    retired->deleteLater();
  });
}

PosRoute* PosNavigator::top() const { return routes_.empty() ? nullptr : routes_.back(); }

void PosNavigator::addObserver(NavigatorObserver* observer) {
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) observers_.push_back(observer);
}

void PosNavigator::removeObserver(NavigatorObserver* observer) { std::erase(observers_, observer); }

PosNavigator* PosNavigator::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* navigator = qobject_cast<PosNavigator*>(const_cast<QWidget*>(w))) return navigator;
  }
  return nullptr;
}

// Each step starts from the parent of the navigator just found, since of() begins with the widget
// itself and would find the same one again.
PosNavigator* PosNavigator::rootOf(const QWidget* widget) {
  PosNavigator* found = nullptr;
  for (PosNavigator* n = of(widget); n; n = of(n->parentWidget())) found = n;
  return found;
}

// Climbs to the nearest container, so inside a nested navigator the inner route is the answer. The
// parent check passes over a container that no longer sits directly in a navigator.
PosRoute* PosNavigator::routeOf(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant v = w->property(kRouteProperty);
    if (v.isValid() && qobject_cast<PosNavigator*>(w->parentWidget())) {
      return static_cast<PosRoute*>(v.value<void*>());
    }
  }
  return nullptr;
}

void PosNavigator::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

// The window can change between shows, so the filter moves along with the navigator and sits on
// one window at a time.
void PosNavigator::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QWidget* shownIn = window();
  if (shownIn == this || shownIn == watchedWindow_) return;
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
  watchedWindow_ = shownIn;
  watchedWindow_->installEventFilter(this);
}

bool PosNavigator::eventFilter(QObject* watched, QEvent* event) {
  if (watched != watchedWindow_ || event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // Auto-repeat is left out, or holding Esc down would close one route after another.
  if (key->key() != Qt::Key_Escape || key->isAutoRepeat()) return false;
  // The outermost navigator holds what lies on top.
  if (rootOf(this) != this) return false;
  return leaveTopRouteOnEscape(*this);
}

void PosNavigator::relayout() {
  // The top page and everything above it are shown; pages below are hidden.
  size_t firstShown = 0;
  // Testing before the decrement keeps the unsigned index from wrapping on an empty stack. For
  // page, page, dialog this gives 1: the first page is hidden, the other two are shown. With no
  // page at all it stays 0 and everything shows.
  for (size_t i = routes_.size(); i-- > 0;) {
    if (routes_[i]->kind() == RouteKind::page) {
      firstShown = i;
      break;
    }
  }
  for (size_t i = 0; i < routes_.size(); ++i) {
    PosRoute* route = routes_[i];
    QWidget* container = route->container();
    if (!container) continue;
    if (i < firstShown) {
      container->hide();
      continue;
    }
    container->setGeometry(rect());
    if (route->kind() != RouteKind::page) placeOverlay(route);
    container->show();
    // Raised in stack order, so the top route ends up above its siblings.
    container->raise();
  }
}

void PosNavigator::placeOverlay(PosRoute* route) {
  QWidget* content = route->content();
  if (!content) return;
  const QSize hint = content->sizeHint().expandedTo(content->minimumSizeHint());
  if (route->kind() == RouteKind::sheet) {
    // In an 800 by 600 navigator a sheet is 640 wide at x = 80 and touches the bottom edge; one
    // 200 high starts at y = 400.
    const int w = std::min(width(), kSheetMaxWidth);
    const int h = std::min(height(), content->hasHeightForWidth() ? content->heightForWidth(w) : hint.height());
    content->setGeometry((width() - w) / 2, height() - h, w, h);
    return;
  }
  // An 800 by 600 navigator leaves 720 by 552 for a dialog, so a hint of 900 by 300 without bounds
  // of its own becomes 720 by 300 at (40, 150). The zero floor matters when the navigator is
  // narrower than both insets.
  const int maxW = std::max(0, width() - 2 * kDialogInsetX);
  // The width the dialog will have once its own bounds apply (a fixed or a
  // minimum width): its height is asked for that width, or wrapped rows of
  // a narrower dialog would not get their room.
  const int w = std::clamp(std::min(hint.width(), maxW), content->minimumWidth(),
                           std::max(content->minimumWidth(), content->maximumWidth()));
  const int wantH = content->hasHeightForWidth() ? content->heightForWidth(w) : hint.height();
  const int h = std::min(wantH, std::max(0, height() - 2 * kDialogInsetY));
  content->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

}  // namespace tamberlo
