#include "app/startup_stand_ins.hpp"

namespace tamberlo {

Future<void> StartupStandIns::hydrateShopSettings(const StoreSession&) { return Future<void>::done(); }


QWidget* StartupStandIns::priceCheckCatalogSync(QWidget* child) { return child; }

}  // namespace tamberlo
