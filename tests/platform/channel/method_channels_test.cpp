/*
 * Checks both directions of a named channel: invoke reaches the handler set with setHostHandler,
 * and invokeFromHost the one set with setHandler. A call that finds no handler comes back as a
 * failed future holding a MissingPluginError, which isMissingPlugin tells apart from other
 * failures.
 */
#include "platform/channel/method_channels.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

TEST(MethodChannelsTest, ACallNobodyHandlesFailsWithItsOwnError) {
  MethodChannels channels;
  const auto toHost = channels.invoke("tamberlo/customer_display", MethodCall{"notifyUpdate", nullptr});
  ASSERT_TRUE(toHost.hasError());
  EXPECT_TRUE(isMissingPlugin(toHost.exception()));
  EXPECT_THROW(toHost.get(), MissingPluginError);
  EXPECT_TRUE(isMissingPlugin(channels.invokeFromHost("tamberlo/customer_display", {"pull", nullptr}).exception()));
  EXPECT_FALSE(isMissingPlugin(std::make_exception_ptr(std::runtime_error("other"))));
}

TEST(MethodChannelsTest, EachSideReachesOnlyTheOthersHandler) {
  MethodChannels channels;
  std::vector<std::string> hostHeard;
  channels.setHostHandler("c", [&](const MethodCall& call) {
    // The JSON library's value() with a default works on objects and throws on null, so this
    // handler suits calls whose arguments are an object.
    hostHeard.push_back(call.method + ":" + call.arguments.value("key", ""));
    return Future<Json>::value("ok");
  });
  EXPECT_EQ(channels.invoke("c", {"notifyUpdate", Json{{"key", "k"}}}).get(), "ok");
  EXPECT_EQ(hostHeard, std::vector<std::string>{"notifyUpdate:k"}) << "heard before invoke returned";
  EXPECT_TRUE(channels.invokeFromHost("c", {"pull", nullptr}).hasError()) << "the app has no handler yet";

  // Throws instead of returning a future; the caller must still receive a failed future rather
  // than the exception.
  channels.setHandler("c", [](const MethodCall&) -> Future<Json> { throw std::runtime_error("bad call"); });
  const auto failed = channels.invokeFromHost("c", {"pull", nullptr});
  ASSERT_TRUE(failed.hasError());
  EXPECT_FALSE(isMissingPlugin(failed.exception())) << "a handler's own failure is not a missing handler";

  // A null handler clears the earlier one, and the channel again answers as if none had been set.
  channels.setHostHandler("c", nullptr);
  EXPECT_TRUE(isMissingPlugin(channels.invoke("c", {"notifyUpdate", nullptr}).exception()));
}

}  // namespace
}  // namespace tamberlo
