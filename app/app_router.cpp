/*
 * Keeps one root page on a navigator together with a record of the location it stands for. go and
 * replace, and refresh when the redirect changes the outcome, end in show, which builds the page,
 * records the location and swaps the root. push bypasses show and stacks a page without touching
 * current_, previous_ or extra_. Each location goes through resolveLocation with a fresh snapshot
 * of the inputs, so the redirect rules apply to pushed pages as well.
 */
#include "app/app_router.hpp"

#include <QResizeEvent>

#include "app/route_pages.hpp"
#include "core/router/customer_display_launch.hpp"
#include "ui/navigation/pos_keyboard_navigator_observer.hpp"
#include "ui/navigation/pos_navigator.hpp"

namespace tamberlo {

std::string AppRouter::initialLocation(const std::string& platformInitialRoute) {
  // An empty route and "/" both count as none given: "/till" comes back unchanged, while "" and
  // "/" fall through to the launch check.
  if (!platformInitialRoute.empty() && platformInitialRoute != "/") return platformInitialRoute;
  return isCustomerDisplayLaunch(platformInitialRoute) ? "/customer-display" : "/login";
}

AppRouter::AppRouter(Scheduler& scheduler, RouterInputs inputs, UrlLauncher& urlLauncher,
                     const std::string& initialLocation, std::function<QWidget*()> customerDisplayPage, QWidget* parent,
                     AuthPages authPages)
    : QWidget(parent),
      scheduler_(scheduler),
      inputs_(inputs),
      urlLauncher_(urlLauncher),
      customerDisplayPage_(std::move(customerDisplayPage)),
      authPages_(std::move(authPages)),
      navigator_(new PosNavigator(scheduler, this)),
      keyboardObserver_(std::make_unique<PosKeyboardNavigatorObserver>(*navigator_, scheduler)) {
  // A workspace page pushed outside the back office still shows in its hub.
  navigator_->setWorkspaceHub([this](QWidget* detail) {
    return adminHub_ ? adminHub_(detail, {}) : workspacePage(WorkspacePage::adminPage, RouteMatch{}, detail);
  });
  subscriptions_.push_back(inputs_.session.listen([this](const auto&) { refresh(); }));
  subscriptions_.push_back(inputs_.staffPermissions.listen([this](const auto&) { refresh(); }));
  subscriptions_.push_back(inputs_.catalogReady.listen([this](const auto&) { refresh(); }));
  // Runs before a caller can reach useTillPage or its siblings, so the first page has only the
  // builders passed to the constructor.
  go(initialLocation);
}

AppRouter::~AppRouter() {
  subscriptions_.clear();
  // The observer leaves the navigator before the navigator goes.
  keyboardObserver_.reset();
}

void AppRouter::go(const std::string& location, QVariant extra) {
  show(resolveLocation(location, inputs_.snapshot()), std::move(extra));
}

QWidget* AppRouter::page() const {
  PosRoute* top = navigator_->top();
  return top ? top->content() : nullptr;
}

void AppRouter::refresh() {
  ++refreshCount_;
  ResolvedLocation resolved = resolveLocation(current_.text, inputs_.snapshot());
  // The page on screen stays when the redirect keeps it where it is.
  if (resolved.text == current_.text && resolved.match == current_.match && navigator_->top()) return;
  // extra_ goes along, so the page built after a refresh still gets the argument given to go.
  // Pages pushed on top are removed by show.
  show(std::move(resolved), extra_);
}

void AppRouter::replace(const std::string& location) {
  // show records the location being left. With previous_ at "/a" and "/b" on screen, replace("/c")
  // makes show store "/b"; putting "/a" back lets back() skip "/b".
  const std::string previous = previous_;
  show(resolveLocation(location, inputs_.snapshot()), {});
  previous_ = previous;
}

Future<void> AppRouter::push(const std::string& location, QVariant extra) {
  return navigator_->push(routePage(resolveLocation(location, inputs_.snapshot()), extra, pageContext()))->finished();
}

RoutePageContext AppRouter::pageContext() {
  return {.urlLauncher = urlLauncher_,
          .go = [this](const std::string& location) { go(location); },
          .customerDisplayPage = customerDisplayPage_,
          .push = [this](const std::string& location, QVariant extra) { push(location, std::move(extra)); },
          .back = [this] { back(); },
          .authPages = authPages_,
          .accountingShareViewerPage = accountingShareViewerPage_,
          .memberJoinPage = memberJoinPage_,
          .priceCheckPage = priceCheckPage_,
          .workspacePages = workspacePages_,
          .adminHub = adminHub_};
}

void AppRouter::useTillPage(TillPageBuilder tillPage) {
  workspacePages_.use(WorkspacePage::tillPage, [this, tillPage = std::move(tillPage)](
                                                   const RouteMatch&, std::function<void(const std::string&)> go) {
    return tillPage(std::move(go), [this](const std::string& location) { push(location); });
  });
}

WorkspaceRouting AppRouter::routing() {
  return {.go = [this](const std::string& location) { go(location); },
          .push = [this](const std::string& location) { return push(location); },
          .back = [this] { back(); },
          .popOrGo =
              [this](const std::string& location) {
                if (navigator_->canPop()) {
                  navigator_->maybePop();
                } else {
                  go(location);
                }
              },
          .replace = [this](const std::string& location) { replace(location); },
          .currentPath = [this] { return current_.location.path; }};
}

void AppRouter::back() {
  // A page pushed over the current location goes back to the page beneath
  // it; the location on record is still that page's.
  if (navigator_->depth() > 1) {
    navigator_->maybePop();
    return;
  }
  // show then records the location being left: going back from "/b" to "/a" makes "/b" the
  // previous one, so a second back returns there.
  go(previous_.empty() ? "/till" : previous_);
}

void AppRouter::show(ResolvedLocation resolved, QVariant extra) {
  // The page has to be built before resolved and extra are moved from below. A builder that asks
  // for the current path at this point still gets the old one.
  QWidget* page = routePage(resolved, extra, pageContext());
  // The first show leaves previous_ empty, and a refresh that changes the match but not the text
  // does not make a location its own predecessor.
  if (!current_.text.empty() && current_.text != resolved.text) previous_ = current_.text;
  current_ = std::move(resolved);
  extra_ = std::move(extra);
  while (navigator_->depth() > 1) navigator_->remove(navigator_->routes().back());
  if (PosRoute* root = navigator_->top()) {
    navigator_->replace(root, page);
  } else {
    navigator_->push(page);
  }
}

void AppRouter::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  navigator_->setGeometry(rect());
}

}  // namespace tamberlo
