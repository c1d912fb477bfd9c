/*
 * Checks a registry that maps workspace pages to the builders that make their widgets. Each test
 * fills a registry, from a list or through use(), then builds pages and reads the text of the
 * label that comes back. The text tells which builder ran and, in the last test, what it was
 * given.
 */
#include "ui/navigation/workspace_page_registry.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

WorkspaceBuilder labelled(const QString& text) {
  // The text is captured by value because the builder runs long after this function has returned.
  // The route and the go callback are ignored.
  return [text](const RouteMatch&, std::function<void(const std::string&)>) { return new QLabel(text); };
}

QString textOf(QWidget* page) {
  // The built page has no parent, so it is owned here and deleted on return. The text is copied
  // out before that.
  std::unique_ptr<QWidget> owned(page);
  auto* label = qobject_cast<QLabel*>(page);
  return label ? label->text() : QString();
}

TEST(WorkspacePageRegistry, BuildsEachPageByItsOwnBuilderAndNoneWithout) {
  testing::testApplication();
  const WorkspacePageRegistry pages{{WorkspacePage::adminStaffPage, labelled("staff")},
                                    {WorkspacePage::tillPage, labelled("till")},
                                    {WorkspacePage::adminPage, labelled("hub")}};
  EXPECT_TRUE(pages.has(WorkspacePage::adminStaffPage));
  EXPECT_TRUE(pages.has(WorkspacePage::tillPage));
  EXPECT_FALSE(pages.has(WorkspacePage::adminStockCountPage));
  EXPECT_EQ(textOf(pages.build(WorkspacePage::adminStaffPage, {}, {})), "staff");
  EXPECT_EQ(textOf(pages.build(WorkspacePage::tillPage, {}, {})), "till");
  EXPECT_EQ(textOf(pages.build(WorkspacePage::adminPage, {}, {})), "hub");
  // A page without a builder gives a null pointer, not an empty widget.
  EXPECT_EQ(pages.build(WorkspacePage::adminStockCountPage, {}, {}), nullptr);
}

TEST(WorkspacePageRegistry, ALaterBuilderTakesThePagesPlace) {
  testing::testApplication();
  WorkspacePageRegistry pages;
  pages.use(WorkspacePage::settingsShopPage, labelled("first"));
  pages.use(WorkspacePage::settingsShopPage, labelled("second"));
  EXPECT_EQ(textOf(pages.build(WorkspacePage::settingsShopPage, {}, {})), "second");
}

TEST(WorkspacePageRegistry, GivesTheBuilderTheRoutesMatchAndTheRoutersGo) {
  testing::testApplication();
  std::vector<std::string> went;
  WorkspacePageRegistry pages;
  pages.use(WorkspacePage::adminShopReportPage,
            [](const RouteMatch& match, std::function<void(const std::string&)> go) {
              // Calling go while the page is being built puts the location in went before build()
              // returns.
              go("/admin/reports");
              return new QLabel(QString::fromStdString(match.param("kind")));
            });
  // The last path segment, "payments", becomes the "kind" parameter.
  const auto match = matchRoute("/admin/reports/detail/payments");
  ASSERT_TRUE(match);
  EXPECT_EQ(textOf(pages.build(WorkspacePage::adminShopReportPage, *match,
                               [&](const std::string& location) { went.push_back(location); })),
            "payments");
  EXPECT_EQ(went, std::vector<std::string>{"/admin/reports"});
}

}  // namespace
}  // namespace tamberlo
