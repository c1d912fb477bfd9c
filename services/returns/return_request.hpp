#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/models/catalog/product.hpp"
#include "domain/models/payments/payment_method.hpp"
#include "services/returns/return_quote.hpp"

namespace tamberlo {

// One return as the user confirmed it: what goes back, what is refunded and
// how, and the credit note's parties. Its JSON text is canonical (maps in
// key order, restocked ids sorted, quantities as floating-point numbers), so
// its fingerprint names the request across restarts and retries.
struct ReturnRequest {
  std::string id;  // the credit note's id
  std::string storeId;
  std::string saleId;
  std::string actor;
  std::string reason;
  std::string caseId;                            // empty when none
  std::string paymentReference;                  // empty for cash
  std::map<std::string, double> quantities;      // line id → quantity returned now
  std::vector<std::string> restockLineIds;       // kept as given; written sorted
  std::map<std::string, Product> stockProducts;  // with the device's stock levels
  int64_t expectedCents = 0;
  int64_t expectedVatCents = 0;
  PaymentMethod method = PaymentMethod::cash;
  bool taxDocument = false;
  std::string issuerName;
  std::string issuerAddress;
  std::string issuerTaxId;
  std::string issuerBranch;
  std::string buyerName;
  std::string buyerAddress;
  std::string buyerTaxId;

  // Strict: every text but caseId and paymentReference must be present, an
  // unknown method fails; throws ReturnError "ข้อมูลการคืนเงินไม่ครบหรือไม่ถูกต้อง".
  static ReturnRequest fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;
  // Lower-case hex SHA-256 of the JSON text.
  std::string fingerprint() const;
  // The quantities in the order the quote takes them.
  ReturnQuantities quoteQuantities() const;
};

}  // namespace tamberlo
