/*
 * Converts the return details of a sale to and from JSON. Reading takes the required texts, the
 * date and the amounts through the require functions, while caseId, paymentReference and
 * restockLineIds go through the lenient read functions. Writing puts out the same sixteen keys
 * that reading looks up, so a record survives the round trip.
 */
#include "domain/models/sale/sale_return_info.hpp"

#include "domain/models/common/json_read.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// Only the boolean true counts; any other value is false without failing.
bool readTaxDocument(const Json& json) {
  // The type test must come before get<bool>, which throws on a value that is not a boolean. With
  // it, 1 or "true" reads as false.
  const Json* value = json::find(json, "taxDocument");
  return value && value->is_boolean() && value->get<bool>();
}

}  // namespace

SaleReturnInfo SaleReturnInfo::fromJson(const Json& json) {
  // Designated initializers must follow the declaration order of the struct and are evaluated in
  // that order, so the first bad field listed here decides which error is thrown.
  return {
      .sourceSaleId = json::requireString(json, "sourceSaleId"),
      .sourceReceiptNo = json::requireString(json, "sourceReceiptNo"),
      .reason = json::requireString(json, "reason"),
      .requestHash = json::requireString(json, "requestHash"),
      .sourceDate = json::requireDateParsed(json, "sourceDate"),
      .originalNetCents = json::requireInt(json, "originalNetCents"),
      .previousCreditNetCents = json::requireInt(json, "previousCreditNetCents"),
      .creditNetCents = json::requireInt(json, "creditNetCents"),
      .taxDocument = readTaxDocument(json),
      .issuerName = json::requireString(json, "issuerName"),
      .issuerAddress = json::requireString(json, "issuerAddress"),
      .issuerTaxId = json::requireString(json, "issuerTaxId"),
      .issuerBranch = json::requireString(json, "issuerBranch"),
      .caseId = json::readString(json, "caseId"),
      .paymentReference = json::readString(json, "paymentReference"),
      .restockLineIds = json::readStringList(json, "restockLineIds"),
  };
}

Json SaleReturnInfo::toJson() const {
  // The library makes an object of this list only because each entry is a pair that starts with a
  // string; one entry of another shape would turn the whole result into an array. The keys keep
  // this order in the text.
  return {
      {"sourceSaleId", sourceSaleId},
      {"sourceReceiptNo", sourceReceiptNo},
      {"sourceDate", json::dateText(sourceDate)},
      {"reason", reason},
      {"requestHash", requestHash},
      {"originalNetCents", originalNetCents},
      {"previousCreditNetCents", previousCreditNetCents},
      {"creditNetCents", creditNetCents},
      {"taxDocument", taxDocument},
      {"issuerName", issuerName},
      {"issuerAddress", issuerAddress},
      {"issuerTaxId", issuerTaxId},
      {"issuerBranch", issuerBranch},
      {"caseId", caseId},
      {"paymentReference", paymentReference},
      {"restockLineIds", restockLineIds},
  };
}

}  // namespace tamberlo
