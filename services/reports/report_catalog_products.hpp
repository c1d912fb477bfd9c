#pragma once

#include <memory>
#include <vector>

#include "domain/models/catalog/product.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"

namespace tamberlo {

class CatalogProviders;

// A copy of the catalogue's products in index order, a slice per loop turn
// so 100,000 products never hold the loop; a catalogue change meanwhile
// starts the copy over. Freed off the loop.
Future<std::shared_ptr<const std::vector<Product>>> reportCatalogProductsInSlices(Scheduler& scheduler,
                                                                                  const CatalogProviders& catalog);

}  // namespace tamberlo
