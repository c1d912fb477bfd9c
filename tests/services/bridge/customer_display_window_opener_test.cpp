/*
 * Checks the opener's answers on the platform the tests run on, and which host calls on the
 * display channel reach its focus callback.
 */
#include "services/bridge/customer_display_window_opener.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

const std::string kDisplayChannel = "tamberlo/customer_display";

TEST(CustomerDisplayWindowOpenerTest, OpensNothingOnThisPlatform) {
  MethodChannels channels;
  CustomerDisplayWindowOpener opener(channels);
  EXPECT_EQ(opener.openSeparate().get(), CustomerDisplayOpenResult{});
  EXPECT_TRUE(opener.canDrawOverlay().get());
  EXPECT_FALSE(opener.isSecondOpen().get());
}

TEST(CustomerDisplayWindowOpenerTest, TheHostsFocusCallRunsTheLatestCallback) {
  MethodChannels channels;
  int first = 0;
  int second = 0;
  {
    // The inner block ends the opener's life while the channels live on, so the last host call
    // would reach a dead object if its handler were still registered.
    CustomerDisplayWindowOpener opener(channels);
    opener.listenPrimaryWindowFocus([&] { ++first; });
    opener.listenPrimaryWindowFocus([&] { ++second; });
    channels.invokeFromHost(kDisplayChannel, MethodCall{"primaryWindowFocus", nullptr});
    // Shares the channel with the focus call but must not run the callback, so the count stays at
    // 1.
    channels.invokeFromHost(kDisplayChannel, MethodCall{"notifyUpdate", nullptr});
  }
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(channels.invokeFromHost(kDisplayChannel, MethodCall{"primaryWindowFocus", nullptr}).hasError())
      << "an opener that is gone is not called";
  EXPECT_EQ(second, 1);
}

}  // namespace
}  // namespace tamberlo
