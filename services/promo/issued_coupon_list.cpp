/*
 * Keeps a shop's issued coupons as one JSON array under a per-shop preferences key. Each change
 * rewrites the whole array: upsert loads the list, swaps one entry and hands the result to store,
 * which sorts, cuts and writes it through the deletion fence.
 */
#include "services/promo/issued_coupon_list.hpp"

#include <algorithm>

#include "core/pref_keys.hpp"
#include "core/storage/account_deletion_exception.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

std::string keyOf(const std::string& shop) { return pref_keys::perShop(pref_keys::kReceiptCouponsPrefix, shop); }

}  // namespace

void IssuedCouponList::order(std::vector<IssuedCoupon>& coupons) {
  std::stable_sort(coupons.begin(), coupons.end(),
                   [](const IssuedCoupon& a, const IssuedCoupon& b) { return a.issuedAt.isAfter(b.issuedAt); });
}

void IssuedCouponList::arrange(std::vector<IssuedCoupon>& coupons) {
  // The sort must come before the cut, so that the oldest issues are dropped: of 401 coupons, the
  // one issued earliest goes.
  order(coupons);
  if (coupons.size() > kCap) coupons.resize(kCap);
}

std::vector<IssuedCoupon> IssuedCouponList::load(const std::string& shop) const {
  if (shop.empty()) return {};
  auto stored = preferences_.getString(keyOf(shop));
  if (!stored || stored->empty()) return {};
  try {
    const Json value = Json::parse(*stored);
    if (!value.is_array()) return {};
    std::vector<IssuedCoupon> coupons;
    for (const auto& element : value) {
      // Elements that are not objects are skipped one by one, while an exception from fromJson
      // gives up the whole list.
      if (element.is_object()) coupons.push_back(IssuedCoupon::fromJson(element));
    }
    return coupons;
  } catch (const std::exception&) {
    return {};
  }
}

Future<void> IssuedCouponList::upsert(const std::string& shop, IssuedCoupon coupon) {
  auto coupons = load(shop);
  std::erase_if(coupons, [&coupon](const IssuedCoupon& kept) { return kept.code == coupon.code; });
  // Appending is enough, as store sorts by issue time.
  coupons.push_back(std::move(coupon));
  return store(shop, std::move(coupons));
}

Future<void> IssuedCouponList::store(std::string shop, std::vector<IssuedCoupon> coupons) {
  if (shop.empty()) co_return;
  arrange(coupons);
  Json rows = Json::array();
  for (const auto& coupon : coupons) rows.push_back(coupon.toJson());
  try {
    co_await deletionGuardedSetString(fence_, preferences_, keyOf(shop), rows.dump());
  } catch (const AccountDeletionException&) {
    // The shop was deleted on this device: its coupons stay gone.
  }
}

}  // namespace tamberlo
