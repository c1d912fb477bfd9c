/*
 * Gives a ProductListModel one list and then another, and watches which signals the second call
 * sends. When the new rows begin with the rows shown, unchanged, the model only inserts what
 * follows them, and otherwise it resets. The helpers turn plain products into a finished catalogue
 * and ids into row positions, which together are what setRows() takes.
 */
#include "features/admin/catalog/product_list_model.hpp"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "platform/async/manual_scheduler.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

Product listed(const std::string& id, const std::string& name, double price) {
  Product p;
  p.id = id;
  p.storeId = "0891112222";
  p.name = name;
  p.price = price;
  p.stock = 5;
  return p;
}

// The list's catalogue of these products, in index order.
std::shared_ptr<const ProductListCatalog> keptOf(const std::vector<Product>& products) {
  CatalogIndex index;
  index.bindStore("0891112222");
  index.replaceAll(products);
  StockLedger ledger;
  ledger.hydrateFrom(products);
  auto catalog = std::make_shared<ProductListCatalog>(1);
  // take() may leave products over, so it is called until it stops answering more, and finish()
  // follows the last call. The index and ledger end with this function while the catalogue lives
  // on.
  while (catalog->take(index, ledger, 100) == ProductListCatalog::Taken::more) {
  }
  catalog->finish();
  return catalog;
}

// Row positions of these ids in the catalogue.
std::vector<uint32_t> rowsOf(const ProductListCatalog& catalog, const std::vector<std::string>& ids) {
  // The result follows the order of ids, not of the catalogue, which is how a case asks for
  // another order: p_b, p_a, p_c gives 1, 0, 2. An id the catalogue lacks adds no row.
  std::vector<uint32_t> rows;
  for (const std::string& id : ids) {
    for (uint32_t i = 0; i < catalog.entries().size(); ++i) {
      if (catalog.entries()[i].id == id) rows.push_back(i);
    }
  }
  return rows;
}

TEST(ProductListModelTest, AListThatGoesOnFromTheRowsShownAddsRowsAndAnyOtherReplacesThem) {
  testing::testApplication();
  ManualScheduler scheduler;
  ProductThumbs thumbs(scheduler, nullptr, [](const std::string&) { return std::string(); });
  const std::vector<Product> first{listed("p_a", "ชา", 10), listed("p_b", "กาแฟ", 20)};
  std::vector<Product> whole = first;
  whole.push_back(listed("p_c", "โกโก้", 30));
  whole.push_back(listed("p_d", "นม", 40));
  std::vector<Product> repriced = whole;
  repriced[1].price = 25;

  struct Case {
    const char* what;
    std::vector<Product> products;
    std::vector<std::string> ids;
    bool reset;
  };
  const std::vector<Case> cases{
      {"the whole list after the first rows", whole, {"p_a", "p_b", "p_c", "p_d"}, false},
      {"the same rows again", first, {"p_a", "p_b"}, false},
      {"a row shown with another price", repriced, {"p_a", "p_b", "p_c"}, true},
      {"another order", whole, {"p_b", "p_a", "p_c"}, true},
      {"fewer rows", whole, {"p_a"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProductListModel model(scheduler, thumbs);
    const auto shown = keptOf(first);
    model.setRows(shown, rowsOf(*shown, {"p_a", "p_b"}));
    // The spies are made after the first setRows(), so they count only what the second one sends.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    const auto next = keptOf(c.products);
    model.setRows(next, rowsOf(*next, c.ids));
    EXPECT_EQ(resets.count(), c.reset ? 1 : 0);
    // Two rows are shown at first, so a list that goes on adds rows only when it has more than
    // two.
    const bool added = !c.reset && c.ids.size() > 2;
    ASSERT_EQ(inserted.count(), added ? 1 : 0);
    if (added) {
      // The signal carries the parent, the first row and the last row, both inclusive. Four ids
      // after two shown rows give 2 and 3.
      EXPECT_EQ(inserted.front().at(1).toInt(), 2);
      EXPECT_EQ(inserted.front().at(2).toInt(), int(c.ids.size()) - 1);
    }
    ASSERT_EQ(model.rowCount(), int(c.ids.size()));
    for (size_t row = 0; row < c.ids.size(); ++row) {
      EXPECT_EQ(model.entryAt(int(row)).id, c.ids[row]);
      // Compares addresses, not values: even a row that looks the same must come from the new
      // catalogue, not from the one it replaced.
      EXPECT_EQ(&model.entryAt(int(row)), &next->entries()[rowsOf(*next, {c.ids[row]}).front()])
          << "read from the new list";
    }
  }
}

}  // namespace
}  // namespace tamberlo
