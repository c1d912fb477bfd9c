/*
 * Forwards each plugin call to the native side as one method call on a single channel and hands
 * the channel's future back unchanged, so answers and errors reach the caller untouched.
 */
#include "niimbot_print/method_channel_niimbot_print.hpp"

namespace tamberlo {

using Json = nlohmann::ordered_json;

Future<Json> MethodChannelNiimbotPrint::invoke(const char* method, Json arguments) {
  return channels_.invoke(kChannel, MethodCall{method, std::move(arguments)});
}

Future<Json> MethodChannelNiimbotPrint::onStartScan(int scanMilliseconds) {
  return invoke("onStartScan", scanMilliseconds);
}

Future<Json> MethodChannelNiimbotPrint::onStartConnect(const std::string& deviceJson) {
  // Wraps the text as a JSON string; it isn't parsed into a map.
  return invoke("onStartConnect", deviceJson);
}

Future<Json> MethodChannelNiimbotPrint::isConnected() { return invoke("isConnected", Json()); }

Future<Json> MethodChannelNiimbotPrint::onDisconnect() { return invoke("onDisconnect", Json()); }

Future<Json> MethodChannelNiimbotPrint::onStartPrint(const Json& arguments) {
  return invoke("onStartPrint", arguments);
}

}  // namespace tamberlo
