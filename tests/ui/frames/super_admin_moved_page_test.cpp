/*
 * Follows a page that points the user to another address, which can be opened in a browser or
 * copied, or left for the login. The fixture pushes the page over a login label and gives it a
 * launcher whose answer the test sets by hand, so the time before, after and without a successful
 * open can be told apart. The harness settles after an answer and before the notice is read.
 */
#include "ui/frames/super_admin_moved_page.hpp"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include "core/shell_errors.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/notices/pos_notice_card.hpp"
#include "ui/notices/pos_notice_host.hpp"
#include "ui/system/qt_url_launcher.hpp"
#include "ui/system/url_launcher.hpp"

namespace tamberlo {
namespace {

using testing::WidgetHarness;

// Records each address instead of opening it and returns a future that stays pending until the
// test sets a value or an error on the promise. Every call replaces that promise, so a test
// answers the latest open.
class FakeLauncher : public UrlLauncher {
 public:
  Future<void> openUrl(const std::string& text) override {
    opened.push_back(text);
    pending = Promise<void>();
    return pending.future();
  }
  std::vector<std::string> opened;
  Promise<void> pending;
};

class SuperAdminMovedPageTest : public ::testing::Test {
 protected:
  SuperAdminMovedPageTest() {
    // Lies under the page, so that popping the page has something to return to.
    h.mount(new QLabel("ล็อกอิน"));
    page = new SuperAdminMovedPage(launcher, [this](const std::string& to) { went.push_back(to); });
    h.navigator().push(page);
    h.settle();
  }
  QPushButton* button(const char* name) { return page->findChild<QPushButton*>(name); }
  // Having no current card reads as an empty string, so comparing with "" checks that no notice is
  // shown.
  QString notice() { return h.notices().currentCard() ? h.notices().currentCard()->content()->text() : QString(); }

  WidgetHarness h{{900, 700}};
  FakeLauncher launcher;
  std::vector<std::string> went;
  SuperAdminMovedPage* page;
};

TEST_F(SuperAdminMovedPageTest, OpensTheFullAddressAndNamesTheShortOne) {
  EXPECT_TRUE(page->findChild<QLabel*>("super_admin_note")->text().contains("backoffice.tamberlo.app/platform\n"));
  h.savePng("super_admin_moved");
  h.click(button("super_admin_open"));
  ASSERT_EQ(launcher.opened.size(), 1u);
  EXPECT_EQ(launcher.opened[0], "https://backoffice.tamberlo.app/platform/");
  EXPECT_EQ(notice(), "") << "not before the browser opened";
  launcher.pending.setValue();
  h.settle();
  EXPECT_EQ(notice(), "เปิด backoffice.tamberlo.app/platform ในเบราว์เซอร์");
}

TEST_F(SuperAdminMovedPageTest, AFailedOpenShowsNothing) {
  h.click(button("super_admin_open"));
  launcher.pending.setError(StateError("Unable to open external browser"));
  h.settle();
  EXPECT_EQ(notice(), "");
}

TEST_F(SuperAdminMovedPageTest, LeavingBeforeTheBrowserOpenedShowsNoNotice) {
  h.click(button("super_admin_open"));
  // The page leaves while the open is still pending. After this only the harness's notices are
  // read, not the page pointer.
  h.navigator().pop();
  h.settle();
  launcher.pending.setValue();
  h.settle();
  EXPECT_EQ(notice(), "");
}

TEST_F(SuperAdminMovedPageTest, CopiesTheFullAddressAndGoesBackToTheLogin) {
  h.click(button("super_admin_copy"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "https://backoffice.tamberlo.app/platform/");
  EXPECT_EQ(notice(), "คัดลอกลิงก์แล้ว");
  h.click(button("super_admin_login"));
  EXPECT_EQ(went, (std::vector<std::string>{"/login"}));
}

TEST(SuperAdminMovedPage, HostAndPathDropsSchemeAndTrailingSlash) {
  EXPECT_EQ(SuperAdminMovedPage::hostAndPath("https://a.example/platform/"), "a.example/platform");
  EXPECT_EQ(SuperAdminMovedPage::hostAndPath("a.example"), "a.example");
}

TEST(QtUrlLauncher, RefusesAddressesOutsideTheAcceptedSchemes) {
  testing::testApplication();
  QtUrlLauncher launcher;
  for (const char* bad : {"ftp://files.example/x", "javascript:alert(1)", "www.example.com", ""}) {
    // A refusal comes back as a failed future and is not thrown by openUrl itself. The error is
    // asserted first, so get() has one to throw.
    auto f = launcher.openUrl(bad);
    ASSERT_TRUE(f.hasError()) << bad;
    try {
      f.get();
    } catch (const InvalidArgumentError& e) {
      EXPECT_STREQ(e.what(), "Unsupported external URL");
    }
  }
}

}  // namespace
}  // namespace tamberlo
