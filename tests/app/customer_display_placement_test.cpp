/*
 * Checks where the customer display goes for a table of screen layouts and till positions: full
 * screen on another screen, in the free space beside the till, or nowhere. Beyond the exact
 * result, a placement that is not full screen must lie inside the usable area and off the till.
 */
#include "app/customer_display_placement.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

// The task bar comes off the bottom of the usable area only: a height of 600 with a bar of 40
// leaves 560.
DisplayScreenArea screenOf(QRect geometry, int taskBar = 0) {
  return {.geometry = geometry, .available = geometry.adjusted(0, 0, 0, -taskBar)};
}

// Windowed results are 16:9, rounded down and centred in the free space. Right of the till, 1920 -
// 1290 = 630 wide gives 354 high, at y = (1080 - 354) / 2 = 363. Below it, 424 high gives 753
// wide, at x = 263.
TEST(CustomerDisplayPlacement, KeepsClearOfTheTillOnEveryScreenLayout) {
  const struct {
    const char* what;
    std::vector<DisplayScreenArea> screens;
    int tillScreen;
    QRect till;
    std::optional<CustomerDisplayPlacement> want;
  } cases[] = {
      {"second screen to the right",
       {screenOf({0, 0, 1366, 768}), screenOf({1366, 0, 1024, 600})},
       0,
       {0, 0, 1366, 768},
       CustomerDisplayPlacement{.geometry = {1366, 0, 1024, 600}, .fullScreen = true}},
      {"the till on the second screen",
       {screenOf({0, 0, 1024, 600}), screenOf({1024, 0, 1920, 1080})},
       1,
       {1024, 0, 1920, 1080},
       CustomerDisplayPlacement{.geometry = {0, 0, 1024, 600}, .fullScreen = true}},
      // No window under the till, where nobody sees it, nor over it.
      {"one small screen the till fills", {screenOf({0, 0, 1024, 600}, 40)}, 0, {0, 0, 1024, 560}, std::nullopt},
      {"one screen with a thin strip beside the till",
       {screenOf({0, 0, 1366, 768})},
       0,
       {10, 10, 1280, 720},
       std::nullopt},
      {"one large screen the till fills", {screenOf({0, 0, 1920, 1080}, 40)}, 0, {0, 0, 1920, 1040}, std::nullopt},
      // 630 × 1080 right of the till beats 1920 × 350 below it.
      {"one large screen with room to the right",
       {screenOf({0, 0, 1920, 1080})},
       0,
       {10, 10, 1280, 720},
       CustomerDisplayPlacement{.geometry = {1290, 363, 630, 354}}},
      {"one screen with room below the till",
       {screenOf({0, 0, 1280, 1024})},
       0,
       {0, 0, 1280, 600},
       CustomerDisplayPlacement{.geometry = {263, 600, 753, 424}}},
      {"no till window",
       {screenOf({0, 0, 1024, 600})},
       0,
       {},
       CustomerDisplayPlacement{.geometry = {0, 12, 1024, 576}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<CustomerDisplayPlacement> got = placeCustomerDisplay(c.screens, c.tillScreen, c.till);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (!got) continue;
    EXPECT_EQ(got->geometry, c.want->geometry);
    EXPECT_EQ(got->fullScreen, c.want->fullScreen);
    if (!got->fullScreen) {
      // Index 0 is the till's screen in every windowed case of the table. An empty till rectangle
      // intersects nothing, so the case without a till passes the second check.
      EXPECT_TRUE(c.screens[0].available.contains(got->geometry));
      EXPECT_FALSE(got->geometry.intersects(c.till));
    }
  }
}

}  // namespace
}  // namespace tamberlo
