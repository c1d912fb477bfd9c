#pragma once

#include <functional>
#include <string>

#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "services/catalog/images/cloud_product_image.hpp"
#include "services/catalog/patches/product_patch_set.hpp"

namespace tamberlo {

using ProductImageUpload = std::function<Future<CloudProductImage>(std::string productId, ProductPatch patch)>;

// The set as a push sends it: inline photos uploaded (at most four at a
// time) and replaced by their thumbnail and id, archived patches without
// photo fields, other patches without a stale photo id. The set is scanned
// on a worker: a large shop holds 100,000 patches. The first failed upload
// fails the whole.
Future<ProductPatchSet> prepareProductImagePatches(Scheduler& scheduler, ProductPatchSet set,
                                                   ProductImageUpload upload);

}  // namespace tamberlo
