/*
 * Stores pictures as Base64 text inside one JSON object per shop, held under a single preference
 * key. Reading and changing both start from readEntries, which hands over only usable entries;
 * save and clear then write the whole object back, so one channel's change rewrites the text of
 * all channels. Failures inside the try blocks become a debug line or an empty answer, while the
 * demo shop check stands outside them and reaches the caller.
 */
#include "services/settings/device_payment_qr_store.hpp"

#include <nlohmann/json.hpp>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/codec/base64.hpp"
#include "services/shop_rules/device_settings_scope.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;

std::optional<std::string> paymentQrKeyOf(const std::string& storeId) {
  return DeviceSettingsScope::paymentKey(pref_keys::kDevicePaymentQr, storeId);
}

// The stored object with its unusable entries dropped; throws on a text
// that is not JSON.
ordered_json readEntries(const Preferences& preferences, const std::string& key) {
  const auto text = preferences.getString(key);
  ordered_json entries = ordered_json::object();
  if (!text || text->empty()) return entries;
  // Broken JSON throws here, and save and clear then answer false without touching the stored
  // text. Valid JSON of another shape, such as a list, counts as empty and is replaced by the next
  // save.
  const ordered_json stored = ordered_json::parse(*text);
  if (!stored.is_object()) return entries;
  for (const auto& [channel, entry] : stored.items()) {
    if (!entry.is_object()) continue;
    auto b64 = entry.find("b64");
    // An entry needs a non-empty "b64" text. From {"a": {"b64": ""}, "b": {"b64": "AAAA"}} only
    // "b" is kept.
    if (b64 == entry.end() || !b64->is_string() || b64->get<std::string>().empty()) continue;
    entries[channel] = entry;
  }
  return entries;
}

}  // namespace

Future<std::optional<Bytes>> DevicePaymentQrStore::load(std::string channelId, std::string storeId) {
  const auto key = paymentQrKeyOf(storeId);
  const std::string channel = trimWhitespace(channelId);
  if (!key || channel.empty()) co_return std::nullopt;
  try {
    const ordered_json entries = readEntries(preferences_, *key);
    auto entry = entries.find(channel);
    if (entry == entries.end()) co_return std::nullopt;
    // Indexing a const JSON object with a missing key is undefined behaviour; this relies on
    // readEntries having kept only entries with a "b64" text.
    co_return base64Decode((*entry)["b64"].get<std::string>());
  } catch (const std::exception& e) {
    logger_.debug(std::string("device payment qr load failed: ") + e.what());
  }
  co_return std::nullopt;
}

std::optional<std::string> DevicePaymentQrStore::mimeOf(const std::string& channelId,
                                                        const std::string& storeId) const {
  const auto key = paymentQrKeyOf(storeId);
  const std::string channel = trimWhitespace(channelId);
  if (!key || channel.empty()) return std::nullopt;
  try {
    // Reads the entry without decoding the picture, so an answer here does not prove that load can
    // return the bytes.
    const ordered_json entries = readEntries(preferences_, *key);
    auto entry = entries.find(channel);
    if (entry == entries.end()) return std::nullopt;
    auto mime = entry->find("mime");
    return mime != entry->end() && mime->is_string() ? mime->get<std::string>() : std::string(kMime);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

Future<bool> DevicePaymentQrStore::has(std::string channelId, std::string storeId) {
  const auto picture = co_await load(std::move(channelId), std::move(storeId));
  // Going through load means an entry counts only when its text decodes to at least one byte.
  co_return picture && !picture->empty();
}

Future<bool> DevicePaymentQrStore::save(std::string channelId, Bytes bytes, std::string storeId) {
  DemoShop::requireExternalConnection(storeId);
  const auto key = paymentQrKeyOf(storeId);
  const std::string channel = trimWhitespace(channelId);
  // Empty bytes are refused and do not act as a removal; clear is the way to remove a picture.
  if (!key || channel.empty() || bytes.empty()) co_return false;
  try {
    ordered_json entries = readEntries(preferences_, *key);
    entries[channel] = ordered_json{{"mime", kMime}, {"b64", base64Encode(bytes)}};
    const bool stored = co_await deletionGuardedSetString(fence_, preferences_, *key, entries.dump());
    co_return stored;
  } catch (const std::exception& e) {
    logger_.debug(std::string("device payment qr save failed: ") + e.what());
  }
  co_return false;
}

Future<bool> DevicePaymentQrStore::clear(std::string channelId, std::string storeId) {
  DemoShop::requireExternalConnection(storeId);
  const auto key = paymentQrKeyOf(storeId);
  const std::string channel = trimWhitespace(channelId);
  if (!key || channel.empty()) co_return false;
  try {
    ordered_json entries = readEntries(preferences_, *key);
    if (!entries.contains(channel)) co_return true;
    entries.erase(channel);
    // When the last picture goes, the key goes with it, so no empty object stays behind.
    if (entries.empty()) co_return preferences_.remove(*key);
    const bool stored = co_await deletionGuardedSetString(fence_, preferences_, *key, entries.dump());
    co_return stored;
  } catch (const std::exception& e) {
    logger_.debug(std::string("device payment qr clear failed: ") + e.what());
  }
  co_return false;
}

}  // namespace tamberlo
