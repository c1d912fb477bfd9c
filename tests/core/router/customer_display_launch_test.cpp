#include "core/router/customer_display_launch.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

TEST(IsCustomerDisplayLaunch, Table) {
  struct Case {
    const char* route;
    bool launch;
  };
  for (const Case& c :
       {Case{"/customer-display", true}, Case{"  /customer-display \n", true}, Case{"/x/customer-display", true},
        Case{"app/customer-display", true}, Case{"/customer-display/1", false}, Case{"/customer-displays", false},
        Case{"/customer-display?x", false}, Case{"", false}, Case{"/", false}}) {
    EXPECT_EQ(isCustomerDisplayLaunch(c.route), c.launch) << '"' << c.route << '"';
  }
}

TEST(CustomerDisplayLauncher, ReportsNotOpenedOnThisPlatform) {
  const auto result = CustomerDisplayLauncher::openSeparate();
  ASSERT_TRUE(result.isDone());
  EXPECT_EQ(result.get(), (CustomerDisplayOpenResult{false, "", "", false}));
}

}  // namespace
}  // namespace tamberlo
