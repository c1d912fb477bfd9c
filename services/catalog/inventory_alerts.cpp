/*
 * Turns catalogue, stock and clock readings into entries of the shop's notification log. A scan
 * settles the shop id, copies the products, filters them by stock level or days to expiry, then
 * asks claim about each hit and writes the entry only when the claim is granted. Claims live in
 * one JSON preference per shop, keyed by kind, product and local day, so both kinds of scan share
 * that record. Errors inside the scans and inside claim are caught and logged at debug level.
 * New-product entries go straight to the log without a claim.
 */
#include "services/catalog/inventory_alerts.hpp"

#include <cmath>
#include <cstdio>

#include "core/error_text.hpp"
#include "core/format/slip_money.hpp"
#include "core/pref_keys.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {

namespace {

constexpr const char* kLowStockKind = "lowStock";
constexpr const char* kNearExpiryKind = "nearExpiry";
// Lets a quantity that floating-point sums left a hair above the level, such as 5.0000000001,
// still count as 5 and so as low.
constexpr double kLowStockTolerance = 1e-9;
// This is 72 hours. With the clock at 10 March 2026 the cutoff is 20260307: claims of the 7th
// stay, those of the 6th go.
constexpr std::chrono::seconds kClaimsKept{259'200};

// NaN compares unequal to itself, so it is not whole and takes the two-decimal branch in
// quantityLabel.
bool isWhole(double value) { return std::floor(value) == value; }

// snprintf stops at the buffer's end, so a result of more than 63 characters is cut short.
std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Empty text or a single non-digit gives 0, which lies below a present-day cutoff, so claim drops
// entries with an unreadable day. "20260305" gives 20260305, "2026-03" gives 0.
int64_t dayNumber(std::string_view text) {
  int64_t value = 0;
  if (text.empty()) return 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Starts with one empty part, so back() is valid even for an empty key. Neighbouring colons leave
// an empty part between them: "a::b" gives three.
std::vector<std::string> splitAtColons(const std::string& key) {
  std::vector<std::string> parts(1);
  for (char c : key) {
    if (c == ':') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

}  // namespace

// --- formats ----------------------------------------------------------------

std::string InventoryAlerts::dayKey(const DateTime& instant) {
  // Converted before the fields are read, because a claim lasts for the device's day: 20:00 UTC on
  // 4 March is already the 5th at UTC+7.
  const DateTime local = instant.toLocal();
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", local.year(), local.month(), local.day());
  return text;
}

std::string InventoryAlerts::quantityLabel(double quantity, const std::string& unit) {
  std::string trimmed = trimWhitespace(unit);
  // A unit made only of blanks counts as missing and gets the default word.
  return fixed(quantity, isWhole(quantity) ? 0 : 2) + " " + (trimmed.empty() ? "ชิ้น" : trimmed);
}

std::string InventoryAlerts::daysText(int days) {
  if (days < 0) return "หมดอายุแล้ว " + std::to_string(-days) + " วัน";
  if (days == 0) return "หมดอายุวันนี้";
  return "เหลือ " + std::to_string(days) + " วัน";
}

std::string InventoryAlerts::thaiDay(const DateTime& date) {
  static const char* kMonths[] = {"ม.ค.", "ก.พ.", "มี.ค.", "เม.ย.", "พ.ค.", "มิ.ย.",
                                  "ก.ค.", "ส.ค.", "ก.ย.", "ต.ค.",  "พ.ย.", "ธ.ค."};
  // month() counts from 1 and the table from 0, so March reads index 2.
  return std::to_string(date.day()) + " " + kMonths[date.month() - 1] + " " + std::to_string(date.year());
}

std::string InventoryAlerts::priceText(double price) {
  // Whole prices bypass formatSlipMoney, which is why they carry no thousands separator.
  return isWhole(price) ? fixed(price, 0) : formatSlipMoney(price);
}

// --- expiry -----------------------------------------------------------------

std::optional<int> InventoryAlerts::productDaysUntilExpiry(const Product& product, const DateTime& now) {
  if (!product.expiresAt) return std::nullopt;
  const DateTime& expiry = *product.expiresAt;
  // Whole calendar days between the two dates as each is held: counting
  // hours would lose a day where the local zone moves its clocks.
  const int64_t today = daysFromCivil(now.year(), now.month(), now.day());
  const int64_t expiryDay = daysFromCivil(expiry.year(), expiry.month(), expiry.day());
  // Negative once the date has passed: an expiry of 2 March seen on 5 March gives -3.
  return static_cast<int>(expiryDay - today);
}

bool InventoryAlerts::productIsNearExpiry(const Product& product, const DateTime& now) {
  const auto days = productDaysUntilExpiry(product, now);
  // Products already expired count too, as their negative day count is below the limit. A product
  // without an expiry date is not near expiry.
  return days && *days <= kNearExpiryDays;
}

// --- state ------------------------------------------------------------------

std::string InventoryAlerts::shopIdFor(const std::string& storeId) const {
  std::string shop = trimWhitespace(storeId);
  if (!shop.empty()) return shop;
  // The session getter may be unset, so it is tested before the call. An empty result tells the
  // callers to do nothing.
  const auto session = context_.session ? context_.session() : std::nullopt;
  return session ? trimWhitespace(session->storeId) : std::string();
}

double InventoryAlerts::stockOf(const Product& product) const {
  const StockLedger* ledger = context_.stock ? context_.stock() : nullptr;
  // Without a ledger the quantity reads as 0, which isLowStock counts as low for a tracked
  // product.
  return ledger ? ledger->of(product.id) : 0.0;
}

bool InventoryAlerts::isLowStock(const Product& product) const {
  // Both switches must be on before the stock is looked up.
  if (!product.trackStock || !product.lowStockAlert) return false;
  const double quantity = stockOf(product);
  return !std::isnan(quantity) && quantity <= kLowStockLevel + kLowStockTolerance;
}

// A copy: the index may change while an alert waits for its claim.
std::vector<Product> InventoryAlerts::catalogueProducts() const {
  std::vector<Product> products;
  const CatalogIndex* index = context_.catalog ? context_.catalog() : nullptr;
  // Without an index the list is empty, so the scans find nothing to report.
  if (index == nullptr) return products;
  for (const Product& product : index->products()) products.push_back(product);
  return products;
}

// --- scans ------------------------------------------------------------------

Future<void> InventoryAlerts::scanInventoryAlerts(const std::string& storeId) {
  const std::string shopId = shopIdFor(storeId);
  if (shopId.empty()) co_return;
  std::exception_ptr failure;
  try {
    std::vector<std::string> low;
    for (const Product& product : catalogueProducts()) {
      if (isLowStock(product)) low.push_back(product.id);
    }
    // Awaited before the expiry pass starts: both passes read and rewrite the same claim record,
    // and overlapping updates could lose one another's claims.
    const Future<void> lowStock = checkLowStockFor(low, shopId);
    co_await lowStock;
    const Future<void> expiry = nearExpiryFor(shopId);
    co_await expiry;
  } catch (...) {
    // The two passes catch their own errors, so what arrives here mainly comes from collecting the
    // low products above.
    failure = std::current_exception();
  }
  if (failure) context_.logger.debug("scanInventoryAlerts: " + errorText(failure));
}

Future<void> InventoryAlerts::checkAndLogLowStock(const std::vector<std::string>& productIds,
                                                  const std::string& storeId) {
  const std::string shopId = shopIdFor(storeId);
  if (shopId.empty()) return Future<void>::done();
  // This is no coroutine, so the local shopId ends on return. checkLowStockFor must have its own
  // copy before it first waits.
  return checkLowStockFor(productIds, shopId);
}

Future<void> InventoryAlerts::checkLowStockFor(const std::vector<std::string>& productIds,
                                               const std::string& shopIdRef) {
  // Copied first: a coroutine must not keep references across its waits.
  const std::vector<std::string> ids = productIds;
  const std::string shopId = shopIdRef;
  std::exception_ptr failure;
  try {
    for (const auto& id : ids) {
      // Looked up afresh for each id, since the index may have changed during the previous claim.
      // The product is then copied, so nothing below depends on the index after the next wait.
      const CatalogIndex* index = context_.catalog ? context_.catalog() : nullptr;
      const Product* found = index ? index->byId(id) : nullptr;
      if (found == nullptr) continue;
      const Product product = *found;
      // Ids from checkAndLogLowStock arrive unfiltered, and stock may have moved since a scan
      // picked its ids.
      if (!isLowStock(product)) continue;
      const double quantity = stockOf(product);
      // The claim comes before the entry, so two calls on the same day do not both write. The
      // clock is read per product: a pass that crosses midnight claims the rest under the new day.
      auto granted = co_await claim(kLowStockKind, product.id, shopId, context_.clock.now());
      if (!granted) continue;
      // Zero or a negative quantity gets the out-of-stock title, anything above zero the
      // running-low one.
      const char* title = quantity > 0 ? "สินค้าใกล้หมดสต็อก" : "สินค้าหมดสต็อก";
      context_.notifications.logShopNotification(product.name + " · คงเหลือ " + quantityLabel(quantity, product.unit),
                                                 title, ShopNotificationType::lowStock,
                                                 {.amount = quantity, .storeId = shopId});
    }
  } catch (...) {
    // An exception ends the whole loop, so the products after it are not checked in this pass.
    failure = std::current_exception();
  }
  if (failure) context_.logger.debug("checkAndLogLowStock: " + errorText(failure));
}

Future<void> InventoryAlerts::scanAndLogNearExpiry(const std::string& storeId) {
  const std::string shopId = shopIdFor(storeId);
  if (shopId.empty()) return Future<void>::done();
  return nearExpiryFor(shopId);
}

Future<void> InventoryAlerts::nearExpiryFor(const std::string& shopIdRef) {
  const std::string shopId = shopIdRef;
  // One instant serves the whole pass, so the day counts and the claim keys agree even if midnight
  // passes meanwhile.
  const DateTime now = context_.clock.now();
  std::exception_ptr failure;
  try {
    for (const Product& product : catalogueProducts()) {
      const auto days = productDaysUntilExpiry(product, now);
      // There is no lower limit, so expired products stay in and can be reported again each day a
      // scan runs.
      if (!days || *days > kNearExpiryDays) continue;
      auto granted = co_await claim(kNearExpiryKind, product.id, shopId, now);
      if (!granted) continue;
      // expiresAt is certain to be set here, because days has a value only for a product with an
      // expiry date.
      context_.notifications.logShopNotification(
          product.name + " · " + daysText(*days) + " · " + thaiDay(*product.expiresAt), "สินค้าใกล้หมดอายุ",
          ShopNotificationType::nearExpiry, {.storeId = shopId});
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) context_.logger.debug("scanAndLogNearExpiry: " + errorText(failure));
}

// Each call writes an entry. The store id is taken from the product as it stands, without
// shopIdFor's trimming or session fallback.
void InventoryAlerts::logNewProductNotification(const Product& product) {
  context_.notifications.logShopNotification(product.name + " · ราคา " + priceText(product.price) + " บาท",
                                             "เพิ่มสินค้าใหม่", ShopNotificationType::newProduct,
                                             {.amount = product.price, .storeId = product.storeId});
}

// --- claims -----------------------------------------------------------------

Future<bool> InventoryAlerts::claimDedupe(const std::string& kind, const std::string& productId,
                                          const std::string& storeId, std::optional<DateTime> at) {
  return claim(kind, productId, storeId, at.value_or(context_.clock.now()));
}

Future<bool> InventoryAlerts::claim(const std::string& kindRef, const std::string& productIdRef,
                                    const std::string& storeIdRef, const DateTime& atRef) {
  // Copied before the wait below, since callers may pass temporaries, as claimDedupe does with its
  // instant.
  const std::string kind = kindRef;
  const std::string productId = trimWhitespace(productIdRef);
  const std::string storeId = trimWhitespace(storeIdRef);
  const DateTime at = atRef;
  // Without a shop or a product no key can be formed, so the alert is refused.
  if (storeId.empty() || productId.empty()) co_return false;
  std::exception_ptr failure;
  try {
    const std::string prefKey = pref_keys::perShop(pref_keys::kInventoryAlertDedupePrefix, storeId);
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    if (auto text = context_.preferences.getString(prefKey)) {
      auto stored = nlohmann::ordered_json::parse(*text);  // not JSON: grant, and leave it as it is
      // Valid JSON of another shape, such as an array, is replaced by a fresh object when the
      // record is written.
      if (stored.is_object()) record = std::move(stored);
    }
    // Gives for example "lowStock:p1:20260305".
    const std::string claimKey = kind + ":" + productId + ":" + dayKey(at);
    // Only a stored true blocks the alert; any other value under the key is overwritten and the
    // claim granted.
    if (auto it = record.find(claimKey); it != record.end() && *it == true) co_return false;
    record[claimKey] = true;
    // Follows the clock, not `at`. Comparing days as numbers works because yyyyMMdd sorts by date,
    // also across months and years.
    const int64_t cutoff = dayNumber(dayKey(context_.clock.now().subtract(kClaimsKept)));
    for (auto it = record.begin(); it != record.end();) {
      const auto parts = splitAtColons(it.key());
      // The day is taken from the last part, so a product id that itself contains colons still
      // prunes correctly.
      if (parts.size() < 3 || dayNumber(parts.back()) < cutoff) {
        // erase returns the next entry, so the iterator advances by itself only when an entry is
        // kept.
        it = record.erase(it);
      } else {
        ++it;
      }
    }
    const Future<bool> written = deletionGuardedSetString(context_.fence, context_.preferences, prefKey, record.dump());
    // The result does not alter the answer: the claim is granted even if the write did not take
    // place.
    auto ignored = co_await written;
    (void)ignored;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) context_.logger.debug("inv alert dedupe failed: " + errorText(failure));
  // Reached after a failure as well, so a storage error may repeat an alert but does not suppress
  // it.
  co_return true;
}

}  // namespace tamberlo
