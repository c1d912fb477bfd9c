/*
 * Keeps one JSON object of channel id to QR payload per shop in the device preferences. loadAll
 * filters what is stored, load picks one entry from that, and save changes the filtered map and
 * writes it back whole, so entries that fail the filter vanish with the next write. Once the
 * payload change is stored, save also clears the channel's picture in the picture store.
 */
#include "services/settings/device_merchant_qr_store.hpp"

#include <nlohmann/json.hpp>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/time/format_error.hpp"
#include "services/payments/merchant_qr.hpp"
#include "services/shop_rules/device_settings_scope.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;

std::optional<std::string> keyOf(const std::string& storeId) {
  return DeviceSettingsScope::paymentKey(pref_keys::kDeviceMerchantQr, storeId);
}

bool accepted(const std::string& payload) {
  try {
    MerchantQr::parse(payload);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

Future<std::map<std::string, std::string>> DeviceMerchantQrStore::loadAll(std::string storeId) {
  std::map<std::string, std::string> payloads;
  const auto key = keyOf(storeId);
  if (!key) co_return payloads;
  const auto text = preferences_.getString(*key);
  if (!text) co_return payloads;
  // With exceptions switched off, broken JSON gives a discarded value, which is not an object and
  // so ends in the empty map below.
  const ordered_json stored = ordered_json::parse(*text, nullptr, false);
  if (!stored.is_object()) co_return payloads;
  for (const auto& [channel, payload] : stored.items()) {
    if (channel == kTransferChannel || !payload.is_string()) continue;
    const std::string value = payload.get<std::string>();
    if (accepted(value)) payloads.emplace(channel, value);
  }
  co_return payloads;
}

Future<std::string> DeviceMerchantQrStore::load(std::string channelId, std::string storeId) {
  const auto payloads = co_await loadAll(std::move(storeId));
  auto found = payloads.find(channelId);
  co_return found != payloads.end() ? found->second : std::string();
}

Future<void> DeviceMerchantQrStore::save(std::string channelId, std::string payload, std::string storeId) {
  DemoShop::requireExternalConnection(storeId);
  const auto key = keyOf(storeId);
  if (!key) throw StateError(kNoShop);
  const std::string channel = trimWhitespace(channelId);
  if (channel.empty() || channel == kTransferChannel) throw FormatError(kTransferUsesPicture);
  // Throws to the caller before anything is read or written, so a bad payload leaves the stored
  // one in place.
  if (!payload.empty()) MerchantQr::parse(payload);
  auto payloads = co_await loadAll(storeId);
  if (payload.empty()) {
    payloads.erase(channel);
  } else {
    payloads[channel] = payload;
  }
  bool stored = false;
  if (payloads.empty()) {
    // Removing the last payload deletes the key instead of storing an empty object; a key that was
    // never there counts as done.
    stored = !preferences_.containsKey(*key) || preferences_.remove(*key);
  } else {
    ordered_json map = ordered_json::object();
    for (const auto& [id, text] : payloads) map[id] = text;
    stored = co_await deletionGuardedSetString(fence_, preferences_, *key, map.dump());
  }
  if (!stored) throw StateError(kNotStored);
  // Comes after the stored check, so a refused write leaves the picture as it was.
  co_await pictures_.clear(kPicturePrefix + channel, storeId);
}

}  // namespace tamberlo
