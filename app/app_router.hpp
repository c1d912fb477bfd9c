#pragma once

#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/route_pages.hpp"
#include "core/router/location_resolver.hpp"
#include "core/router/router_inputs.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/state/subscription.hpp"

namespace tamberlo {

class PosKeyboardNavigatorObserver;
class PosNavigator;
class UrlLauncher;

// The main window's router: opens locations through the redirect rules and
// shows the page of each on its navigator, without transitions. Every change
// of the session, the staff permissions or the catalogue-ready flag runs the
// redirect again for the location on screen.
class AppRouter : public QWidget {
  Q_OBJECT

 public:
  // "/login" unless the platform gives an initial route other than "/"; a
  // customer-display launch starts at "/customer-display".
  static std::string initialLocation(const std::string& platformInitialRoute);

  // `customerDisplayPage` builds the page of "/customer-display".
  AppRouter(Scheduler& scheduler, RouterInputs inputs, UrlLauncher& urlLauncher, const std::string& initialLocation,
            std::function<QWidget*()> customerDisplayPage = {}, QWidget* parent = nullptr, AuthPages authPages = {});
  ~AppRouter() override;

  using TillPageBuilder =
      std::function<QWidget*(std::function<void(const std::string&)> go, std::function<void(const std::string&)> push)>;
  // The builder of "/till"'s page, given the router's `go` and `push`; the
  // stand-in until one is given.
  void useTillPage(TillPageBuilder tillPage);

  void useAccountingShareViewerPage(decltype(RoutePageContext::accountingShareViewerPage) page) {
    accountingShareViewerPage_ = std::move(page);
  }
  void useMemberJoinPage(decltype(RoutePageContext::memberJoinPage) page) { memberJoinPage_ = std::move(page); }
  void usePriceCheckPage(decltype(RoutePageContext::priceCheckPage) page) { priceCheckPage_ = std::move(page); }
  // The real page of a workspace name, in place of its stand-in.
  void useWorkspacePage(WorkspacePage page, WorkspaceBuilder builder) { workspacePages_.use(page, std::move(builder)); }
  // Where the feature areas register their pages.
  WorkspacePageRegistry& workspacePages() { return workspacePages_; }
  // How the registered pages move this router.
  WorkspaceRouting routing();

  // The back-office hub around the pages of the shell, in place of its
  // stand-in.
  void useAdminHub(decltype(RoutePageContext::adminHub) hub) { adminHub_ = std::move(hub); }
  bool hasAdminHub() const { return static_cast<bool>(adminHub_); }

  // Replaces what is on screen with the page of `location`.
  void go(const std::string& location, QVariant extra = {});
  // Puts the page of `location` on top; its back button returns to the
  // page under it. The location on record stays the one below. Done once
  // the page has closed.
  Future<void> push(const std::string& location, QVariant extra = {});
  // As go, but the location on screen is not kept for back: an old link
  // that leads elsewhere leaves no entry of its own.
  void replace(const std::string& location);
  // Back from the page on top: a page pushed over the location on record
  // goes back to the page beneath it; otherwise the location shown before
  // ("/till" when there was none; signed out, that leads to the login).
  void back();

  const ResolvedLocation& current() const { return current_; }
  // Grows by one on every change the router follows.
  int refreshCount() const { return refreshCount_; }
  PosNavigator& navigator() const { return *navigator_; }
  QWidget* page() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  void show(ResolvedLocation resolved, QVariant extra);
  RoutePageContext pageContext();

  Scheduler& scheduler_;
  RouterInputs inputs_;
  UrlLauncher& urlLauncher_;
  std::function<QWidget*()> customerDisplayPage_;
  decltype(RoutePageContext::accountingShareViewerPage) accountingShareViewerPage_;
  decltype(RoutePageContext::memberJoinPage) memberJoinPage_;
  decltype(RoutePageContext::priceCheckPage) priceCheckPage_;
  WorkspacePageRegistry workspacePages_;
  decltype(RoutePageContext::adminHub) adminHub_;
  AuthPages authPages_;
  PosNavigator* navigator_;
  std::unique_ptr<PosKeyboardNavigatorObserver> keyboardObserver_;
  ResolvedLocation current_;
  std::string previous_;
  QVariant extra_;
  int refreshCount_ = 0;
  std::vector<Subscription> subscriptions_;
};

}  // namespace tamberlo
