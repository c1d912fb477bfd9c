#pragma once

#include <deque>
#include <exception>
#include <map>
#include <utility>
#include <vector>

#include "platform/http/http_client.hpp"

namespace tamberlo {

// Scripted HTTP for tests. Answers per method and URL come in the order they
// were scripted, the last one repeating; a request nobody scripted fails with
// HttpError. Every request is recorded. Answers are ready at once.
class FakeHttpClient : public HttpClient {
 public:
  void respond(const std::string& method, const std::string& url, HttpResponse response);
  void fail(const std::string& method, const std::string& url, std::exception_ptr error);
  template <class E>
  void failWith(const std::string& method, const std::string& url, E error) {
    fail(method, url, std::make_exception_ptr(std::move(error)));
  }

  Future<HttpResponse> send(HttpRequest request) override;

  const std::vector<HttpRequest>& requests() const { return requests_; }

 private:
  using Answer = Future<HttpResponse>;
  void script(const std::string& method, const std::string& url, Answer answer);

  std::map<std::pair<std::string, std::string>, std::deque<Answer>> answers_;
  std::vector<HttpRequest> requests_;
};

}  // namespace tamberlo
