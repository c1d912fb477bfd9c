#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "core/storage/local_shop_cloud_scope.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/cloud/cloud_functions.hpp"

namespace tamberlo {

// Every failure of a price-check request, with the Thai text to show.
class PriceCheckError : public std::runtime_error {
 public:
  explicit PriceCheckError(const std::string& message) : std::runtime_error(message), message_(message) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

struct PriceCheckQuery {
  std::string storeId;
  std::string token;
  std::string shortCode;
  std::string publicStoreId;
  std::optional<std::string> barcode;
};

// The client of the price-check endpoint, the HTTPS function
// "priceCheckApi": lookups for the public page and short codes for links.
// The body names the link the most public way it can: a public shop id
// alone, else a short code alone, else the shop id with its token.
class PriceCheckApi {
 public:
  static constexpr const char* kFunctionName = "priceCheckApi";
  static constexpr const char* kUnreachable = "เชื่อมต่อไม่ได้ กรุณาตรวจอินเทอร์เน็ตแล้วลองใหม่";
  static constexpr const char* kRefused = "ยังเช็กราคาไม่ได้ กรุณาลองใหม่";

  PriceCheckApi(CloudFunctions& functions, LocalShopCloudScope& scope, Scheduler& scheduler)
      : functions_(functions), scope_(scope), scheduler_(scheduler) {}

  // The endpoint's JSON object for status 200; PriceCheckError with the
  // answer's "message" for another status, kUnreachable for anything else.
  Future<nlohmann::ordered_json> fetch(PriceCheckQuery query);

  static nlohmann::ordered_json requestBody(const PriceCheckQuery& query);

 private:
  Future<nlohmann::ordered_json> send(PriceCheckQuery query);

  CloudFunctions& functions_;
  LocalShopCloudScope& scope_;
  Scheduler& scheduler_;
};

}  // namespace tamberlo
