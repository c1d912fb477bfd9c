#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/time/date_time.hpp"

namespace tamberlo {

// The part of a return sale (credit note or refund document) that ties it to
// the sale it returns. Amounts are whole satang, without VAT. Built whole, it
// has no copyWith and no value equality: a sale holds it by shared pointer
// and compares that pointer.
struct SaleReturnInfo {
  std::string sourceSaleId;
  std::string sourceReceiptNo;
  std::string reason;
  std::string requestHash;  // recognises a return that is already recorded
  DateTime sourceDate;      // when the returned sale was made
  int64_t originalNetCents = 0;
  int64_t previousCreditNetCents = 0;  // credited by earlier returns
  int64_t creditNetCents = 0;          // credited by this return
  bool taxDocument = false;            // issued as a tax credit note
  std::string issuerName;
  std::string issuerAddress;
  std::string issuerTaxId;
  std::string issuerBranch;
  std::string caseId;                       // empty when none
  std::string paymentReference;             // empty when none
  std::vector<std::string> restockLineIds;  // return lines whose goods go back to stock

  // A missing required key or a wrong type throws JsonTypeError; a
  // sourceDate that does not parse throws FormatError.
  static SaleReturnInfo fromJson(const nlohmann::ordered_json& json);
  // All sixteen keys, always.
  nlohmann::ordered_json toJson() const;
};

}  // namespace tamberlo
