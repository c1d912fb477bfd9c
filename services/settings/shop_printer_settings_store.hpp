#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/storage/account_deletion_local_fence.hpp"
#include "domain/models/devices/slip_printer_config.hpp"
#include "domain/models/devices/sticker_printer_config.hpp"
#include "domain/models/devices/thai_id_card_reader_config.hpp"
#include "platform/async/future.hpp"
#include "platform/log/logger.hpp"
#include "platform/storage/preferences.hpp"
#include "services/shop_rules/device_settings_scope.hpp"

namespace tamberlo {

// This device's receipt printer, label printer and ID-card reader.
struct ShopPrinterSettings {
  ThaiIdCardReaderConfig idCardReader;
  SlipPrinterConfig slip;
  StickerPrinterConfig sticker;

  // A part that is not an object reads as that part's defaults.
  static ShopPrinterSettings fromJson(const nlohmann::ordered_json& json);
  // {"slip", "sticker", "idCardReader"}.
  nlohmann::ordered_json toJson() const;
};

// Loads and saves the printer settings of the device scope, which never go
// to the cloud, taking over a record left under a former per-shop key once,
// while the device key is empty.
class ShopPrinterSettingsStore {
 public:
  ShopPrinterSettingsStore(Preferences& preferences, AccountDeletionLocalFence& fence, const DeviceSettingsScope& scope,
                           Logger& logger)
      : preferences_(preferences), fence_(fence), scope_(scope), logger_(logger) {}

  // nullopt when nothing usable is stored. Never fails.
  Future<std::optional<ShopPrinterSettings>> load(std::string storeId);
  // A demo shop's slip printer is stored with the drawer off. Answers
  // whether the record was written; never fails.
  Future<bool> save(SlipPrinterConfig slip, StickerPrinterConfig sticker, ThaiIdCardReaderConfig idCardReader = {},
                    std::optional<std::string> storeId = std::nullopt);

 private:
  std::optional<std::string> legacyText() const;

  Preferences& preferences_;
  AccountDeletionLocalFence& fence_;
  const DeviceSettingsScope& scope_;
  Logger& logger_;
};

}  // namespace tamberlo
