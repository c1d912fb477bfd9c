#pragma once

#include <QPointer>
#include <functional>

#include "platform/state/state_holder.hpp"
#include "ui/layout/window_metrics.hpp"

class QWidget;

namespace tamberlo {

// The one source of window metrics. The program lets it follow the main
// window; a test sets exact values; the back-office hub gives the pages of
// its detail pane a source of their own, sized to the pane.
class WindowMetricsSource {
 public:
  explicit WindowMetricsSource(WindowMetrics initial = {});
  virtual ~WindowMetricsSource();
  WindowMetricsSource(const WindowMetricsSource&) = delete;
  WindowMetricsSource& operator=(const WindowMetricsSource&) = delete;

  const WindowMetrics& current() const { return holder_.value(); }
  void set(WindowMetrics metrics) { holder_.set(metrics); }
  Subscription listen(std::function<void(const WindowMetrics&)> listener) {
    return holder_.listen(std::move(listener));
  }

  // Asks the platform to hide the soft keyboard.
  virtual void hideSoftKeyboard();

  // Makes this the source that widgets inside `scope` read.
  void provideFor(QWidget* scope);
  // The source of the nearest scope around `widget`, or none.
  static WindowMetricsSource* of(const QWidget* widget);
  // The metrics that apply at `widget`: its source's, else its window's size.
  static WindowMetrics at(const QWidget* widget);

  // Follows a top-level widget's size and pixel ratio.
  void follow(QWidget* window);

  // Calls `onChange` when `widget` is first shown and whenever the metrics
  // at it change after that, until the widget is destroyed.
  static void watch(QWidget* widget, std::function<void()> onChange);

 private:
  class Follower;

  StateHolder<WindowMetrics> holder_;
  QPointer<QObject> follower_;
};

}  // namespace tamberlo
