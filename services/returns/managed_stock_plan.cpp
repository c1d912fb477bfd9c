/*
 * Works out how far a sale's effect on shared stock differs from what its cloud receipt already
 * recorded. Quantities are signed from the stock's side, so a sale of 3 counts as -3.
 * managedStockPlan computes the desired quantities, collects the recorded ones and keeps the
 * differences as deltas.
 */
#include "services/returns/managed_stock_plan.hpp"

#include <cmath>

#include "services/returns/return_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

constexpr double kTolerance = 1e-8;

std::optional<DateTime> sharedSince(const Json& since, const std::string& productId) {
  if (!since.is_object()) return std::nullopt;
  auto it = since.find(productId);
  if (it == since.end() || !it->is_string()) return std::nullopt;
  return DateTime::tryParse(it->get<std::string>());
}

// A voided sale wants nothing from stock, so its empty map lets the plan give back what was
// recorded. Lines of the same product add up.
std::map<std::string, double> quantities(const Sale& sale, const Json& since) {
  std::map<std::string, double> out;
  if (sale.status == SaleStatus::voided) return out;
  auto take = [&](const std::string& productId, double qty) {
    if (sharedSince(since, productId)) out[productId] -= qty;
  };
  for (const CartLine& line : sale.lines) {
    if (line.productId.starts_with("svc_") || line.productId.starts_with("_")) continue;
    take(line.productId, line.qty);
    // A pack also draws on the product it is made of: selling 2 packs of 6 takes 2 from the pack
    // and 12 from the single product, each where that product is shared.
    if (line.packOfId && *line.packOfId != line.productId && line.packQty > 0) {
      take(*line.packOfId, line.qty * line.packQty);
    }
  }
  return out;
}

// The status and payments are part of the text, so voiding a bill or changing how it was paid
// counts as a change too.
std::string financial(const Sale& sale) {
  const Json full = sale.toJson();
  Json out;
  out["lines"] = full["lines"];
  out["subtotal"] = full["subtotal"];
  out["total"] = full["total"];
  out["vat"] = full["vatAmount"];
  out["discount"] = full["discount"];
  out["status"] = toName(sale.status);
  out["change"] = full["change"];
  out["payments"] = full["payments"];
  return out.dump();
}

std::map<std::string, double> recordedOf(const Json& receipt) {
  std::map<std::string, double> out;
  auto it = receipt.find("managedStockQuantities");
  if (it == receipt.end() || !it->is_object()) return out;
  for (const auto& [productId, qty] : it->items()) {
    if (qty.is_number()) out[productId] = qty.get<double>();
  }
  return out;
}

Sale previousVersion(const Json& receipt) {
  try {
    return Sale::fromJson(receipt);
  } catch (const std::exception&) {
    throw ReturnError("ข้อมูลสต็อกที่ใช้ร่วมกันไม่ถูกต้อง");
  }
}

}  // namespace

ManagedStockPlan managedStockPlan(const Sale& sale, const Json& stockManagedSince, const std::optional<Json>& receipt) {
  ManagedStockPlan plan;
  plan.quantities = quantities(sale, stockManagedSince);
  std::map<std::string, double> recorded = receipt ? recordedOf(*receipt) : std::map<std::string, double>{};
  if (receipt) {
    const Sale previous = previousVersion(*receipt);
    if (previous.hasReturns() && financial(previous) != financial(sale)) {
      throw ReturnError("บิลนี้มีการคืนสินค้าแล้ว กรุณาโหลดประวัติล่าสุด ห้ามแก้ไขหรือยกเลิก");
    }
    for (const auto& [productId, qty] : quantities(previous, stockManagedSince)) {
      if (recorded.contains(productId)) continue;
      const auto since = sharedSince(stockManagedSince, productId);
      // Treating the old quantity as recorded leaves only an edit to apply: -3 before and -5 now
      // gives a delta of -2.
      if (since && previous.createdAt.isBefore(*since)) recorded[productId] = qty;
    }
  }
  // A product recorded at -3 but no longer sold needs a desired 0, or the loop below would pass it
  // by and its +3 would not be given back.
  for (const auto& [productId, qty] : recorded) plan.quantities.try_emplace(productId, 0.0);
  for (const auto& [productId, desired] : plan.quantities) {
    auto it = recorded.find(productId);
    const double delta = desired - (it == recorded.end() ? 0.0 : it->second);
    if (std::fabs(delta) > kTolerance) plan.deltas[productId] = delta;
  }
  return plan;
}

}  // namespace tamberlo
