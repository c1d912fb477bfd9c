#pragma once

#include <QWidget>

namespace tamberlo {

// What start-up calls of services that are not built yet, each doing the
// least its caller relies on. The composition root swaps in the real ones
// as they arrive.
struct StartupStandIns {
  // Nothing to republish yet: shows the application unchanged.
  static QWidget* priceCheckCatalogSync(QWidget* child);
};

}  // namespace tamberlo
