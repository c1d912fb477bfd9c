#pragma once

#include "features/admin/parts/back_office_page_sources.hpp"
#include "services/price_check/price_check_providers.hpp"
#include "services/settings/shop_printer_settings_store.hpp"

namespace tamberlo {

// What the price-tag pages reach beyond the back office's common sources.
struct PriceTagPageSources {
  ShopPrinterSettingsStore& printers;
  PriceCheckProviders& priceChecks;
};

// Registers the price-tag page, its form settings and the price check set-up.
void registerPriceTagPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                           PriceTagPageSources sources);

}  // namespace tamberlo
