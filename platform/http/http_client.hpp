#pragma once

#include <chrono>
#include <map>
#include <string>

#include "platform/async/future.hpp"

namespace tamberlo {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::map<std::string, std::string> headers;
  std::string body;
  std::chrono::milliseconds timeout{30000};
};

struct HttpResponse {
  int status = 0;
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;
};

// A failure to reach the peer at all (no status); a status of 4xx/5xx is a
// normal response.
class HttpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Fails with HttpError when the request cannot be made and TimeoutError
  // after the request's time-out.
  virtual Future<HttpResponse> send(HttpRequest request) = 0;
};

}  // namespace tamberlo
