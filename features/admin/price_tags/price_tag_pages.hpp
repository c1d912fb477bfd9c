#pragma once

#include <functional>
#include "features/admin/parts/back_office_page_sources.hpp"

#include "services/price_check/price_check_providers.hpp"
#include "services/print/stickers/direct_sticker_printer.hpp"
#include "services/print/stickers/niimbot_sticker_printer.hpp"
#include "services/settings/shop_printer_settings_store.hpp"

namespace tamberlo {

// What the price-tag pages reach beyond the back office's common sources.
struct PriceTagPageSources {
  ShopPrinterSettingsStore& printers;
  PriceCheckProviders& priceChecks;
  // Made when the price-tag page opens.
  std::function<NiimbotStickerPrinter&()> niimbot;
  std::function<DirectStickerPrinter&()> direct;
};

// Registers the price-tag page, its form settings and the price check set-up.
void registerPriceTagPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                           PriceTagPageSources sources);

}  // namespace tamberlo
