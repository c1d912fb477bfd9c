/*
 * Posts a price-check query as JSON and turns the answer into a JSON object or an error with a
 * text to show. send makes the request and reads the answer; fetch wraps it and maps failures that
 * are not yet a PriceCheckError to kUnreachable, so its future carries one error type.
 */
#include "services/price_check/price_check_api.hpp"

#include <chrono>

namespace tamberlo {
namespace {

using nlohmann::ordered_json;
using namespace std::chrono_literals;

constexpr auto kPriceCheckRequestLimit = 20s;

}  // namespace

ordered_json PriceCheckApi::requestBody(const PriceCheckQuery& query) {
  ordered_json body = ordered_json::object();
  if (!query.publicStoreId.empty()) {
    body["publicStoreId"] = query.publicStoreId;
  } else if (!query.shortCode.empty()) {
    body["shortCode"] = query.shortCode;
  } else {
    body["storeId"] = query.storeId;
    body["token"] = query.token;
  }
  if (query.barcode) body["barcode"] = *query.barcode;
  return body;
}

// Taken by value: the body is built after the first co_await, when a caller's own query might be
// gone.
Future<ordered_json> PriceCheckApi::send(PriceCheckQuery query) {
  co_await scope_.requireCloud(query.publicStoreId.empty() ? query.storeId : query.publicStoreId);
  HttpRequest request{.method = "POST",
                      .headers = {{"Content-Type", "application/json"}},
                      .body = requestBody(query).dump(),
                      .timeout = kPriceCheckRequestLimit};
  Future<HttpResponse> sent = functions_.callHttps(kFunctionName, std::move(request));
  const HttpResponse response = co_await withTimeout(scheduler_, sent, kPriceCheckRequestLimit, kFunctionName);
  // With exceptions off, bad JSON gives a discarded value, which fails the object test. That test
  // precedes the status, so a 500 with an HTML body is kUnreachable, not kRefused.
  const ordered_json answer = ordered_json::parse(response.body, nullptr, false);
  if (!answer.is_object()) throw PriceCheckError(kUnreachable);
  if (response.status == 200) co_return answer;
  const auto message = answer.find("message");
  // For a 403, {} gives kRefused, {"message": 5} gives kUnreachable and a string message gives its
  // own text.
  if (message == answer.end() || message->is_null()) throw PriceCheckError(kRefused);
  if (!message->is_string()) throw PriceCheckError(kUnreachable);
  throw PriceCheckError(message->get<std::string>());
}

Future<ordered_json> PriceCheckApi::fetch(PriceCheckQuery query) {
  return send(std::move(query)).onError([](std::exception_ptr error) -> ordered_json {
    try {
      std::rethrow_exception(error);
    } catch (const PriceCheckError&) {
      throw;
    } catch (...) {
      throw PriceCheckError(kUnreachable);
    }
  });
}

}  // namespace tamberlo
