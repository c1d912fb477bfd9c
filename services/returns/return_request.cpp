/*
 * Turns a return request into JSON and back, and hashes the written form. Reading fills a whole
 * request or throws ReturnError; writing puts the keys in a fixed order, and the fingerprint is
 * taken over exactly that text. Two requests with the same content therefore share a fingerprint,
 * whatever order their restock ids came in.
 */
#include "services/returns/return_request.hpp"

#include <algorithm>

#include "domain/models/common/json_read.hpp"
#include "platform/crypto/digest.hpp"
#include "services/returns/return_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kBadRequest = "ข้อมูลการคืนเงินไม่ครบหรือไม่ถูกต้อง";

// The result points into the given JSON, so it is valid only as long as that JSON lives.
const Json& objectAt(const Json& json, const char* key) {
  auto it = json.find(key);
  if (it == json.end() || !it->is_object()) throw ReturnError(kBadRequest);
  return *it;
}

// Compares with the names toName gives, which toJson also writes. A payment method left out of
// this list could be written but not read back.
PaymentMethod methodOf(const Json& json) {
  const std::string name = json::requireString(json, "method");
  for (PaymentMethod method : {PaymentMethod::cash, PaymentMethod::promptPay, PaymentMethod::card,
                               PaymentMethod::custom, PaymentMethod::split}) {
    if (name == toName(method)) return method;
  }
  throw ReturnError(kBadRequest);
}

// Takes JSON integers only, so amounts stay exact: 1250 passes, while 1250.0 and "1250" fail.
int64_t integerAt(const Json& json, const char* key) {
  auto it = json.find(key);
  if (it == json.end() || !it->is_number_integer()) throw ReturnError(kBadRequest);
  return it->get<int64_t>();
}

}  // namespace

ReturnRequest ReturnRequest::fromJson(const Json& json) {
  if (!json.is_object()) throw ReturnError(kBadRequest);
  try {
    ReturnRequest r;
    r.id = json::requireString(json, "id");
    r.storeId = json::requireString(json, "storeId");
    r.saleId = json::requireString(json, "saleId");
    r.actor = json::requireString(json, "actor");
    r.reason = json::requireString(json, "reason");
    r.caseId = json::readString(json, "caseId");
    r.paymentReference = json::readString(json, "paymentReference");
    // A whole number such as 1 is accepted and becomes 1.0. Only the type is checked here, not the
    // range.
    for (const auto& [lineId, qty] : objectAt(json, "quantities").items()) {
      if (!qty.is_number()) throw ReturnError(kBadRequest);
      r.quantities[lineId] = qty.get<double>();
    }
    // The key must be there even when nothing is restocked: an empty array passes, a missing one
    // fails.
    auto ids = json.find("restockLineIds");
    if (ids == json.end() || !ids->is_array()) throw ReturnError(kBadRequest);
    for (const auto& id : *ids) {
      if (!id.is_string()) throw ReturnError(kBadRequest);
      r.restockLineIds.push_back(id.get<std::string>());
    }
    for (const auto& [productId, product] : objectAt(json, "stockProducts").items()) {
      r.stockProducts.emplace(productId, Product::fromJson(product));
    }
    r.expectedCents = integerAt(json, "expectedCents");
    r.expectedVatCents = integerAt(json, "expectedVatCents");
    r.method = methodOf(json);
    auto tax = json.find("taxDocument");
    // Read leniently, unlike its neighbours: a missing or non-boolean value means false.
    r.taxDocument = tax != json.end() && tax->is_boolean() && tax->get<bool>();
    r.issuerName = json::requireString(json, "issuerName");
    r.issuerAddress = json::requireString(json, "issuerAddress");
    r.issuerTaxId = json::requireString(json, "issuerTaxId");
    r.issuerBranch = json::requireString(json, "issuerBranch");
    r.buyerName = json::requireString(json, "buyerName");
    r.buyerAddress = json::requireString(json, "buyerAddress");
    r.buyerTaxId = json::requireString(json, "buyerTaxId");
    return r;
  } catch (const ReturnError&) {
    throw;
  } catch (const std::exception&) {
    // The readers and the JSON library throw types of their own; callers get ReturnError for those
    // too.
    throw ReturnError(kBadRequest);
  }
}

// Keys are written in the order of these assignments, so that order is part of the fingerprint.
// Moving, renaming or adding a key changes the hash of an unchanged request, and a retry would no
// longer match the hash saved in its credit note.
Json ReturnRequest::toJson() const {
  Json out;
  out["id"] = id;
  out["storeId"] = storeId;
  out["saleId"] = saleId;
  out["actor"] = actor;
  out["reason"] = reason;
  out["caseId"] = caseId;
  out["paymentReference"] = paymentReference;
  Json qty = Json::object();
  // Doubles always: 1 is written 1.0, so the text does not depend on how
  // the quantity was typed.
  for (const auto& [lineId, value] : quantities) qty[lineId] = static_cast<double>(value);
  out["quantities"] = std::move(qty);
  auto sorted = restockLineIds;
  std::sort(sorted.begin(), sorted.end());
  out["restockLineIds"] = sorted;
  Json products = Json::object();
  for (const auto& [productId, product] : stockProducts) products[productId] = product.toJson();
  out["stockProducts"] = std::move(products);
  out["expectedCents"] = expectedCents;
  out["expectedVatCents"] = expectedVatCents;
  out["method"] = toName(method);
  out["taxDocument"] = taxDocument;
  out["issuerName"] = issuerName;
  out["issuerAddress"] = issuerAddress;
  out["issuerTaxId"] = issuerTaxId;
  out["issuerBranch"] = issuerBranch;
  out["buyerName"] = buyerName;
  out["buyerAddress"] = buyerAddress;
  out["buyerTaxId"] = buyerTaxId;
  return out;
}

std::string ReturnRequest::fingerprint() const {
  const std::string text = toJson().dump();
  return sha256Hex(ByteView(std::string_view(text)));
}

// Map order, so sorted by line id as text ("L10" before "L2") and not as picked.
ReturnQuantities ReturnRequest::quoteQuantities() const { return {quantities.begin(), quantities.end()}; }

}  // namespace tamberlo
