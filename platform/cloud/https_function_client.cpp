/*
 * Checks a function's name and the setup, then sends the request to the address built from both.
 * Either problem comes back as a failed future, the name being checked first.
 */
#include "platform/cloud/https_function_client.hpp"

#include <algorithm>
#include <cctype>

#include "platform/cloud/cloud_error.hpp"

namespace tamberlo {
namespace {

bool isFunctionName(const std::string& name) {
  // The unsigned char parameter matters: std::isalnum is undefined for negative char values.
  return !name.empty() &&
         std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

}  // namespace

// Trailing slashes are cut because send adds its own; a base of nothing but slashes ends up empty
// and counts as not set up.
HttpsFunctionClient::HttpsFunctionClient(HttpClient* http, std::string baseUrl)
    : http_(http), baseUrl_(std::move(baseUrl)) {
  while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
}

Future<HttpResponse> HttpsFunctionClient::send(const std::string& name, HttpRequest request) const {
  if (!isFunctionName(name)) {
    return Future<HttpResponse>::failed(
        CloudException(cloud_code::kInvalidArgument, "invalid function name \"" + name + "\""));
  }
  if (!http_ || baseUrl_.empty()) {
    return Future<HttpResponse>::failed(
        CloudException(cloud_code::kFailedPrecondition, "HTTPS functions are not set up on this device"));
  }
  request.url = baseUrl_ + "/" + name;
  return http_->send(std::move(request));
}

}  // namespace tamberlo
