/*
 * Checks the starting values of a fresh CatalogProviders and that touchCatalog raises the revision
 * by one per call.
 */
#include "services/catalog/catalog_providers.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tamberlo {
namespace {

TEST(CatalogProvidersTest, StartsEmptyUnboundAndNotReady) {
  CatalogProviders catalog;
  EXPECT_FALSE(catalog.catalogReadyProvider.value());
  EXPECT_EQ(catalog.catalogRevisionProvider.value(), 0);
  EXPECT_EQ(catalog.catalogBootstrapErrorProvider.value(), std::nullopt);
  EXPECT_TRUE(catalog.categoriesProvider.value().empty());
  EXPECT_EQ(catalog.catalogIndexProvider().length(), 0u);
  EXPECT_EQ(catalog.catalogIndexProvider().storeId(), std::nullopt);
}

TEST(CatalogProvidersTest, EachTouchRaisesTheRevisionAndWakesItsWatchers) {
  CatalogProviders catalog;
  std::vector<int64_t> seen;
  // The list below starts at 1: listening does not report the current value 0, and two touches in
  // a row arrive as two separate calls, not merged into one.
  auto sub = catalog.catalogRevisionProvider.listen([&](int64_t r) { seen.push_back(r); });
  touchCatalog(catalog);
  touchCatalog(catalog);
  EXPECT_EQ(catalog.catalogRevisionProvider.value(), 2);
  EXPECT_EQ(seen, (std::vector<int64_t>{1, 2}));
}

}  // namespace
}  // namespace tamberlo
