#pragma once
// Active promotion rules of every kind, scoped to products, categories or
// the whole cart, as the re-pricing benchmarks run them.
#include <string>
#include <vector>

#include "domain/models/promotions/promotion.hpp"

namespace tamberlo::bench {

inline std::vector<Promotion> benchPromotions(int count, const std::string& storeId = "") {
  std::vector<Promotion> rules;
  for (int i = 0; i < count; ++i) {
    Promotion rule{.id = "r" + std::to_string(i), .storeId = storeId, .name = "โปร " + std::to_string(i)};
    rule.type = static_cast<PromoType>(i % 7);
    if (i % 3 == 0) rule.productIds = {"p_" + std::to_string(i % 40), "p_" + std::to_string((i + 7) % 40)};
    if (i % 4 == 0) rule.categoryIds = {"c_" + std::to_string(i % 8)};
    rule.percentOff = 5;
    rule.amountOff = 1;
    rule.buyQty = 3;
    rule.minBillAmount = 300;
    rule.bundleQty = 3;
    rule.bundlePrice = 20;
    rule.ladder = {{10, 5, 0}, {3, 2, 0}, {20, 8, 10}};
    if (rule.type == PromoType::timeCategory) {
      rule.startTimeMinutes = 600;
      rule.endTimeMinutes = 1200;
    }
    rules.push_back(std::move(rule));
  }
  return rules;
}

}  // namespace tamberlo::bench
