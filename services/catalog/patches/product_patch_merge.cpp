/*
 * Merges two sets of product patches id by id, in two ways. mergeProductPatchEdits takes one
 * side's patch whole for each id, as picked by choose(). mergeSharedStockPatches starts from the
 * patches of `next`, overwrites only their stock fields from the cloud, then appends the cloud's
 * other patches. Both build a new set and leave their arguments unchanged.
 */
#include "services/catalog/patches/product_patch_merge.hpp"

#include <optional>
#include <string>

#include "platform/time/date_time.hpp"

namespace tamberlo {

namespace {

bool isFlagTrue(const ProductPatch& patch, const char* key) {
  auto found = patch.find(key);
  return found != patch.end() && found->is_boolean() && found->get<bool>();
}

bool hasValue(const ProductPatch& patch, const char* key) {
  auto found = patch.find(key);
  return found != patch.end() && !found->is_null();
}

std::optional<DateTime> updatedAtOf(const ProductPatch& patch) {
  auto found = patch.find("updatedAt");
  if (found == patch.end() || !found->is_string()) return std::nullopt;
  return DateTime::tryParse(found->get<std::string>());
}

const ProductPatch& choose(const ProductPatch* existing, const ProductPatch& incoming) {
  // An explicit "deleted": false counts as a value, so a restored product is not overruled here:
  // the two patches go on to be compared by time.
  if (existing && isFlagTrue(*existing, "deleted") && !hasValue(incoming, "deleted")) return *existing;
  if (isFlagTrue(incoming, "deleted") && (!existing || !hasValue(*existing, "deleted"))) return incoming;
  if (existing) {
    auto mine = updatedAtOf(*existing);
    auto theirs = updatedAtOf(incoming);
    // A readable time beats a missing or unreadable one; when neither side has one, the incoming
    // patch is kept.
    if (mine && (!theirs || mine->microsecondsSinceEpoch() > theirs->microsecondsSinceEpoch())) return *existing;
  }
  return incoming;
}

// Static because cloudOf() returns a reference, which must outlive the call.
const ProductPatch& emptyPatch() {
  static const ProductPatch empty = ProductPatch::object();
  return empty;
}

}  // namespace

ProductPatchSet mergeProductPatchEdits(const ProductPatchSet& base, const ProductPatchSet& incoming) {
  ProductPatchSet merged = base;
  for (const auto& [id, patch] : incoming) {
    const ProductPatch& chosen = choose(base.find(id), patch);
    merged.assign(id, chosen);
  }
  return merged;
}

ProductPatchSet mergeSharedStockPatches(const ProductPatchSet& next, const ProductPatchSet& cloudPatches) {
  ProductPatchSet merged;
  auto cloudOf = [&](const std::string& id) -> const ProductPatch& {
    const ProductPatch* found = cloudPatches.find(id);
    return found && found->is_object() ? *found : emptyPatch();
  };
  for (const auto& [id, patch] : next) {
    ProductPatch copy = patch;
    const ProductPatch& cloud = cloudOf(id);
    if (isFlagTrue(cloud, "stockManaged")) {
      // hasValue() runs first so that copy[...] cannot insert a null id. With ids "b" here and "a"
      // in the cloud, the device's stock 7 stays; with "a" on both, the cloud's 9 replaces it.
      bool newAdjustment =
          hasValue(copy, "stockAdjustmentId") &&
          (!cloud.contains("stockAdjustmentId") || copy["stockAdjustmentId"] != cloud["stockAdjustmentId"]);
      if (!newAdjustment) copy["stock"] = cloud.value("stock", ProductPatch());
      copy["stockManaged"] = true;
      copy["stockManagedSince"] = cloud.value("stockManagedSince", ProductPatch());
      if (!newAdjustment && hasValue(cloud, "stockAdjustmentId"))
        copy["stockAdjustmentId"] = cloud["stockAdjustmentId"];
    }
    merged.assign(id, std::move(copy));
  }
  for (const auto& [id, patch] : cloudPatches) {
    if (patch.is_object() && !merged.contains(id)) merged.assign(id, patch);
  }
  return merged;
}

}  // namespace tamberlo
