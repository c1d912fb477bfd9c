/*
 * Checks which paths count as a launch into the customer display, and how a launcher reports
 * opening it. A launcher takes an opener and an open query as hooks: openSeparate() answers with
 * the opener's future and isOpen() asks the query. Without hooks it answers at once that nothing
 * opened.
 */
#include "core/router/customer_display_launch.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

TEST(IsCustomerDisplayLaunch, Table) {
  struct Case {
    const char* route;
    bool launch;
  };
  // Outer blanks are ignored and the path must end in a whole customer-display segment, so a
  // leading /x passes while a further segment, a longer word or a query fails.
  for (const Case& c :
       {Case{"/customer-display", true}, Case{"  /customer-display \n", true}, Case{"/x/customer-display", true},
        Case{"app/customer-display", true}, Case{"/customer-display/1", false}, Case{"/customer-displays", false},
        Case{"/customer-display?x", false}, Case{"", false}, Case{"/", false}}) {
    EXPECT_EQ(isCustomerDisplayLaunch(c.route), c.launch) << '"' << c.route << '"';
  }
}

TEST(CustomerDisplayLauncher, ReportsNotOpenedOnThisPlatform) {
  const CustomerDisplayLauncher launcher;
  const auto result = launcher.openSeparate();
  ASSERT_TRUE(result.isDone());
  EXPECT_EQ(result.get(), (CustomerDisplayOpenResult{false, "", "", false}));
  EXPECT_FALSE(launcher.isOpen());
}

// Two launchers keep their own hooks: nothing is shared by the process.
TEST(CustomerDisplayLauncher, AnswersThroughItsOwnOpenerAndQuery) {
  bool open = false;
  int opened = 0;
  const CustomerDisplayLauncher launcher(
      [&] {
        ++opened;
        open = true;
        return Future<CustomerDisplayOpenResult>::value({.opened = true, .message = "m", .reason = "r"});
      },
      [&] { return open; });
  // Left without hooks as the control: opening the first launcher must not change what this one
  // reports.
  const CustomerDisplayLauncher other;
  EXPECT_FALSE(launcher.isOpen());
  const auto result = launcher.openSeparate();
  ASSERT_TRUE(result.isDone());
  EXPECT_EQ(result.get(), (CustomerDisplayOpenResult{true, "m", "r", false}));
  EXPECT_TRUE(launcher.isOpen());
  EXPECT_FALSE(other.isOpen());
  EXPECT_FALSE(other.openSeparate().get().opened);
  EXPECT_EQ(opened, 1);
}

TEST(CustomerDisplayLauncher, PassesTheOpenersFailureOn) {
  // The opener's failed future must come back failed, not turned into a not-opened result.
  const CustomerDisplayLauncher launcher(
      [] { return Future<CustomerDisplayOpenResult>::error(std::make_exception_ptr(std::runtime_error("no"))); });
  const auto result = launcher.openSeparate();
  ASSERT_TRUE(result.isDone());
  EXPECT_TRUE(result.hasError());
}

}  // namespace
}  // namespace tamberlo
