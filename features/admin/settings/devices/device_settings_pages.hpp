#pragma once

#include "features/admin/parts/back_office_page_sources.hpp"
#include "features/admin/settings/devices/printer_devices.hpp"
#include "features/hub/setting_checks.hpp"
#include "services/media/product_image_codec.hpp"
#include "services/settings/shop_printer_settings_store.hpp"
#include "services/settings/till_station_store.hpp"
#include "services/sound/pos_sound_service.hpp"
#include "services/sound/sound_settings_controller.hpp"

namespace tamberlo {

// What the device settings pages reach beyond the back office's common sources.
struct DeviceSettingsPageSources {
  ShopPrinterSettingsStore& printers;
  TillStationStore& stations;
  // The customer display's pictures.
  ProductImageCodec& codec;
  PrinterDevices devices;
  SettingChecks checks;
  // Each asked when a page opens.
  std::function<StateHolder<bool>&()> isShopOwner;
  std::function<SoundSettingsController&()> soundSettings;
  std::function<PosSoundService&()> sounds;
};

// Registers the printer (and sticker printer), sound and customer display settings.
void registerDeviceSettingsPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                                 DeviceSettingsPageSources sources);

}  // namespace tamberlo
