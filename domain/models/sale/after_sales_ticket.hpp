#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/time/clock.hpp"

namespace tamberlo {

enum class AfterSalesType { returnExchange, warranty, repair, complaint, inquiry };
enum class AfterSalesStatus { open, inProgress, done, cancelled };

const char* toName(AfterSalesType type);
// The label the detailed shop report shows.
const char* thaiLabel(AfterSalesType type);
const char* toName(AfterSalesStatus status);
const char* thaiLabel(AfterSalesStatus status);

// One after-sales case: a return, a warranty claim, a repair, a complaint
// or an inquiry.
struct AfterSalesTicket {
  std::string id;
  std::string storeId;
  DateTime createdAt;
  DateTime updatedAt;
  std::string customerName;
  std::string customerPhone;
  std::string productName;
  std::string receiptNo;
  // What the customer reports.
  std::string detail;
  // The shop's note.
  std::string note;
  std::string actor;
  AfterSalesType type = AfterSalesType::inquiry;
  AfterSalesStatus status = AfterSalesStatus::open;

  // A missing id gets a fresh UUID; a bad date gives the clock's now.
  static AfterSalesTicket fromJson(const nlohmann::ordered_json& json, const Clock& clock);
  nlohmann::ordered_json toJson() const;

  bool operator==(const AfterSalesTicket&) const = default;
  std::size_t hash() const;
};

}  // namespace tamberlo
