/*
 * Finds a navigator from the given widget, pushes the caller's content on it and returns the
 * route's result as an untyped future, which the header's templates turn into a typed one. The
 * navigator is looked up before a builder runs, so without one the builder is never called.
 */
#include "ui/navigation/pos_page_openers.hpp"

#include <QVBoxLayout>
#include <stdexcept>

#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/frames/pos_form_page.hpp"
#include "ui/frames/pos_workspace.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo::page_openers_detail {
namespace {

Future<std::any> noNavigator() { return Future<std::any>::failed(std::logic_error("No navigator")); }

// The result is set in a microtask and finished in a posted task, so the value is held back until
// both are done. The lambda keeps the future and not the route, because the route is deleted soon
// after it finishes.
Future<std::any> afterLeaving(PosRoute* route) {
  Future<std::any> result = route->result();
  Future<void> finished = route->finished();
  return result.then([finished](const std::any& value) { return finished.then([value] { return value; }); });
}

}  // namespace

Future<std::any> pushForm(QWidget* context, const QString& title, QWidget* form) {
  PosNavigator* navigator = PosNavigator::of(context);
  if (!navigator) return noNavigator();
  return navigator->push(new PosFormPage(title, form))->result();
}

Future<std::any> showSelection(QWidget* context, const QString& title, std::function<QWidget*(QWidget*)> builder) {
  PosNavigator* navigator = PosNavigator::of(context);
  if (!navigator) return noNavigator();
  auto* holder = new QWidget;
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  // Pushed while the holder is still empty, so that the builder can already find the new page's
  // navigator and route through the holder's parents.
  PosRoute* route = navigator->push(new PosFormPage(title, holder));
  layout->addWidget(builder(holder));
  return route->result();
}

Future<std::any> pushPage(QWidget* context, std::function<QWidget*()> builder) {
  PosNavigator* navigator = PosNavigator::of(context);
  if (!navigator) return noNavigator();
  return navigator->push(builder())->result();
}

Future<std::any> pushFullScreen(QWidget* context, const QString& title, QWidget* body) {
  PosNavigator* navigator = PosNavigator::of(context);
  if (!navigator) return noNavigator();
  PosChromeAppBar::Options bar;
  bar.background = pos_colors::color(pos_colors::kWhite);
  auto* page = new PosWorkspace(new PosChromeAppBar(title, bar), body);
  page->setBackground(pos_colors::color(pos_colors::kPage));
  return navigator->push(page)->result();
}

Future<std::any> showDialog(QWidget* context, std::function<QWidget*()> builder) {
  // On the outermost navigator the barrier also covers what lies around a nested one.
  PosNavigator* navigator = PosNavigator::rootOf(context);
  if (!navigator) return noNavigator();
  return afterLeaving(navigator->push(builder(), RouteKind::dialog, true));
}

}  // namespace tamberlo::page_openers_detail
