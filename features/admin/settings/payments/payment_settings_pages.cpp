/*
 * Connects three workspace pages to the payment settings. The payments page is built with fresh
 * services on every opening, while the PromptPay and EDC pages only redirect to it. The lambdas
 * keep copies of what they need, since they run after registration has returned.
 */
#include "features/admin/settings/payments/payment_settings_pages.hpp"

#include "features/admin/settings/payments/settings_payments_page.hpp"
#include "features/admin/shell/settings_redirect_page.hpp"
#include "ui/frames/demo_restricted_page.hpp"

namespace tamberlo {

void registerPaymentSettingsPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                                  std::function<PaymentSettingsServices(std::function<void()> back)> services) {
  // Pushed over another page it pops; on its own it returns to the back office.
  pages.use(WorkspacePage::settingsPaymentsPage, [popOrGo = base.routing.popOrGo, services](const RouteMatch&, auto) {
    return SettingsPaymentsPage::forSession(services([popOrGo] { popOrGo("/admin"); }));
  });
  auto toPayments = [base] {
    return new SettingsRedirectPage(base.scheduler,
                                    [replace = base.routing.replace] { replace("/admin/settings/payments"); });
  };
  pages.use(WorkspacePage::settingsPromptPayPage, [toPayments](const RouteMatch&, auto) { return toPayments(); });
  // The demo shop is tested on each opening, so it gets the restricted page here instead of being
  // redirected first.
  pages.use(WorkspacePage::settingsEdcPage, [base, toPayments](const RouteMatch&, auto) -> QWidget* {
    if (base.inDemoShop()) return new DemoRestrictedPage("EDC / SoftPOS");
    return toPayments();
  });
}

}  // namespace tamberlo
