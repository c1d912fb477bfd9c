/*
 * Checks two ways through the router for the payment settings: an old link that redirects, and a
 * pushed page that reports its close. The fixture sets a session and a ready catalog, then
 * registers a factory for each page; most give a label that carries the page's name. The PromptPay
 * route gets a redirect page that sends the router on. Tests settle the harness after navigating,
 * since pages and redirects may finish only then.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "app/app_router.hpp"
#include "features/admin/shell/settings_redirect_page.hpp"
#include "tests/support/silent_url_launcher.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/navigation/pos_navigator.hpp"

namespace tamberlo {
namespace {

// The router over the payment settings' routes, each page a marked label.
class PaymentSettingsRoutesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session_.set(StoreSession{.storeId = "0812345678", .storeName = "ร้านทดสอบ", .staffId = "s1"});
    catalogReady_.set(true);
    router_ = h_.mount(new AppRouter(h_.scheduler(), {session_, permissions_, catalogReady_}, launcher_, "/till"));
    // The hub hands the detail page back without a frame around it, so the tests read the object
    // name of the page itself.
    router_->useAdminHub([](QWidget* detail, const std::string&) { return detail ? detail : new QLabel("hub"); });
    for (const WorkspacePage name :
         {WorkspacePage::settingsPaymentsPage, WorkspacePage::settingsShopPage, WorkspacePage::settingsPointsPage}) {
      // The name is captured by copy because the factory runs after the loop variable is gone.
      router_->useWorkspacePage(name, [name](const RouteMatch&, std::function<void(const std::string&)>) {
        const QString text = QString::fromUtf8(workspacePageName(name).data(), workspacePageName(name).size());
        auto* page = new QLabel(text);
        page->setObjectName(text);
        return page;
      });
    }
    router_->useWorkspacePage(
        WorkspacePage::settingsPromptPayPage, [this](const RouteMatch&, std::function<void(const std::string&)>) {
          // replace() exchanges the entry of the old link. With go() that entry could stay behind,
          // and going back would redirect forward again.
          return new SettingsRedirectPage(h_.scheduler(), [this] { router_->replace("/admin/settings/payments"); });
        });
  }
  QString shown() { return router_->page() ? router_->page()->objectName() : QString(); }

  testing::WidgetHarness h_{QSize(1024, 640)};
  testing::SilentUrlLauncher launcher_;
  StateHolder<std::optional<StoreSession>> session_;
  StateHolder<StaffPermissionSet> permissions_{allStaffPermissions()};
  StateHolder<bool> catalogReady_;
  AppRouter* router_ = nullptr;
};

TEST_F(PaymentSettingsRoutesTest, TheOldPromptPayLinkLeadsToThePaymentsPageAndLeavesNoBackEntry) {
  router_->go("/admin/settings/points");
  router_->go("/admin/settings/promptpay");
  // The redirect runs on the scheduler and not inside go(), so the old path is still current until
  // the harness settles.
  EXPECT_EQ(router_->current().location.path, "/admin/settings/promptpay");
  h_.settle();
  EXPECT_EQ(router_->current().location.path, "/admin/settings/payments");
  EXPECT_EQ(shown(), "SettingsPaymentsPage");
  router_->back();
  h_.settle();
  EXPECT_EQ(router_->current().location.path, "/admin/settings/points");
}

TEST_F(PaymentSettingsRoutesTest, APushedPageHandsBackItsClose) {
  h_.settle();
  // Only the difference in depth counts, whatever the start has already put on the navigator.
  const int depth = router_->navigator().depth();
  Future<void> closed = router_->push("/admin/settings/payments");
  h_.settle();
  EXPECT_EQ(router_->navigator().depth(), depth + 1);
  EXPECT_EQ(router_->navigator().top()->content()->objectName(), "SettingsPaymentsPage");
  // The future stays open for as long as the page does; popping it below completes the future.
  EXPECT_FALSE(closed.isDone());
  router_->navigator().maybePop();
  h_.settle();
  EXPECT_TRUE(closed.isDone());
  // With the pushed page gone, the start location given in SetUp() is current again.
  EXPECT_EQ(router_->current().location.path, "/till");
}

}  // namespace
}  // namespace tamberlo
