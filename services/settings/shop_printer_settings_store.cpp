/*
 * Keeps the printer and card reader settings of a device as one JSON text in the preferences. load
 * reads the key the scope gives and, when that is empty, takes over an older per-shop record; save
 * builds the record and writes it. Both writes pass through the account deletion fence, and both
 * methods turn standard exceptions into a log line and an empty or false answer. They run on this
 * object's members, so the store must outlive their futures.
 */
#include "services/settings/shop_printer_settings_store.hpp"

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;

// A missing key and a value of another type both give a null JSON, which the part readers take in
// place of an object.
ordered_json part(const ordered_json& json, const char* key) {
  auto found = json.find(key);
  return found != json.end() && found->is_object() ? *found : ordered_json();
}

}  // namespace

ShopPrinterSettings ShopPrinterSettings::fromJson(const ordered_json& json) {
  return {
      .idCardReader = ThaiIdCardReaderConfig::fromJson(part(json, "idCardReader")),
      .slip = SlipPrinterConfig::fromJson(part(json, "slip")),
      .sticker = StickerPrinterConfig::fromJson(part(json, "sticker")),
  };
}

ordered_json ShopPrinterSettings::toJson() const {
  return ordered_json{{"slip", slip.toJson()}, {"sticker", sticker.toJson()}, {"idCardReader", idCardReader.toJson()}};
}

// The last non-empty record in the order of keys() wins. Texts A, empty, C give C, while A
// followed by an empty text still gives A.
std::optional<std::string> ShopPrinterSettingsStore::legacyText() const {
  std::optional<std::string> last;
  for (const std::string& key : preferences_.keys()) {
    if (!key.starts_with(pref_keys::kLegacyPrinterSettingsPrefix) &&
        !key.starts_with(pref_keys::kLegacyMarquelPrinterSettingsPrefix)) {
      continue;
    }
    auto text = preferences_.getString(key);
    if (text && !text->empty()) last = std::move(text);
  }
  return last;
}

Future<std::optional<ShopPrinterSettings>> ShopPrinterSettingsStore::load(std::string storeId) {
  try {
    const std::string key = scope_.key(storeId);
    const auto text = preferences_.getString(key);
    if (text && !text->empty()) {
      // With exceptions switched off, broken text parses to a discarded value, which is not an
      // object. Such a record ends the load here without falling back to a legacy one.
      const ordered_json json = ordered_json::parse(*text, nullptr, false);
      if (!json.is_object()) co_return std::nullopt;
      co_return ShopPrinterSettings::fromJson(json);
    }
    // A demo shop stops here, so it never takes over printer settings left by another shop.
    if (DemoShop::isDemo(storeId)) co_return std::nullopt;
    const auto legacy = legacyText();
    if (!legacy) co_return std::nullopt;
    const ordered_json json = ordered_json::parse(*legacy, nullptr, false);
    // The text is copied as found, not re-encoded, and the legacy entry itself stays in place.
    co_await deletionGuardedSetString(fence_, preferences_, std::string(pref_keys::kDevicePrinterSettings), *legacy);
    logger_.debug("printer settings: migrated legacy store key → device key");
    if (!json.is_object()) co_return std::nullopt;
    co_return ShopPrinterSettings::fromJson(json);
  } catch (const std::exception& e) {
    logger_.debug(std::string("printer settings load failed: ") + e.what());
  }
  co_return std::nullopt;
}

Future<bool> ShopPrinterSettingsStore::save(SlipPrinterConfig slip, StickerPrinterConfig sticker,
                                            ThaiIdCardReaderConfig idCardReader, std::optional<std::string> storeId) {
  try {
    const std::string key = scope_.key(storeId);
    // The given shop decides, and the current one only when none is given, so the drawer rule
    // below also holds for calls without a store id.
    const std::optional<std::string>& shop = storeId ? storeId : scope_.currentShop();
    if (shop && DemoShop::isDemo(*shop)) slip = slip.copyWith({.openDrawerOnPrint = false});
    const ShopPrinterSettings record{.idCardReader = idCardReader, .slip = slip, .sticker = sticker};
    // The fenced write can answer false without throwing; that is logged on its own and falls
    // through to the false answer at the end.
    if (co_await deletionGuardedSetString(fence_, preferences_, key, record.toJson().dump())) co_return true;
    logger_.debug("printer settings save refused by the store");
  } catch (const std::exception& e) {
    logger_.debug(std::string("printer settings save failed: ") + e.what());
  }
  co_return false;
}

}  // namespace tamberlo
