#pragma once

#include <string>

#include "platform/async/future.hpp"
#include "platform/http/http_client.hpp"

namespace tamberlo {

// Reaches the cloud project's HTTPS functions at `<baseUrl>/<name>` through
// an HttpClient. Without a client or an address the call fails with
// failed-precondition.
class HttpsFunctionClient {
 public:
  HttpsFunctionClient(HttpClient* http, std::string baseUrl);

  // Fails with invalid-argument for a name other than letters, digits, "_"
  // and "-", so that a name never changes the address it goes to.
  Future<HttpResponse> send(const std::string& name, HttpRequest request) const;

 private:
  HttpClient* http_;
  std::string baseUrl_;
};

}  // namespace tamberlo
