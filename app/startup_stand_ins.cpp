/*
 * Hands the given widget back as it is, adding no wrapper.
 */
#include "app/startup_stand_ins.hpp"

namespace tamberlo {

QWidget* StartupStandIns::priceCheckCatalogSync(QWidget* child) { return child; }

}  // namespace tamberlo
