#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/catalog/category.hpp"
#include "platform/state/state_holder.hpp"
#include "services/catalog/catalog_index.hpp"
#include "services/catalog/kelmo_layout_aliases_provider.hpp"

namespace tamberlo {

// The catalogue values that the till, the back office and the reports share.
// They live as long as the application root; the index is never recreated,
// not even for another shop (the catalogue load rebinds it).
class CatalogProviders {
 public:
  CatalogIndex& catalogIndexProvider() { return index_; }
  const CatalogIndex& catalogIndexProvider() const { return index_; }

  // The signed-in shop's catalogue is loaded; private routes wait for it.
  StateHolder<bool> catalogReadyProvider{false};
  // Only grows; every catalogue view watches it.
  StateHolder<int64_t> catalogRevisionProvider{0};
  // Set only by the partner-shop seed path when it fails.
  StateHolder<std::optional<std::string>> catalogBootstrapErrorProvider;
  StateHolder<std::vector<Category>> categoriesProvider;

 private:
  CatalogIndex index_;

 public:
  // Maps the partner shop's two spellings of an id onto the one present.
  KelmoLayoutAliasesProvider kelmoLayoutAliasesProvider{index_, catalogRevisionProvider, catalogReadyProvider,
                                                        categoriesProvider};
};

// Tells every catalogue view that catalogue data changed.
inline void touchCatalog(CatalogProviders& catalog) {
  catalog.catalogRevisionProvider.update([](int64_t r) { return r + 1; });
}

}  // namespace tamberlo
