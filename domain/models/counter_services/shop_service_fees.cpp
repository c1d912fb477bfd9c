/*
 * Works out what the shop charges for transfers, top-ups and bill payments, and reads and writes
 * the table behind it. An amount first goes through feeFor, which picks a step from a tier list;
 * the resulting fee then goes to charge, which splits it into net, VAT and total. Bill payment has
 * one flat fee instead of tiers. Tables missing from the stored JSON are filled from the default
 * tier lists, which new objects start with too.
 */
#include "domain/models/counter_services/shop_service_fees.hpp"

#include <algorithm>
#include <cmath>

#include "domain/models/common/money.hpp"
#include "domain/models/common/record_hash.hpp"
#include "domain/models/common/record_json.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using Tiers = std::vector<ServiceFeeTier>;

// A tier list is taken only when it holds tiers; otherwise the defaults.
Tiers readTiers(const Json& o, const char* key, const Tiers& fallback) {
  // Absent key, wrong type and empty array are treated alike. A table written as [] therefore
  // comes back as the defaults, not as an empty table.
  const Json* v = json::find(o, key);
  if (!v || !v->is_array() || v->empty()) return fallback;
  return json::readList(o, key, [](const Json& e) { return ServiceFeeTier::fromJson(e); });
}

// A tier with a non-finite bound or fee is left out: its reader has no form
// for it, and writing it would make the whole table unreadable.
Json writeTiers(const Tiers& tiers) {
  Json out = Json::array();
  for (const auto& t : tiers) {
    if (json::isWritable(t.upTo) && json::isWritable(t.fee)) out.push_back(t.toJson());
  }
  return out;
}

// Ascending, NaN after every number, so that the order stays strict.
bool upToBefore(const ServiceFeeTier& a, const ServiceFeeTier& b) {
  if (std::isnan(a.upTo)) return false;
  return std::isnan(b.upTo) || a.upTo < b.upTo;
}

}  // namespace

ServiceFeeTier ServiceFeeTier::fromJson(const Json& j) {
  if (!j.is_object()) throw JsonTypeError("fee tier is not a JSON object");
  return ServiceFeeTier{json::requireDouble(j, "upTo"), json::requireDouble(j, "fee")};
}

Json ServiceFeeTier::toJson() const {
  Json out = Json::object();
  json::putFinite(out, "upTo", upTo);
  json::putFinite(out, "fee", fee);
  return out;
}

std::size_t ServiceFeeTier::hash() const { return hashOf(upTo, fee); }

// A function-local static is built on first use, so it is ready even when another static object
// needs it during start-up, and the returned reference stays valid. Bounds are inclusive: 1000
// costs 15, 1000.01 costs 20, and 40000, beyond the last bound, costs 150.
const Tiers& ShopServiceFees::defaultTransferTiers() {
  static const Tiers tiers = {{1000, 15}, {2000, 20},  {3000, 25},   {4000, 30},  {5000, 40},
                              {7500, 50}, {10000, 70}, {15000, 100}, {30000, 150}};
  return tiers;
}

const Tiers& ShopServiceFees::defaultTopupTiers() {
  // Up to 99 costs 3 and anything above it costs 5, including amounts over 999999, because the top
  // step also covers what lies beyond it.
  static const Tiers tiers = {{99, 3}, {999999, 5}};
  return tiers;
}

ShopServiceFees ShopServiceFees::fromJson(const Json& j) {
  ShopServiceFees f;
  f.transferTiers = readTiers(j, "transferTiers", defaultTransferTiers());
  f.topupTiers = readTiers(j, "topupTiers", defaultTopupTiers());
  f.billPayFee = json::readDouble(j, "billPayFee", 15);
  f.transferVatEnabled = json::trueOnly(j, "transferVatEnabled");
  f.topupVatEnabled = json::trueOnly(j, "topupVatEnabled");
  f.billPayVatEnabled = json::trueOnly(j, "billPayVatEnabled");
  f.feesIncludeVat = json::trueOnly(j, "feesIncludeVat");
  return f;
}

Json ShopServiceFees::toJson() const {
  Json out = Json::object();
  out["transferTiers"] = writeTiers(transferTiers);
  out["topupTiers"] = writeTiers(topupTiers);
  json::putFinite(out, "billPayFee", billPayFee);
  out["transferVatEnabled"] = transferVatEnabled;
  out["topupVatEnabled"] = topupVatEnabled;
  out["billPayVatEnabled"] = billPayVatEnabled;
  out["feesIncludeVat"] = feesIncludeVat;
  return out;
}

ShopServiceFees ShopServiceFees::copyWith(const Patch& p) const {
  // Values are matched to members by position, so this order must follow the declaration order in
  // the struct. Swapping two of the four bools would still compile.
  return ShopServiceFees{p.transferTiers.value_or(transferTiers),     p.topupTiers.value_or(topupTiers),
                         p.billPayFee.value_or(billPayFee),           p.transferVatEnabled.value_or(transferVatEnabled),
                         p.topupVatEnabled.value_or(topupVatEnabled), p.billPayVatEnabled.value_or(billPayVatEnabled),
                         p.feesIncludeVat.value_or(feesIncludeVat)};
}

double ShopServiceFees::feeFor(const Tiers& tiers, double amount) {
  // Written as a negated comparison so that a NaN amount also costs 0, along with zero and
  // negative ones.
  if (tiers.empty() || !(amount > 0)) return 0;
  Tiers sorted = tiers;
  // Sorts a copy, since the list may be stored in any order and the caller's must not change.
  // Among equal bounds the one listed first wins: with {1000, 15} before {1000, 18}, an amount of
  // 900 costs 15.
  std::stable_sort(sorted.begin(), sorted.end(), upToBefore);
  for (const auto& t : sorted) {
    // The first bound not below the amount decides: with the default transfer tiers, 4500 passes
    // 4000 and stops at 5000, giving 40.
    if (amount <= t.upTo) return t.fee;
  }
  return sorted.back().fee;
}

ServiceFeeCharge ShopServiceFees::charge(ShopServiceKind kind, double fee, double vatRate) const {
  const double f = roundToSatang(fee);
  const bool vatOn = kind == ShopServiceKind::transfer ? transferVatEnabled
                     : kind == ShopServiceKind::topup  ? topupVatEnabled
                                                       : billPayVatEnabled;
  // With VAT off for this kind, or a rate that is zero, negative or NaN, the whole rounded fee is
  // reported as net.
  if (!vatOn || !(vatRate > 0)) return ServiceFeeCharge{f, 0, f};
  if (feesIncludeVat) {
    // vatRate is a fraction. For a fee of 40 at 0.07, the VAT inside it is 2.8 / 1.07, rounded to
    // 2.62, and the net part is the remainder, 37.38. Taking the remainder keeps the customer's
    // total at 40.
    const double vat = roundToSatang(vatRate * f / (vatRate + 1));
    return ServiceFeeCharge{f - vat, vat, f};
  }
  // VAT on top: a fee of 15 at 0.07 gives 1.05 and a total of 16.05.
  const double vat = roundToSatang(vatRate * f);
  return ServiceFeeCharge{f, vat, f + vat};
}

std::size_t ShopServiceFees::hash() const {
  // Equality is defaulted and picks up a new member by itself; this list does not. A member left
  // out here only causes more collisions.
  return hashOf(transferTiers, topupTiers, billPayFee, transferVatEnabled, topupVatEnabled, billPayVatEnabled,
                feesIncludeVat);
}

}  // namespace tamberlo
