/*
 * Keeps the delivery map settings in the preferences, under a key per shop and under a shared key
 * with an owner key beside it, and mirrors the fee rates to the shop's profile document. A load
 * reads the device first, lays the cloud rates over that and stores the result; a save writes the
 * device, then pushes. Without an id, or for a demo shop, the cloud is not touched. Saving asks
 * for the right again around its waits, since it may be lost meanwhile.
 */
#include "services/settings/delivery_settings_store.hpp"

#include <nlohmann/json.hpp>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;

constexpr const char* kRatesField = "deliveryRates";

// Only these four values go to the cloud; a pull replaces the same four and keeps the rest of the
// local settings.
ordered_json ratesOf(const DeliveryMapSettings& s) {
  return {{"baseFee", s.baseFee}, {"perKm", s.perKm}, {"freeKm", s.freeKm}, {"minFee", s.minFee}};
}

}  // namespace

std::string DeliverySettingsStore::key(const std::string& storeId) {
  return pref_keys::perShop(pref_keys::kDeliveryMapPrefix, storeId);
}

// An empty callback counts as permission, which is how a pull stores its rates without asking.
void DeliverySettingsStore::requireAuthorized(const Authorize& authorize) {
  if (authorize && !authorize()) throw StateError(kOwnerOnly);
}

DeliveryMapSettings DeliverySettingsStore::loadLocal(const std::string& id) {
  try {
    // A stored empty string still counts as a value: it skips the shared fallback and ends in the
    // default settings.
    std::optional<std::string> text;
    if (!id.empty()) text = preferences_.getString(key(id));
    // The shared value is another shop's unless the owner key names this one.
    if (!text && !DemoShop::isDemo(id) && (id.empty() || preferences_.getString(pref_keys::kDeliveryMapOwner) == id)) {
      text = preferences_.getString(pref_keys::kDeliveryMap);
    }
    if (!text || text->empty()) return {};
    const ordered_json json = ordered_json::parse(*text, nullptr, false);
    if (!json.is_object()) return {};
    DeliveryMapSettings settings = DeliveryMapSettings::fromJson(json);
    // Settings found only under the shared key are copied to the shop's own key, so later loads no
    // longer depend on the owner key. The copy is not awaited and its outcome is ignored, as the
    // settings are already in hand.
    if (!id.empty() && !preferences_.containsKey(key(id))) {
      deletionGuardedSetString(cloud_.fence, preferences_, key(id), *text).onComplete([](const Future<bool>&) {});
    }
    return settings;
  } catch (const std::exception&) {
    return {};
  }
}

Future<DeliveryMapSettings> DeliverySettingsStore::load(std::optional<std::string> storeId) {
  const std::string given = storeId.value_or("");
  const std::string id = normalizePhone(given);
  // Read before anything is awaited: this is the answer whenever the cloud is skipped, lacks the
  // rates or fails.
  const DeliveryMapSettings local = loadLocal(id);
  if (id.empty() || DemoShop::isDemo(given) || DemoShop::isDemo(id) || !cloud_.cloudAvailable()) co_return local;
  try {
    CloudDocuments& documents = cloud_.cloud.documents;
    const DocumentPath path(std::string("shopProfiles/") + id);
    const DocumentSnapshot snapshot = co_await cloud_.retry.call([&documents, path] { return documents.get(path); },
                                                                 {.label = "delivery.pull", .storeId = id});
    auto rates = snapshot.data.find(kRatesField);
    if (!snapshot.exists || rates == snapshot.data.end() || rates->second.type() != CloudValue::Type::Map) {
      co_return local;
    }
    const DeliveryMapSettings cloudRates = DeliveryMapSettings::fromJson(cloudValueToJson(rates->second));
    const DeliveryMapSettings result = local.copyWith({.baseFee = cloudRates.baseFee,
                                                       .perKm = cloudRates.perKm,
                                                       .freeKm = cloudRates.freeKm,
                                                       .minFee = cloudRates.minFee});
    // If this write is refused, the StateError goes to the catch below and the load answers with
    // the local settings, not the merged ones.
    co_await saveLocal(id, result, nullptr);
    co_return result;
  } catch (const std::exception& e) {
    cloud_.logger.debug(std::string("delivery rates pull failed: ") + e.what());
  }
  co_return local;
}

Future<void> DeliverySettingsStore::storeText(std::string key, std::string text) {
  const bool stored = co_await deletionGuardedSetString(cloud_.fence, preferences_, std::move(key), std::move(text));
  // Turns a refused write into an exception, so the writes and the push after it do not run.
  if (!stored) throw StateError(kNotStored);
}

Future<void> DeliverySettingsStore::saveLocal(std::string id, DeliveryMapSettings settings, Authorize authorize) {
  requireAuthorized(authorize);
  requireAuthorized(authorize);
  const std::string text = settings.toJson().dump();
  // The shop's own key comes first; a right lost during this wait stops the shared writes below,
  // but what is already stored stays.
  if (!id.empty()) co_await storeText(key(id), text);
  // A demo shop keeps only its own key, so it never replaces the shared value of a real one.
  if (DemoShop::isDemo(id)) co_return;
  requireAuthorized(authorize);
  co_await storeText(std::string(pref_keys::kDeliveryMap), text);
  requireAuthorized(authorize);
  // Names the shop the shared value belongs to; loadLocal gives that value to a shop with an id
  // only when the two match.
  co_await storeText(std::string(pref_keys::kDeliveryMapOwner), id);
}

Future<void> DeliverySettingsStore::save(DeliveryMapSettings settings, Authorize authorize,
                                         std::optional<std::string> storeId) {
  requireAuthorized(authorize);
  const std::string given = storeId.value_or("");
  const std::string id = normalizePhone(given);
  // Throws when the right is missing or a write is refused, so the cloud does not get rates the
  // device failed to keep.
  co_await saveLocal(id, settings, authorize);
  requireAuthorized(authorize);
  if (!id.empty() && !DemoShop::isDemo(given) && !DemoShop::isDemo(id) && cloud_.cloudAvailable()) {
    co_await pushCloud(id, settings, authorize);
  }
}

Future<void> DeliverySettingsStore::pushCloud(std::string id, DeliveryMapSettings settings, Authorize authorize) {
  requireAuthorized(authorize);
  CloudDocuments& documents = cloud_.cloud.documents;
  AccountDeletionLocalFence& fence = cloud_.fence;
  // Built once, before the retries, so each attempt sends the same rates and the same updatedAt.
  const CloudMap data = cloudMapFromJson(ordered_json{{"storeId", id},
                                                      {"updatedAt", cloud_.clock.now().toLocal().toIso8601String()},
                                                      {kRatesField, ratesOf(settings)}});
  const DocumentPath path(std::string("shopProfiles/") + id);
  try {
    co_await cloud_.retry.call(
        [&documents, &fence, authorize, id, path, data] {
          // Asked inside the retried call, so a right lost between two attempts stops the next
          // one. The fence is checked on each attempt too, and the merge leaves the other fields
          // of the profile document alone.
          requireAuthorized(authorize);
          return fence.assertCloudWritable(id).then(
              [&documents, path, data] { return documents.set(path, data, {.merge = true}); });
        },
        {.label = "delivery.push", .storeId = id});
  } catch (const std::exception& e) {
    // When the right is gone, this throws to the caller; other failures are only logged, and the
    // save completes with the settings kept on the device.
    requireAuthorized(authorize);
    cloud_.logger.debug("delivery rates push failed (" + id + "): " + e.what());
  }
}

}  // namespace tamberlo
