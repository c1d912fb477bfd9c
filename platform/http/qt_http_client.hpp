#pragma once

#include <QNetworkAccessManager>

#include "platform/http/http_client.hpp"

namespace tamberlo {

// HTTP over Qt Network. Lives on the loop thread; futures complete there.
// A request that has not finished within its time-out is aborted.
class QtHttpClient : public HttpClient {
 public:
  QtHttpClient() = default;
  Future<HttpResponse> send(HttpRequest request) override;

 private:
  QNetworkAccessManager manager_;
};

}  // namespace tamberlo
