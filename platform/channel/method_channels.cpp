/*
 * Routes calls between two sides through two handler tables, each call being looked up in the
 * table of the opposite side: invoke() searches the host's handlers and invokeFromHost() the
 * application's. Both go through deliver(), which runs the handler on the caller's stack and turns
 * a missing handler or a thrown exception into a failed future.
 */
#include "platform/channel/method_channels.hpp"

namespace tamberlo {

using Json = nlohmann::ordered_json;

Future<Json> MethodChannels::invoke(const std::string& channel, const MethodCall& call) {
  return deliver(hostHandlers_, channel, call);
}

void MethodChannels::setHandler(const std::string& channel, MethodCallHandler handler) {
  install(appHandlers_, channel, std::move(handler));
}

void MethodChannels::setHostHandler(const std::string& channel, MethodCallHandler handler) {
  install(hostHandlers_, channel, std::move(handler));
}

Future<Json> MethodChannels::invokeFromHost(const std::string& channel, const MethodCall& call) {
  return deliver(appHandlers_, channel, call);
}

void MethodChannels::install(Handlers& handlers, const std::string& channel, MethodCallHandler handler) {
  if (handler) {
    handlers[channel] = std::move(handler);
  } else {
    // Erasing a channel that has no handler does nothing.
    handlers.erase(channel);
  }
}

Future<Json> MethodChannels::deliver(const Handlers& handlers, const std::string& channel, const MethodCall& call) {
  const auto found = handlers.find(channel);
  if (found == handlers.end()) return Future<Json>::failed(MissingPluginError(channel, call.method));
  // A copy: the handler may replace itself while it runs.
  const MethodCallHandler handler = found->second;
  // A handler may throw before it has a future to return; the caller then gets that exception
  // through the future, as with a later failure.
  try {
    return handler(call);
  } catch (...) {
    return Future<Json>::error(std::current_exception());
  }
}

bool isMissingPlugin(const std::exception_ptr& error) {
  try {
    // Rethrowing is how the type behind an exception_ptr is found; a null pointer skips it and
    // gives false.
    if (error) std::rethrow_exception(error);
  } catch (const MissingPluginError&) {
    return true;
  } catch (...) {
  }
  return false;
}

}  // namespace tamberlo
