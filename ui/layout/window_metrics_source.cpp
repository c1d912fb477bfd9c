/*
 * Ties metrics sources to widgets. A scope widget carries a pointer to its source in a dynamic
 * property, and lookups climb the parent chain to the nearest one. Event filters do the rest: one
 * copies a window's size into the source, another waits for a widget's first show before it
 * listens.
 */
#include "ui/layout/window_metrics_source.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QWidget>

#include "platform/state/qt_subscription.hpp"

namespace tamberlo {
namespace {

constexpr const char* kScopeProperty = "_tamberloMetricsSource";

// Subscribes once the widget is shown, when its scope is known.
class MetricsWatcher : public QObject {
 public:
  MetricsWatcher(QWidget* widget, std::function<void()> onChange)
      : QObject(widget), widget_(widget), onChange_(std::move(onChange)) {
    widget->installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show && !subscribed_) {
      // Set before the callback runs, so a later show does not subscribe a second time.
      subscribed_ = true;
      if (WindowMetricsSource* source = WindowMetricsSource::of(widget_)) {
        bindToLifetime(this, source->listen([this](const WindowMetrics&) { onChange_(); }));
      }
      // Runs without a source too, so a widget outside every scope still gets its first call.
      onChange_();
    }
    return false;
  }

 private:
  QWidget* widget_;
  std::function<void()> onChange_;
  bool subscribed_ = false;
};

}  // namespace

// Copies the window's size into the source on every resize.
class WindowMetricsSource::Follower : public QObject {
 public:
  Follower(WindowMetricsSource& source, QWidget* window) : QObject(window), source_(source), window_(window) {
    window->installEventFilter(this);
    sync();
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) sync();
    return false;
  }

 private:
  void sync() {
    // Starts from the current metrics, so insets, keyboard and text scale stay as they were set.
    WindowMetrics m = source_.current();
    m.size = QSizeF(window_->size());
    m.devicePixelRatio = window_->devicePixelRatioF();
    source_.set(m);
  }

  WindowMetricsSource& source_;
  QWidget* window_;
};

WindowMetricsSource::WindowMetricsSource(WindowMetrics initial) : holder_(initial) {}

// The window owns the follower, which holds a reference to this source and so must go with it. If
// the window went first, the QPointer is null and the delete does nothing.
WindowMetricsSource::~WindowMetricsSource() { delete follower_.data(); }

void WindowMetricsSource::hideSoftKeyboard() {
  if (auto* input = QGuiApplication::inputMethod()) input->hide();
}

void WindowMetricsSource::provideFor(QWidget* scope) {
  // A plain pointer that owns nothing: the source must outlive lookups from inside the scope.
  scope->setProperty(kScopeProperty, QVariant::fromValue(static_cast<void*>(this)));
}

WindowMetricsSource* WindowMetricsSource::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant v = w->property(kScopeProperty);
    if (v.isValid()) return static_cast<WindowMetricsSource*>(v.value<void*>());
  }
  return nullptr;
}

WindowMetrics WindowMetricsSource::at(const QWidget* widget) {
  if (WindowMetricsSource* source = of(widget)) return source->current();
  // A null widget ends up here and gets the default 1280 by 720.
  WindowMetrics m;
  if (widget) {
    m.size = QSizeF(widget->window()->size());
    m.devicePixelRatio = widget->devicePixelRatioF();
  }
  return m;
}

void WindowMetricsSource::watch(QWidget* widget, std::function<void()> onChange) {
  new MetricsWatcher(widget, std::move(onChange));
}

void WindowMetricsSource::follow(QWidget* window) {
  delete follower_.data();
  follower_ = new Follower(*this, window);
}

}  // namespace tamberlo
