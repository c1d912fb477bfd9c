/*
 * Keeps a queue of ready futures per method and URL: scripting appends to a queue, sending takes
 * from its front.
 */
#include "platform/http/fake_http_client.hpp"

namespace tamberlo {

void FakeHttpClient::respond(const std::string& method, const std::string& url, HttpResponse response) {
  script(method, url, Answer::value(std::move(response)));
}

void FakeHttpClient::fail(const std::string& method, const std::string& url, std::exception_ptr error) {
  script(method, url, Answer::error(std::move(error)));
}

void FakeHttpClient::script(const std::string& method, const std::string& url, Answer answer) {
  answers_[{method, url}].push_back(std::move(answer));
}

Future<HttpResponse> FakeHttpClient::send(HttpRequest request) {
  // Recorded before the lookup, so a request without a scripted answer is seen too.
  requests_.push_back(request);
  auto it = answers_.find({request.method, request.url});
  if (it == answers_.end()) {
    return Answer::failed(HttpError("no scripted answer for " + request.method + " " + request.url));
  }
  auto& queue = it->second;
  Answer answer = queue.front();
  // The last answer stays, so a queue in the map is never empty: with A and B scripted, three
  // sends give A, B, B.
  if (queue.size() > 1) queue.pop_front();
  return answer;
}

}  // namespace tamberlo
