/*
 * Keeps one coupon rule per shop in a cache, in the device's preferences and in the shop's profile
 * document. load reads the device first, lets a rule found in the cloud replace it, and pushes an
 * enabled device rule when the profile has none. save goes the other way: device, then cache, then
 * cloud. Failures of the cloud are logged and swallowed in load and push, so callers get the
 * device's rule or a finished save.
 */
#include "services/promo/receipt_coupon_rule.hpp"

#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "core/storage/account_deletion_exception.hpp"
#include "core/storage/durable_text_store.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "services/promo/coupon_cloud.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kShopProfiles = "shopProfiles";
constexpr const char* kRuleField = "receiptCoupon";

std::string profileKeyOf(const std::string& shop) {
  return pref_keys::perShop(pref_keys::kReceiptCouponSettingsPrefix, shop);
}

}  // namespace

// Uses find and not operator[], which would insert the defaults for an unknown shop; loadLocal
// would then take them for a cached rule and skip the device.
ReceiptCouponSettings ReceiptCouponRule::cachedOrDefault(const std::string& shop) const {
  auto it = cache_.find(shop);
  return it != cache_.end() ? it->second : ReceiptCouponSettings{};
}

ReceiptCouponSettings ReceiptCouponRule::readDevice(const std::string& shop) {
  if (shop.empty()) return {};
  try {
    auto stored = preferences_.getString(profileKeyOf(shop));
    // With nothing stored, a rule cached earlier in the run still counts, such as one from the
    // cloud whose device write was dropped.
    if (!stored || stored->empty()) return cachedOrDefault(shop);
    const Json value = Json::parse(*stored);
    if (!value.is_object()) return cachedOrDefault(shop);
    auto rule = ReceiptCouponSettings::fromJson(value);
    cache_[shop] = rule;
    return rule;
  } catch (const std::exception&) {
    return cachedOrDefault(shop);
  }
}

ReceiptCouponSettings ReceiptCouponRule::loadLocal(const std::string& shop) {
  auto it = cache_.find(shop);
  // A cached rule is returned without looking at the device; only load reads the device afresh
  // each time.
  return it != cache_.end() ? it->second : readDevice(shop);
}

Future<ReceiptCouponSettings> ReceiptCouponRule::load(std::string shop) {
  const ReceiptCouponSettings device = readDevice(shop);
  if (!couponShopReachesCloud(cloud_, shop)) co_return device;
  try {
    // The await must stay inside the try, so that a failure in pull is caught here and the
    // device's rule is returned below.
    co_return co_await pull(shop, device);
  } catch (...) {
    cloud_.logger.debug("coupon settings pull failed: " + errorText(std::current_exception()));
  }
  co_return device;
}

Future<ReceiptCouponSettings> ReceiptCouponRule::pull(std::string shop, ReceiptCouponSettings device) {
  auto& documents = cloud_.documents;
  const DocumentPath path = CollectionPath(kShopProfiles).doc(shop);
  const DocumentSnapshot profile = co_await cloud_.retry.call([&documents, path] { return documents.get(path); },
                                                              {.label = "coupon.settings.pull", .storeId = shop});
  // A missing profile is read as an empty object and so takes the same path as a profile without
  // the rule field.
  const Json data = profile.exists ? cloudMapToJson(profile.data) : Json::object();
  auto field = data.find(kRuleField);
  if (field != data.end() && field->is_object()) {
    const auto rule = ReceiptCouponSettings::fromJson(*field);
    co_await keepFromCloud(shop, rule);
    co_return rule;
  }
  // push handles its own errors, so the device's rule is returned whether or not the cloud took
  // it.
  if (device.enabled) co_await push(shop, device);
  co_return device;
}

Future<void> ReceiptCouponRule::keepFromCloud(std::string shop, ReceiptCouponSettings rule) {
  // Cached before the write, so the cloud's rule holds for this run even if the fence refuses to
  // store it.
  cache_[shop] = rule;
  try {
    co_await deletionGuardedSetString(cloud_.fence, preferences_, profileKeyOf(shop), rule.toJson().dump());
  } catch (const AccountDeletionException&) {
    // The shop was deleted on this device: nothing of it is kept.
  }
}

Future<void> ReceiptCouponRule::save(ReceiptCouponSettings rule, std::string shop) {
  if (!shop.empty()) {
    DurableTextStore texts(preferences_, cloud_.fence);
    co_await texts.writeDurableText(profileKeyOf(shop), rule.toJson().dump());
    cache_[shop] = rule;
  }
  // An empty shop fails this condition as well as the one above, so saving without a shop does
  // nothing.
  if (couponShopReachesCloud(cloud_, shop)) co_await push(shop, rule);
}

Future<void> ReceiptCouponRule::push(std::string shop, ReceiptCouponSettings rule) {
  try {
    // The profile has other writers: only these fields are ours.
    const Json fields = {
        {"storeId", shop}, {"updatedAt", cloud_.clock.now().toLocal().toIso8601String()}, {kRuleField, rule.toJson()}};
    // Awaited inside the try, so a failed push cannot fail the save that has already reached the
    // device.
    co_await mergeCouponFields(cloud_, CollectionPath(kShopProfiles).doc(shop), fields, "coupon.settings.push", shop);
  } catch (...) {
    cloud_.logger.debug("coupon settings push failed (" + shop + "): " + errorText(std::current_exception()));
  }
}

}  // namespace tamberlo
