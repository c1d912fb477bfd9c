/*
 * Sorts a patch set on a worker into patches to strip, photos to upload and patches left alone,
 * then runs the uploads and lays their results into the set. The plan carries the stripped set
 * together with the ids still to upload, and results are matched to those ids by position.
 */
#include "services/catalog/images/prepare_product_image_patches.hpp"

#include <memory>
#include <vector>

#include "platform/async/background.hpp"
#include "platform/async/in_groups_of_four.hpp"

namespace tamberlo {

namespace {

struct CloudFormPlan {
  ProductPatchSet set;
  // In the set's order.
  std::vector<std::string> uploads;
};

bool holdsInlinePhoto(const ProductPatch& patch) {
  auto found = patch.find("imageUrl");
  return found != patch.end() && found->is_string() && found->get_ref<const std::string&>().starts_with("data:");
}

// Everything but the uploads, which stay as they are until they are done.
CloudFormPlan planCloudForm(const ProductPatchSet& set) {
  CloudFormPlan plan{set, {}};
  for (const auto& [id, patch] : set) {
    if (patchArchivesProduct(patch)) {
      // Archiving is tested before the photo, so an archived product's inline photo is dropped and
      // not uploaded. Without photo fields the entry is not assigned again.
      if (!patch.contains("imageUrl") && !patch.contains("imageCloudId")) continue;
      ProductPatch stripped = patch;
      stripped.erase("imageUrl");
      stripped.erase("imageCloudId");
      plan.set.assign(id, std::move(stripped));
    } else if (holdsInlinePhoto(patch)) {
      // The set is made this plan's own here, on the worker, not on the
      // loop when the upload's result is put in.
      if (plan.uploads.empty()) plan.set.assign(id, patch);
      plan.uploads.push_back(id);
    } else if (patch.contains("imageCloudId")) {
      // The photo here is absent or not inline, so the id is removed and the rest of the patch
      // kept.
      ProductPatch stripped = patch;
      stripped.erase("imageCloudId");
      plan.set.assign(id, std::move(stripped));
    }
  }
  return plan;
}

// The parameters are taken by value because they must outlive the await; the patch is copied into
// the upload and moved only afterwards.
Future<ProductPatch> uploaded(ProductImageUpload upload, std::string productId, ProductPatch patch) {
  const CloudProductImage image = co_await upload(productId, patch);
  co_return image.catalogPatch(std::move(patch));
}

}  // namespace

Future<ProductPatchSet> prepareProductImagePatches(Scheduler& scheduler, ProductPatchSet set,
                                                   ProductImageUpload upload) {
  Future<std::shared_ptr<CloudFormPlan>> planning =
      runInBackground(scheduler, [set] { return std::make_shared<CloudFormPlan>(planCloudForm(set)); });
  std::shared_ptr<CloudFormPlan> plan = co_await planning;
  ProductPatchSet out = plan->set;
  // Copied, as the plan is released on the next line and a reference into it would dangle.
  const std::vector<std::string> ids = plan->uploads;
  plan.reset();
  std::vector<std::function<Future<ProductPatch>()>> jobs;
  jobs.reserve(ids.size());
  for (const std::string& id : ids) {
    // Each id was taken from this set while planning, so the lookup has an entry to dereference.
    // The job keeps its own copy of the patch.
    jobs.push_back([upload, id, patch = *out.find(id)] { return uploaded(upload, id, patch); });
  }
  const std::vector<ProductPatch> patches = co_await inGroupsOfFour(std::move(jobs));
  // Relies on results in job order: patches[2] belongs to ids[2].
  for (size_t i = 0; i < ids.size(); ++i) out.assign(ids[i], patches[i]);
  co_return out;
}

}  // namespace tamberlo
