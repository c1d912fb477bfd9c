#pragma once

#include "features/admin/parts/back_office_page_sources.hpp"
#include "services/media/product_image_codec.hpp"
#include "services/settings/shop_printer_settings_store.hpp"
#include "services/settings/till_station_store.hpp"

namespace tamberlo {

// What the device settings pages reach beyond the back office's common sources.
struct DeviceSettingsPageSources {
  ShopPrinterSettingsStore& printers;
  TillStationStore& stations;
  // The customer display's pictures.
  ProductImageCodec& codec;
};

// Registers the printer (and sticker printer), sound and customer display settings.
void registerDeviceSettingsPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                                 DeviceSettingsPageSources sources);

}  // namespace tamberlo
