#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/models/catalog/category.hpp"
#include "platform/state/state_holder.hpp"
#include "services/catalog/catalog_index.hpp"
#include "services/catalog/kelmo_layout_aliases.hpp"

namespace tamberlo {

// The partner-shop layout aliases of the catalogue as it is: built again
// after the revision, the ready flag or the categories change, or for
// another shop. Any shop but the partner shop gets the empty set at once.
class KelmoLayoutAliasesProvider {
 public:
  KelmoLayoutAliasesProvider(const CatalogIndex& index, StateHolder<int64_t>& revision, StateHolder<bool>& ready,
                             StateHolder<std::vector<Category>>& categories)
      : index_(index), categories_(categories) {
    auto stale = [this](const auto&) { built_.reset(); };
    subscriptions_.push_back(revision.listen(stale));
    subscriptions_.push_back(ready.listen(stale));
    subscriptions_.push_back(categories.listen(stale));
  }
  KelmoLayoutAliasesProvider(const KelmoLayoutAliasesProvider&) = delete;
  KelmoLayoutAliasesProvider& operator=(const KelmoLayoutAliasesProvider&) = delete;

  // For the session's shop code ("" without a session).
  std::shared_ptr<const KelmoLayoutAliases> forShop(const std::string& shopCode) const {
    if (!isKelmoSession(shopCode)) return empty();
    if (!built_ || shop_ != shopCode) {
      built_ = std::make_shared<const KelmoLayoutAliases>(categories_.value(), index_.products(), shopCode);
      shop_ = shopCode;
    }
    return built_;
  }

 private:
  static std::shared_ptr<const KelmoLayoutAliases> empty() {
    static const auto none = std::make_shared<const KelmoLayoutAliases>();
    return none;
  }

  const CatalogIndex& index_;
  const StateHolder<std::vector<Category>>& categories_;
  std::vector<Subscription> subscriptions_;
  mutable std::shared_ptr<const KelmoLayoutAliases> built_;
  mutable std::string shop_;
};

}  // namespace tamberlo
