#pragma once

#include <string>

#include "platform/async/future.hpp"
#include "platform/cloud/cloud_value.hpp"
#include "platform/http/http_client.hpp"

namespace tamberlo {

// The cloud project's functions. A callable fails with a CloudException
// carrying the function's code, message and details.
class CloudFunctions {
 public:
  virtual ~CloudFunctions() = default;

  virtual Future<CloudMap> call(const std::string& name, CloudMap data) = 0;
  // Sends `request` to the HTTPS function `name`; the function's address
  // replaces request.url. A status of 4xx/5xx is a normal response.
  virtual Future<HttpResponse> callHttps(const std::string& name, HttpRequest request) = 0;
};

}  // namespace tamberlo
