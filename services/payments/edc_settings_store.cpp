/*
 * Loads and saves the card-terminal settings of one shop, on the device first and then in its
 * cloud profile. A save writes the device, pushes to the cloud and records whether that push is
 * still owed. A load reads the device, then either pays the owed push or takes the cloud copy and
 * stores it locally. Both sides hold the same JSON shape, made by toRaw and read by fromRaw, which
 * also takes in the older Beam entries.
 */
#include "services/payments/edc_settings_store.hpp"

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;

constexpr const char* kProfiles = "shopProfiles/";
constexpr const char* kField = "edcTerminals";

bool notBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") != std::string::npos; }

bool hasIdOrAddress(const EdcTerminalConfig& config) {
  return notBlank(config.merchantId) || notBlank(config.terminalId) || notBlank(config.deviceAddress);
}

// A missing key and a value that is not an object both give nullptr. The pointer looks into raw,
// so raw must outlive it.
const ordered_json* objectAt(const ordered_json& raw, const char* key) {
  auto found = raw.find(key);
  return found != raw.end() && found->is_object() ? &*found : nullptr;
}

// Sets the provider by hand, because an entry under an old key must come out as Beam Bolt+
// whatever its JSON says.
std::optional<EdcTerminalConfig> legacyEntry(const ordered_json* entry) {
  if (!entry) return std::nullopt;
  return EdcTerminalConfig::fromJson(*entry).copyWith({.provider = EdcProvider::beamBolt});
}

// Returns a reference to one of its arguments, so neither may be a temporary that ends before the
// result is used.
const std::string& pick(const std::string& primary, const std::string& secondary) {
  return notBlank(primary) ? primary : secondary;
}

}  // namespace

std::string EdcSettingsStore::key(const std::string& storeId) {
  return pref_keys::perShop(pref_keys::kEdcSettingsPrefix, storeId);
}

EdcSettingsMap EdcSettingsStore::defaults() {
  EdcSettingsMap settings;
  for (EdcProvider provider : kEdcProviders) settings.emplace(provider, EdcTerminalConfig::defaults(provider));
  return settings;
}

// A switched-off terminal with just a terminal id typed in still counts, so half-finished settings
// are not mistaken for unset ones.
bool EdcSettingsStore::entryConfigured(const EdcTerminalConfig& config) {
  return config.enabled || config.demoMode || hasIdOrAddress(config);
}

bool EdcSettingsStore::hasAnyConfigured(const EdcSettingsMap& settings) {
  for (const auto& [provider, config] : settings) {
    if (entryConfigured(config)) return true;
  }
  return false;
}

// The beam entry leads when it has an id or address, otherwise bolt does, and the other fills
// blank fields. With only terminal id T1 in beam and only merchant id M1 in bolt, the result
// carries both. Either entry being enabled or in demo mode is enough to set that flag.
std::optional<EdcTerminalConfig> EdcSettingsStore::mergeLegacySoftpos(const ordered_json* beam,
                                                                      const ordered_json* bolt) {
  const auto beamEntry = legacyEntry(beam);
  const auto boltEntry = legacyEntry(bolt);
  if (!beamEntry || !boltEntry) return beamEntry ? beamEntry : boltEntry;
  const bool beamLeads = hasIdOrAddress(*beamEntry);
  const EdcTerminalConfig& primary = beamLeads ? *beamEntry : *boltEntry;
  const EdcTerminalConfig& secondary = beamLeads ? *boltEntry : *beamEntry;
  return primary.copyWith({
      .merchantId = pick(primary.merchantId, secondary.merchantId),
      .terminalId = pick(primary.terminalId, secondary.terminalId),
      .deviceAddress = pick(primary.deviceAddress, secondary.deviceAddress),
      .enabled = beamEntry->enabled || boltEntry->enabled,
      .demoMode = beamEntry->demoMode || boltEntry->demoMode,
  });
}

EdcSettingsMap EdcSettingsStore::fromRaw(const ordered_json& raw) {
  if (!raw.is_object()) return defaults();
  EdcSettingsMap settings;
  for (EdcProvider provider : kEdcProviders) {
    const ordered_json* entry = objectAt(raw, toName(provider));
    // The key decides the provider, so an entry whose JSON names another one cannot end up in the
    // wrong slot.
    settings.emplace(provider, entry ? EdcTerminalConfig::fromJson(*entry).copyWith({.provider = provider})
                                     : EdcTerminalConfig::defaults(provider));
  }
  // Old entries are looked at only while the current one is unset, so they cannot override newer
  // settings.
  if (entryConfigured(settings.at(EdcProvider::beamBolt))) return settings;
  if (auto merged = mergeLegacySoftpos(objectAt(raw, "beam"), objectAt(raw, "bolt"))) {
    settings.insert_or_assign(EdcProvider::beamBolt, *merged);
  }
  return settings;
}

ordered_json EdcSettingsStore::toRaw(const EdcSettingsMap& settings) {
  ordered_json raw = ordered_json::object();
  for (const auto& [provider, config] : settings) raw[toName(provider)] = config.toJson();
  return raw;
}

EdcSettingsMap EdcSettingsStore::loadLocal(const std::string& storeId) {
  const auto text = storeId.empty() ? std::nullopt : deps_.preferences.getString(key(storeId));
  const bool stored = text && !text->empty();
  // Settings saved without a shop are only logged, not applied, since nothing tells which shop
  // they belong to.
  if (!stored && deps_.preferences.containsKey(pref_keys::kDeviceEdcSettingsLegacy)) {
    deps_.logger.debug("edc settings: unscoped legacy config needs explicit setup");
  }
  if (!stored) return defaults();
  // Damaged text or a value of the wrong type falls back to the defaults instead of stopping the
  // load.
  try {
    return fromRaw(ordered_json::parse(*text));
  } catch (const std::exception& e) {
    deps_.logger.debug(std::string("edc settings load failed: ") + e.what());
    return defaults();
  }
}

// An empty store id counts as saved, as there is no key to write under. A refused write and an
// exception both come back as false.
Future<bool> EdcSettingsStore::saveLocal(const std::string& storeId, const EdcSettingsMap& settings) {
  if (storeId.empty()) co_return true;
  const std::string text = toRaw(settings).dump();
  try {
    const bool saved = co_await deletionGuardedSetString(deps_.fence, deps_.preferences, key(storeId), text);
    co_return saved;
  } catch (const std::exception& e) {
    deps_.logger.debug(std::string("edc settings save local failed: ") + e.what());
  }
  co_return false;
}

Future<bool> EdcSettingsStore::pushCloud(const std::string& storeId, const EdcSettingsMap& settings) {
  const DocumentPath path(kProfiles + storeId);
  // The data is built once before the retries, so each attempt sends the same timestamp. The merge
  // option leaves the other fields of the shop's profile in place.
  const CloudMap data{
      {"storeId", storeId},
      {"updatedAt", deps_.clock.now().toIso8601String()},
      {kField, cloudMapFromJson(toRaw(settings))},
  };
  CloudDocuments& documents = deps_.cloud.documents;
  try {
    co_await deps_.retry.call([&documents, path, data] { return documents.set(path, data, {.merge = true}); },
                              {.label = "edc.push", .storeId = storeId});
    co_return true;
  } catch (const std::exception& e) {
    deps_.logger.debug("edc settings push failed (" + storeId + "): " + e.what());
  }
  co_return false;
}

// A failed read is thrown on to loadAll, which then answers with the local settings. A cloud map
// replaces the device copy, and is returned even if that local write fails.
Future<EdcSettingsMap> EdcSettingsStore::pullCloud(const std::string& storeId, const EdcSettingsMap& local) {
  const DocumentPath path(kProfiles + storeId);
  CloudDocuments& documents = deps_.cloud.documents;
  const DocumentSnapshot snapshot = co_await deps_.retry.call([&documents, path] { return documents.get(path); },
                                                              {.label = "edc.pull", .storeId = storeId});
  auto field = snapshot.data.find(kField);
  if (snapshot.exists && field != snapshot.data.end() && field->second.type() == CloudValue::Type::Map) {
    EdcSettingsMap settings = fromRaw(cloudValueToJson(field->second));
    co_await saveLocal(storeId, settings);
    co_return settings;
  }
  // The first device with settings seeds the shop's cloud copy.
  if (hasAnyConfigured(local)) co_await pushCloud(storeId, local);
  co_return local;
}

bool EdcSettingsStore::unpushed(const std::string& storeId) const {
  return deps_.preferences.containsKey(pref_keys::perShop(pref_keys::kEdcSettingsUnpushedPrefix, storeId));
}

// Only the presence of the key counts, not its value; clearing the mark removes the key.
Future<void> EdcSettingsStore::markUnpushed(const std::string& storeId, bool unpushedNow) {
  const std::string markKey = pref_keys::perShop(pref_keys::kEdcSettingsUnpushedPrefix, storeId);
  if (!unpushedNow) {
    deps_.preferences.remove(markKey);
    co_return;
  }
  try {
    co_await deletionGuardedSetString(deps_.fence, deps_.preferences, markKey, "1");
  } catch (const std::exception& e) {
    deps_.logger.debug(std::string("edc settings save local failed: ") + e.what());
  }
}

Future<EdcSettingsMap> EdcSettingsStore::loadAll(std::string shopId) {
  if (DemoShop::isDemo(shopId)) co_return defaults();
  const std::string storeId = normalizePhone(shopId);
  const EdcSettingsMap local = loadLocal(storeId);
  if (storeId.empty() || !cloudAvailable()) co_return local;
  if (unpushed(storeId)) {
    // Settings saved here while the cloud was out of reach are newer than
    // the cloud copy: they go up instead of being overwritten.
    const bool pushed = co_await pushCloud(storeId, local);
    // After a failed push the mark stays, so the next load tries again; the local settings are
    // returned either way.
    if (pushed) co_await markUnpushed(storeId, false);
    co_return local;
  }
  try {
    const EdcSettingsMap pulled = co_await pullCloud(storeId, local);
    co_return pulled;
  } catch (const std::exception& e) {
    deps_.logger.debug(std::string("edc settings pull failed: ") + e.what());
  }
  co_return local;
}

Future<EdcTerminalConfig> EdcSettingsStore::load(EdcProvider provider, std::string shopId) {
  const EdcSettingsMap settings = co_await loadAll(std::move(shopId));
  auto found = settings.find(provider);
  co_return found != settings.end() ? found->second : EdcTerminalConfig::defaults(provider);
}

// The device write comes first, and its failure throws before anything goes to the cloud. The mark
// is then set to the opposite of the push result, so a successful push also clears one left by an
// earlier save.
Future<void> EdcSettingsStore::saveAll(EdcSettingsMap settings, std::string shopId) {
  DemoShop::requireMutableAccount(shopId);
  const std::string storeId = normalizePhone(shopId);
  const bool saved = co_await saveLocal(storeId, settings);
  if (!saved) throw StateError("บันทึกข้อมูลในเครื่องไม่สำเร็จ");
  if (storeId.empty() || !cloudAvailable()) co_return;
  const bool pushed = co_await pushCloud(storeId, settings);
  co_await markUnpushed(storeId, !pushed);
}

}  // namespace tamberlo
