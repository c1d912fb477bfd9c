#pragma once

#include "services/catalog/patches/product_patch_set.hpp"

namespace tamberlo {

// Edits of one product made on two sides: a deletion beats any patch that
// never carried a deletion mark; otherwise the later updatedAt wins and equal
// times keep the incoming patch. On a push the cloud is the base, on a pull
// the device.
ProductPatchSet mergeProductPatchEdits(const ProductPatchSet& base, const ProductPatchSet& incoming);

// Cloud-managed stock stays the cloud's unless the device carries a stock
// adjustment the cloud has not seen; cloud patches the set lacks are added.
ProductPatchSet mergeSharedStockPatches(const ProductPatchSet& next, const ProductPatchSet& cloudPatches);

}  // namespace tamberlo
