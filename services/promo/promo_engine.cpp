/*
 * Turns the rules active at one moment into a single cart discount and a list of gift notes.
 * evaluate filters the rules and sends each to the helper for its type. All helpers but the
 * bill-spend one gather their lines through scopeOf, and each returns either a part of the
 * discount or an optional note. The parts are summed as they come and bounded once at the end by
 * the goods subtotal, which leaves out shop service lines.
 */
#include "services/promo/promo_engine.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace tamberlo {
namespace {

// The matching lines of one rule, added up.
struct Scope {
  double qty = 0;
  double net = 0;
  // Tells an empty scope from matching lines whose quantities add up to zero.
  bool any = false;
};

Scope scopeOf(const Promotion& rule, std::span<const CartLine> lines, std::optional<double> minUnitPrice = {}) {
  Scope scope;
  for (const auto& line : lines) {
    if (!rule.inScope(line.productId, line.categoryId)) continue;
    // The negated comparison also drops a line whose price is NaN.
    if (minUnitPrice && !(line.unitPrice >= *minUnitPrice)) continue;
    scope.qty += line.qty;
    scope.net += line.lineAmount();
    scope.any = true;
  }
  return scope;
}

double goodsSubtotalOf(std::span<const CartLine> lines) {
  double sum = 0;
  for (const auto& line : lines) {
    if (!line.isShopService()) sum += line.lineAmount();
  }
  return sum;
}

// Quantities and thresholds in notes are shown as whole numbers.
std::string wholeNumber(double value) {
  const double rounded = std::round(value);
  char text[32];
  // A negative zero equals 0 here, so -0.3 is shown as "0" and not as "-0".
  std::snprintf(text, sizeof text, "%.0f", rounded == 0 ? 0.0 : rounded);
  return text;
}

double percentPart(const Promotion& rule, std::span<const CartLine> lines) {
  const double net = scopeOf(rule, lines).net;
  return net > 0 && rule.percentOff > 0 ? net * rule.percentOff / 100 : 0;
}

double amountPart(const Promotion& rule, std::span<const CartLine> lines) {
  // Per unit, and not capped by what the line costs: only the final clamp bounds it.
  return rule.amountOff > 0 ? scopeOf(rule, lines).qty * rule.amountOff : 0;
}

double bundlePart(const Promotion& rule, std::span<const CartLine> lines) {
  // A bundle price of 0 is valid, while a bundle quantity of 0 would divide by zero below.
  if (!(rule.bundleQty > 0) || !(rule.bundlePrice >= 0)) return 0;
  const Scope scope = scopeOf(rule, lines);
  // Only full bundles save; units left over keep their price. With 7 units for 280 and a bundle of
  // 3 for 100, there are 2 bundles at an average unit of 40, so the saving is 240 - 200 = 40.
  const double bundles = std::floor(scope.qty / rule.bundleQty);
  if (!scope.any || !(bundles >= 1)) return 0;
  const double averageUnit = scope.net / (scope.qty == 0 ? 1 : scope.qty);
  const double saving = averageUnit * rule.bundleQty * bundles - rule.bundlePrice * bundles;
  return saving > 0 ? saving : 0;
}

double ladderPart(const Promotion& rule, std::span<const CartLine> lines) {
  if (rule.ladder.empty()) return 0;
  const Scope scope = scopeOf(rule, lines, rule.minUnitPrice);
  auto steps = rule.ladder;
  // The rule is const, so a copy is sorted. The last step reached then wins: with steps at 3, 6
  // and 12, a quantity of 7 takes the step at 6. Of two steps with the same minQty, the one later
  // in the rule wins.
  std::stable_sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a.minQty < b.minQty; });
  const PromoLadderStep* chosen = nullptr;
  for (const auto& step : steps) {
    if (step.minQty <= scope.qty) chosen = &step;
  }
  // A negative counted total (line discounts above line amounts) earns nothing.
  if (chosen == nullptr || !(scope.net > 0)) return 0;
  const double percent = std::clamp(chosen->percentOff, 0.0, 100.0);
  const double amount = std::max(chosen->amountOff, 0.0);
  // Percent and amount of the chosen step add up, but never beyond the counted lines: 10 percent
  // and 20 baht on 300 give 50.
  return std::clamp(percent / 100 * scope.net + amount, 0.0, scope.net);
}

std::optional<std::string> freeGiftNote(const Promotion& rule, std::span<const CartLine> lines) {
  const double qty = scopeOf(rule, lines).qty;
  if (!(rule.buyQty > 0) || !(qty >= rule.buyQty)) return std::nullopt;
  // Gifts repeat for each full buyQty: buying 5 under "buy 2, get 1" gives 2.
  return rule.name + ": ของแถม × " + wholeNumber(std::floor(qty / rule.buyQty) * rule.giftQty);
}

std::optional<std::string> billSpendNote(const Promotion& rule, double goodsSubtotal) {
  // Unlike freeGiftNote, the gift is given once, however many times the bill covers the threshold.
  if (!(rule.minBillAmount > 0) || !(goodsSubtotal >= rule.minBillAmount)) return std::nullopt;
  return rule.name + ": ครบ " + wholeNumber(rule.minBillAmount) + " ได้ของแถม × " + wholeNumber(rule.giftQty);
}

}  // namespace

PromoEvalResult PromoEngine::evaluate(std::span<const CartLine> lines, std::span<const Promotion> rules) const {
  // One clock reading serves all rules, so a cart is not priced across two moments.
  const DateTime now = clock_.now();
  std::vector<const Promotion*> active;
  for (const auto& rule : rules) {
    if (rule.isActiveAt(now)) active.push_back(&rule);
  }
  if (active.empty() || lines.empty()) return {};

  const double goodsSubtotal = goodsSubtotalOf(lines);
  PromoEvalResult result;
  for (const Promotion* rule : active) {
    switch (rule->type) {
      case PromoType::percentOff:
      // Time plays no part beyond isActiveAt above; an active timeCategory rule is priced as a
      // plain percentage.
      case PromoType::timeCategory:
        result.discount += percentPart(*rule, lines);
        break;
      case PromoType::amountOff:
        result.discount += amountPart(*rule, lines);
        break;
      case PromoType::freeGift:
        if (auto note = freeGiftNote(*rule, lines)) result.notes.push_back(std::move(*note));
        break;
      case PromoType::billSpendGift:
        if (auto note = billSpendNote(*rule, goodsSubtotal)) result.notes.push_back(std::move(*note));
        break;
      case PromoType::bundleSet:
        result.discount += bundlePart(*rule, lines);
        break;
      case PromoType::qtyLadderBill:
        result.discount += ladderPart(*rule, lines);
        break;
    }
  }
  // Never below 0, even when line discounts push the goods subtotal below 0.
  result.discount = std::max(0.0, std::min(result.discount, goodsSubtotal));
  return result;
}

}  // namespace tamberlo
