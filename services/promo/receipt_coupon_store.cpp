/*
 * Issues receipt coupons, looks them up, checks and records their redemption, and lists them. Each
 * coupon is kept in the device's list and, for shops that reach the cloud, in a document named by
 * its code. issue and markRedeemed write the device first and then push without waiting. lookup
 * and listIssued ask the cloud and fall back to the device when it fails. validateForRedeem only
 * checks; markRedeemed records the use and does not repeat the checks on expiry, audience or
 * spend. The settings methods normalise the shop code and pass on to the coupon rule.
 */
#include "services/promo/receipt_coupon_store.hpp"

#include <cmath>
#include <cstdio>
#include <map>

#include "core/error_text.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "platform/cloud/query.hpp"
#include "services/promo/coupon_cloud.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {
namespace {

// Absorbs the rounding of summed doubles, far below the smallest coin.
constexpr double kSpendTolerance = 0.000000001;

CollectionPath issuedCollection(const std::string& shop) { return CollectionPath("shopCoupons/" + shop + "/issued"); }

// 500 as "500", 99.5 as "99.50".
std::string minimumText(double amount) {
  char text[64];
  std::snprintf(text, sizeof text, amount == std::floor(amount) ? "%.0f" : "%.2f", amount);
  return text;
}

// A blank member id counts as no member, so a coupon never carries an id made of spaces.
std::optional<std::string> memberOf(const std::optional<std::string>& memberId) {
  if (!memberId || isBlank(*memberId)) return std::nullopt;
  return trimWhitespace(*memberId);
}

std::optional<IssuedCoupon> findCode(const std::vector<IssuedCoupon>& coupons, const std::string& code) {
  for (const auto& coupon : coupons) {
    if (coupon.code == code) return coupon;
  }
  return std::nullopt;
}

}  // namespace

ReceiptCouponStore::ReceiptCouponStore(Preferences& preferences, StoreCloud cloud)
    : cloud_(cloud), issued_(preferences, cloud.fence), rule_(preferences, cloud) {}

bool ReceiptCouponStore::reachesCloud(const std::string& shop) const { return couponShopReachesCloud(cloud_, shop); }

Future<IssuedCoupon> ReceiptCouponStore::issue(DateTime issuedAt, std::optional<std::string> memberId,
                                               std::string receiptNo, std::string saleId, ReceiptCouponSettings rule,
                                               std::string shop) {
  // Normalised once here, as the list key, the coupon's storeId and the cloud path must all use
  // the same form.
  shop = normalizePhone(shop);
  const auto onDevice = issued_.load(shop);
  std::string code = generateCode();
  // Issuing never waits for the cloud: only the device's list is checked.
  for (int redraw = 0; redraw < kRedraws && findCode(onDevice, code).has_value(); ++redraw) code = generateCode();
  // The rule's terms are copied into the coupon, and redemption reads them from there. A later
  // change of the shop's rule therefore leaves coupons already printed as they were.
  IssuedCoupon coupon{.code = code,
                      .storeId = shop,
                      .discountAmount = rule.discountAmount,
                      .redeemMinSpend = rule.redeemMinSpend,
                      .audience = rule.audience,
                      .issuedAt = issuedAt,
                      .expiresAt = ReceiptCouponSettings::expiryFor(issuedAt, rule.validDays),
                      .issuedSaleId = saleId,
                      .issuedReceiptNo = receiptNo,
                      .memberId = memberOf(memberId)};
  // Only the device write is awaited. The push is started afterwards and the coupon returned at
  // once, so a slow cloud does not hold up the receipt.
  co_await issued_.upsert(shop, coupon);
  pushIssued(coupon);
  co_return coupon;
}

void ReceiptCouponStore::pushIssued(IssuedCoupon coupon) {
  if (!reachesCloud(coupon.storeId)) return;
  // The returned future is dropped on purpose: pushIssuedNow takes the coupon by value and catches
  // every error itself, so nobody has to wait for it or handle its failure.
  pushIssuedNow(std::move(coupon));
}

Future<void> ReceiptCouponStore::pushIssuedNow(IssuedCoupon coupon) {
  try {
    // The code is the document's name, so the push after a redemption merges into the document
    // written at issue.
    co_await mergeCouponFields(cloud_, issuedCollection(coupon.storeId).doc(coupon.code), coupon.toJson(),
                               "coupon.upsert", coupon.storeId);
  } catch (...) {
    cloud_.logger.debug("coupon upsert cloud failed: " + errorText(std::current_exception()));
  }
}

Future<std::optional<IssuedCoupon>> ReceiptCouponStore::lookup(std::string shop, std::string code) {
  shop = normalizePhone(shop);
  code = normalizeCode(code);
  if (shop.empty() || code.empty()) co_return std::nullopt;
  if (reachesCloud(shop)) {
    // The cloud goes first because its copy may hold a redemption made on another device. An empty
    // answer means either not found or failed, and both fall through to the device's list.
    auto fromCloud = co_await lookupCloud(shop, code);
    if (fromCloud) co_return fromCloud;
  }
  co_return findCode(issued_.load(shop), code);
}

Future<std::optional<IssuedCoupon>> ReceiptCouponStore::lookupCloud(std::string shop, std::string code) {
  try {
    auto& documents = cloud_.documents;
    const DocumentPath path = issuedCollection(shop).doc(code);
    const DocumentSnapshot found = co_await cloud_.retry.call([&documents, path] { return documents.get(path); },
                                                              {.label = "coupon.lookup", .storeId = shop});
    if (found.exists && !found.data.empty()) {
      auto coupon = IssuedCoupon::fromJson(cloudMapToJson(found.data));
      // Kept on the device too, so that markRedeemed finds the coupon there and a later lookup
      // works without the cloud.
      co_await issued_.upsert(shop, coupon);
      co_return coupon;
    }
  } catch (...) {
    cloud_.logger.debug("coupon lookup cloud failed: " + errorText(std::current_exception()));
  }
  co_return std::nullopt;
}

// Returns the message for the cashier, or nothing when the coupon may be used. The checks run in
// order and the first that fails decides the message, so a coupon both used and expired is
// reported as used.
Future<std::optional<std::string>> ReceiptCouponStore::validateForRedeem(std::string code, bool isMember,
                                                                         std::string shop, double amount) {
  // Shop and code are passed on raw, since lookup normalises both.
  const auto coupon = co_await lookup(shop, code);
  if (!coupon) co_return "ไม่พบรหัสคูปอง";
  if (coupon->redeemed) co_return "คูปองนี้ถูกใช้ไปแล้ว";
  if (coupon->isExpired(cloud_.clock)) co_return "คูปองหมดอายุแล้ว";
  if (coupon->audience == CouponAudience::membersOnly && !isMember) {
    co_return "คูปองนี้ใช้ได้เฉพาะสมาชิก — เลือกลูกค้าสมาชิกก่อน";
  }
  // For a minimum of 500, an amount of 499.9999999999 passes and 499.99 does not.
  if (coupon->redeemMinSpend <= amount + kSpendTolerance) co_return std::nullopt;
  co_return "ซื้อสินค้าครบ " + minimumText(coupon->redeemMinSpend) + " บาท จึงใช้คูปองนี้ได้";
}

Future<void> ReceiptCouponStore::markRedeemed(DateTime redeemedAt, std::string code, std::string saleId,
                                              std::string shop) {
  shop = normalizePhone(shop);
  code = normalizeCode(code);
  // The device's list is tried first, unlike in lookup, so recording a sale needs no cloud read
  // when the coupon is already here.
  auto coupon = findCode(issued_.load(shop), code);
  if (!coupon) coupon = co_await lookup(shop, code);
  // A coupon already redeemed keeps its first time and sale, so a repeated call changes nothing.
  if (!coupon || coupon->redeemed) co_return;
  const auto used = coupon->copyWith({.redeemedAt = redeemedAt, .redeemedSaleId = saleId});
  co_await issued_.upsert(shop, used);
  pushIssued(used);
}

Future<std::vector<IssuedCoupon>> ReceiptCouponStore::listIssued(std::string shop) {
  shop = normalizePhone(shop);
  if (shop.empty()) co_return std::vector<IssuedCoupon>{};
  auto local = issued_.load(shop);
  if (reachesCloud(shop)) {
    try {
      // mergeCloud gets its own copy, so the device's list is still whole for the fallback below.
      // The await inside the try brings its errors to this catch.
      co_return co_await mergeCloud(shop, local);
    } catch (...) {
      cloud_.logger.debug("coupon list cloud failed: " + errorText(std::current_exception()));
    }
  }
  IssuedCouponList::arrange(local);
  co_return local;
}

Future<std::vector<IssuedCoupon>> ReceiptCouponStore::mergeCloud(std::string shop, std::vector<IssuedCoupon> local) {
  auto& documents = cloud_.documents;
  std::vector<IssuedCoupon> merged = std::move(local);
  std::map<std::string, size_t> byCode;
  // Maps each code to its index in merged, not to a pointer, because push_back below may move the
  // elements.
  for (size_t i = 0; i < merged.size(); ++i) byCode.emplace(merged[i].code, i);
  // Every coupon the shop issued, a page of the device's cap at a time: the
  // report lists them all, though the device keeps only the newest.
  const int pageSize = static_cast<int>(IssuedCouponList::kCap);
  Query page = Query(issuedCollection(shop)).orderBy("issuedAt", SortDirection::Descending).limit(pageSize);
  while (true) {
    const QuerySnapshot found = co_await cloud_.retry.call([&documents, page] { return documents.query(page); },
                                                           {.label = "coupon.list", .storeId = shop});
    for (const auto& document : found.docs) {
      auto coupon = IssuedCoupon::fromJson(cloudMapToJson(document.data));
      // For a code known on both sides, the cloud's copy wins when it is redeemed or issued later.
      // Otherwise the device's copy stays, so a redemption whose push has not arrived is not
      // undone by the cloud's older state.
      auto known = byCode.find(coupon.code);
      if (known == byCode.end()) {
        byCode.emplace(coupon.code, merged.size());
        merged.push_back(std::move(coupon));
      } else if (coupon.redeemed || coupon.issuedAt.isAfter(merged[known->second].issuedAt)) {
        merged[known->second] = std::move(coupon);
      }
    }
    // A page that is not full is the last. 1000 coupons take pages of 400, 400 and 200; exactly
    // 400 take a second, empty page. Past this line the page is full, so it has a last document to
    // continue from.
    if (found.docs.size() < static_cast<size_t>(pageSize)) break;
    page = page.startAfter(found.docs.back());
  }
  IssuedCouponList::order(merged);
  // store cuts only its own copy to the cap; the caller gets the full merged list.
  co_await issued_.store(shop, merged);
  co_return merged;
}

Future<ReceiptCouponSettings> ReceiptCouponStore::loadSettingsLocal(std::string shop) {
  // The local read is immediate, so the future returned is already finished.
  return Future<ReceiptCouponSettings>::value(rule_.loadLocal(normalizePhone(shop)));
}

Future<ReceiptCouponSettings> ReceiptCouponStore::loadSettings(std::optional<std::string> shop) {
  // Without a shop the code is empty, and load then returns the defaults without asking the cloud.
  return rule_.load(normalizePhone(shop.value_or("")));
}

Future<void> ReceiptCouponStore::saveSettings(ReceiptCouponSettings rule, std::optional<std::string> shop) {
  return rule_.save(rule, normalizePhone(shop.value_or("")));
}

std::function<Future<void>(const std::string&)> ReceiptCouponStore::settingsLoader() {
  // Runs loadSettings for its effect on cache and device and drops the value. The function holds
  // this, so the store must outlive it.
  return [this](const std::string& storeId) { return loadSettings(storeId).then([](const ReceiptCouponSettings&) {}); };
}

}  // namespace tamberlo
