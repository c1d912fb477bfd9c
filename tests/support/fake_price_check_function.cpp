/*
 * Answers HTTP requests from memory: scripted answers go first, in the order given, and the
 * default reply is built only when the script is empty. Requests are recorded before either path,
 * so hung ones count too.
 */
#include "tests/support/fake_price_check_function.hpp"

namespace tamberlo::testing {

Future<HttpResponse> FakePriceCheckFunction::send(HttpRequest request) {
  requests_.push_back(request);
  if (!scripted_.empty()) {
    Answer answer = std::move(scripted_.front());
    scripted_.pop_front();
    if (answer.hang) {
      // Kept here and not fulfilled, so the future stays pending.
      hanging_.emplace_back();
      return hanging_.back().future();
    }
    return Future<HttpResponse>::value({.status = answer.status, .body = std::move(answer.body)});
  }
  const nlohmann::ordered_json body = nlohmann::ordered_json::parse(request.body, nullptr, false);
  nlohmann::ordered_json reply = {{"ok", true}, {"shopName", "ร้านทดสอบ"}};
  if (body.is_object() && body.contains("token")) reply["shortCode"] = shortCode;
  return Future<HttpResponse>::value({.status = 200, .body = reply.dump()});
}

std::vector<nlohmann::ordered_json> FakePriceCheckFunction::bodies() const {
  std::vector<nlohmann::ordered_json> out;
  // A body that is not JSON still takes its place, as a discarded value, so indexes match
  // requests().
  for (const HttpRequest& request : requests_)
    out.push_back(nlohmann::ordered_json::parse(request.body, nullptr, false));
  return out;
}

}  // namespace tamberlo::testing
