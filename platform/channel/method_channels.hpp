#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/async/future.hpp"

namespace tamberlo {

// One call over a named channel: the method and its arguments.
struct MethodCall {
  std::string method;
  nlohmann::ordered_json arguments;
};

// Nobody on the other side handles the channel: the platform has no native
// counterpart for it.
class MissingPluginError : public std::runtime_error {
 public:
  MissingPluginError(std::string_view channel, std::string_view method)
      : std::runtime_error("No implementation found for method " + std::string(method) + " on channel " +
                           std::string(channel)) {}
};

// Answers one call; the answer's error travels back to the caller.
using MethodCallHandler = std::function<Future<nlohmann::ordered_json>(const MethodCall&)>;

// The named channels between the application and a window host living in
// this process. Each channel has at most one handler on each side; setting
// one replaces the earlier, an empty one removes it. A call reaches its
// handler before invoke returns, so a write announced before it is made is
// heard before it is made.
class MethodChannels {
 public:
  // The application calls the host; fails with MissingPluginError when no
  // host handles the channel.
  Future<nlohmann::ordered_json> invoke(const std::string& channel, const MethodCall& call);
  // The application's handler for the host's calls.
  void setHandler(const std::string& channel, MethodCallHandler handler);

  // The host's side.
  void setHostHandler(const std::string& channel, MethodCallHandler handler);
  Future<nlohmann::ordered_json> invokeFromHost(const std::string& channel, const MethodCall& call);

 private:
  using Handlers = std::map<std::string, MethodCallHandler, std::less<>>;
  static void install(Handlers& handlers, const std::string& channel, MethodCallHandler handler);
  static Future<nlohmann::ordered_json> deliver(const Handlers& handlers, const std::string& channel,
                                                const MethodCall& call);

  Handlers appHandlers_;
  Handlers hostHandlers_;
};

// True when the error says that nobody handles the channel.
bool isMissingPlugin(const std::exception_ptr& error);

}  // namespace tamberlo
