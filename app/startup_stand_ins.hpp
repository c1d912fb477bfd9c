#pragma once

#include <QWidget>
#include <optional>

#include "domain/models/store_session.hpp"
#include "domain/models/super_admin_session.hpp"
#include "platform/async/future.hpp"

namespace tamberlo {

// What start-up calls of services that are not built yet, each doing the
// least its caller relies on. The composition root swaps in the real ones
// as they arrive.
struct StartupStandIns {
  // No settings store yet: nothing to load or publish.
  static Future<void> hydrateShopSettings(const StoreSession& session);
  // Nothing to republish yet: shows the application unchanged.
  static QWidget* priceCheckCatalogSync(QWidget* child);
};

}  // namespace tamberlo
