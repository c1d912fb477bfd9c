/*
 * Answers callables from handlers found by name in the store and passes HTTPS requests to their
 * client, both as work handed to the call gate. Offline is checked first, so such a call fails
 * without running a handler or sending a request. A handler can fail by throwing at once or
 * through its future, and both ways go through the same error mapping.
 */
#include "platform/cloud/embedded_functions.hpp"

namespace tamberlo {
namespace {

// What a handler's failure looks like to the caller.
std::exception_ptr asCallableError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const CloudException&) {
    // Already carries a code for the caller, so it passes on unchanged.
    return error;
  } catch (const std::exception& e) {
    return std::make_exception_ptr(CloudException(cloud_code::kInternal, e.what()));
  } catch (...) {
    return std::make_exception_ptr(CloudException(cloud_code::kInternal, "the function failed"));
  }
}

CloudException functionsOffline() {
  return CloudException(cloud_code::kUnavailable, "functions need the server and this client is offline");
}

}  // namespace

Future<CloudMap> EmbeddedFunctions::call(const std::string& name, CloudMap data) {
  if (gate_.faults().offline()) {
    return gate_.failLater<CloudMap>(functionsOffline());
  }
  return gate_.call<CloudMap>([this, name, data = std::move(data)] {
    const CallableHandler* found = store_.callables().find(name);
    if (!found) {
      throw CloudException(cloud_code::kUnimplemented, "the function " + name + " is not available on this device");
    }
    // A copy, so the handler stays whole even if its registration changes while it runs.
    const CallableHandler handler = *found;
    Future<CloudMap> answer;
    try {
      answer = handler(data, auth_.caller());
    } catch (...) {
      return Future<CloudMap>::error(asCallableError(std::current_exception()));
    }
    // Yields no value on failure: it throws the mapped error in place of the first one.
    return answer.onError([](std::exception_ptr error) -> CloudMap { std::rethrow_exception(asCallableError(error)); });
  });
}

Future<HttpResponse> EmbeddedFunctions::callHttps(const std::string& name, HttpRequest request) {
  if (gate_.faults().offline()) return gate_.failLater<HttpResponse>(functionsOffline());
  return gate_.call<HttpResponse>([this, name, request = std::move(request)] { return https_.send(name, request); });
}

}  // namespace tamberlo
