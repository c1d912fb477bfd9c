#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/time/clock.hpp"

namespace tamberlo {

enum class ExpenseCategory { rent, utilities, wages, transport, supplies, marketing, repair, other };
enum class ExpensePayMethod { cash, transfer, card, other };

const char* toName(ExpenseCategory category);
ExpenseCategory expenseCategoryFromName(std::string_view name, ExpenseCategory fallback);
// The label the expense pages and reports show.
const char* thaiLabel(ExpenseCategory category);
const char* toName(ExpensePayMethod method);
ExpensePayMethod expensePayMethodFromName(std::string_view name, ExpensePayMethod fallback);
const char* thaiLabel(ExpensePayMethod method);

// Money the shop spent.
struct ShopExpense {
  struct Patch {
    std::optional<std::string> title;
    std::optional<double> amount;
    std::optional<DateTime> spentAt;
    std::optional<ExpenseCategory> category;
    std::optional<ExpensePayMethod> payMethod;
    std::optional<std::string> note;
    std::optional<std::string> actor;
  };

  std::string id;
  std::string storeId;
  std::string title;
  double amount = 0;
  DateTime spentAt;
  // When the entry was made; no part of equality.
  DateTime createdAt;
  ExpenseCategory category = ExpenseCategory::other;
  ExpensePayMethod payMethod = ExpensePayMethod::cash;
  std::string note;
  // Who entered it.
  std::string actor;

  // A missing id gets a fresh UUID; a bad date gives the clock's now.
  static ShopExpense fromJson(const nlohmann::ordered_json& json, const Clock& clock);
  nlohmann::ordered_json toJson() const;
  // Id, shop and entry time are always kept.
  ShopExpense copyWith(const Patch& patch) const;

  bool operator==(const ShopExpense& o) const;
  std::size_t hash() const;
};

}  // namespace tamberlo
