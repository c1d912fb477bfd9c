#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/http/http_client.hpp"

namespace tamberlo::testing {

// Plays the price-check endpoint behind the HttpClient of an embedded cloud
// client: by default it issues a short code for a shop id with a token, and
// answers lookups by public shop id or short code with the shop's name. A
// test may script the next answers (status and raw body) or let a request
// hang.
class FakePriceCheckFunction : public HttpClient {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    bool hang = false;
  };

  Future<HttpResponse> send(HttpRequest request) override;

  void answerNext(Answer answer) { scripted_.push_back(std::move(answer)); }
  // The short code issued for a shop id with a token.
  std::string shortCode = "AbCdEfGh12345678";

  const std::vector<HttpRequest>& requests() const { return requests_; }
  std::vector<nlohmann::ordered_json> bodies() const;

 private:
  std::deque<Answer> scripted_;
  std::vector<HttpRequest> requests_;
  std::vector<Promise<HttpResponse>> hanging_;
};

}  // namespace tamberlo::testing
