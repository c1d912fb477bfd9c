/*
 * Drives one CatalogIndex after another through upserts, removals, archiving and full reloads,
 * then reads the result back by barcode, id, category, text query and place. Small helpers build
 * products and reduce answers to lists of ids, so most checks compare order as well as content.
 * The cases depend on the order of calls: a later upsert can take a barcode from an earlier
 * product, and binding a shop changes which products get in. The search cases share a fixture
 * whose names and barcodes overlap on purpose.
 */
#include "services/catalog/catalog_index.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tamberlo {
namespace {

// The default storeId is the same shop the binding tests pass to bindStore, so a product gets past
// that check unless the test names another shop.
Product item(std::string id, std::string name, std::vector<std::string> barcodes = {},
             std::optional<std::string> categoryId = std::nullopt, std::string storeId = "0812345678") {
  Product p;
  p.id = std::move(id);
  p.storeId = std::move(storeId);
  p.name = std::move(name);
  p.barcodes = std::move(barcodes);
  p.categoryId = std::move(categoryId);
  return p;
}

// Keeps the order and any repeats of the input, so comparing with a literal list also checks
// ranking.
std::vector<std::string> indexIdsOf(const std::vector<Product>& products) {
  std::vector<std::string> ids;
  for (const auto& p : products) ids.push_back(p.id);
  return ids;
}

std::string foundId(const CatalogIndex& index, const std::string& code) {
  const Product* p = index.byBarcode(code);
  return p ? p->id : "<none>";
}

TEST(CatalogIndexTest, BarcodeLookUpIgnoresLeadingZerosAndSurroundingSpace) {
  CatalogIndex index;
  // A code of zeros alone must not be stripped down to nothing: " 0000 " is found by "0" as well
  // as by "000000".
  index.upsert(item("p_zeros", "ศูนย์", {" 0000 "}));
  index.upsert(item("p_short", "สั้น", {"00123"}));
  index.upsert(item("p_plain", "ธรรมดา", {"4567"}));
  // Blank codes must give no key at all; if they did, the lookups of "" and "   " below would
  // return p_blank.
  index.upsert(item("p_blank", "ว่าง", {"   ", ""}));

  struct Case {
    std::string code;
    std::string expected;
  };
  // Zeros count for nothing only in front: "004567" reaches 4567, while "45670" is a different
  // code. "1234" shows that a part of a barcode is no match here.
  const std::vector<Case> cases = {
      {"0", "p_zeros"},      {"00", "p_zeros"},   {"0000", "p_zeros"},  {"000000", "p_zeros"}, {" 0000 ", "p_zeros"},
      {"123", "p_short"},    {"0123", "p_short"}, {"00123", "p_short"}, {"000123", "p_short"}, {"4567", "p_plain"},
      {"004567", "p_plain"}, {"45670", "<none>"}, {"", "<none>"},       {"   ", "<none>"},     {"1234", "<none>"},
  };
  for (const auto& c : cases) EXPECT_EQ(foundId(index, c.code), c.expected) << "code '" << c.code << "'";
}

TEST(CatalogIndexTest, LetterBarcodesAreMatchedExactly) {
  CatalogIndex index;
  index.upsert(item("p_abc", "ป้าย", {"ABC-01"}));
  EXPECT_EQ(foundId(index, "ABC-01"), "p_abc");
  // Lookup by barcode respects letter case, unlike text search, which finds p_cola from "P_COLA".
  EXPECT_EQ(foundId(index, "abc-01"), "<none>");
}

TEST(CatalogIndexTest, SharedBarcodeBelongsToTheProductIndexedLast) {
  CatalogIndex index;
  index.upsert(item("p_first", "แรก", {"8850999000001"}));
  index.upsert(item("p_second", "สอง", {"8850999000001"}));
  EXPECT_EQ(foundId(index, "8850999000001"), "p_second");

  // A key points at one product and remembers no earlier holder, so removing p_second leaves the
  // code without an owner although p_first still lists it.
  index.remove("p_second");
  EXPECT_EQ(foundId(index, "8850999000001"), "<none>") << "the first keeps its keys only after its next upsert";

  // The product goes back in exactly as the index held it. An upsert must therefore claim its keys
  // even when the barcode list has not changed, or the code would stay lost.
  index.upsert(*index.byId("p_first"));
  EXPECT_EQ(foundId(index, "8850999000001"), "p_first");
}

TEST(CatalogIndexTest, RemovingAProductLeavesKeysAnotherProductTookOver) {
  CatalogIndex index;
  index.upsert(item("p_old", "เก่า", {"111", "222"}));
  index.upsert(item("p_new", "ใหม่", {"111"}));
  // Removal drops a key only while it still points at the removed product: 222 goes, but 111 has
  // belonged to p_new since its upsert.
  index.remove("p_old");
  EXPECT_EQ(foundId(index, "111"), "p_new");
  EXPECT_EQ(foundId(index, "222"), "<none>");
  EXPECT_EQ(index.byId("p_old"), nullptr);
  EXPECT_EQ(index.length(), 1u);
  // Removing an id the index does not hold changes nothing.
  index.remove("p_missing");
  EXPECT_EQ(index.length(), 1u);
}

// Saving a product again with the same codes keeps its keys in place, and
// still takes back a code another product took over meanwhile.
TEST(CatalogIndexTest, SavingAgainWithTheSameCodesKeepsTheirKeys) {
  CatalogIndex index;
  index.upsert(item("p_first", "แรก", {"8850111", "8850222"}));
  index.upsert(item("p_second", "สอง", {"8850111"}));
  // The first round takes 8850111 back from p_second; the rounds after it change only the name, so
  // the name text has to be refreshed even though the barcodes stay as they were.
  for (int i = 0; i < 3000; ++i) index.upsert(item("p_first", "แรก " + std::to_string(i), {"8850111", "8850222"}));
  EXPECT_EQ(foundId(index, "8850111"), "p_first");
  EXPECT_EQ(foundId(index, "08850222"), "p_first");
  EXPECT_EQ(indexIdsOf(index.search("8850222")), std::vector<std::string>{"p_first"});
  EXPECT_EQ(indexIdsOf(index.search("แรก 2999")), std::vector<std::string>{"p_first"});
  // p_second also lists 8850111 but lost the key in the loop, so the removal leaves that code with
  // nobody.
  index.remove("p_first");
  EXPECT_EQ(foundId(index, "8850111"), "<none>");
  EXPECT_EQ(foundId(index, "8850222"), "<none>");
}

TEST(CatalogIndexTest, ReplacingAProductDropsItsOldBarcodes) {
  CatalogIndex index;
  index.upsert(item("p_1", "น้ำ", {"111"}));
  index.upsert(item("p_1", "น้ำ", {"222"}));
  EXPECT_EQ(foundId(index, "111"), "<none>");
  EXPECT_EQ(foundId(index, "222"), "p_1");
  EXPECT_EQ(index.length(), 1u);
}

TEST(CatalogIndexTest, BoundIndexRefusesOtherShopsProducts) {
  CatalogIndex index;
  EXPECT_TRUE(index.upsert(item("p_a", "ก", {}, std::nullopt, "0899999999"))) << "an unbound index takes any shop";

  index.bindStore("0812345678");
  // accepts gives the verdict without storing anything, and upsert returns the same verdict for
  // the same product.
  EXPECT_FALSE(index.accepts(item("p_b", "ข", {}, std::nullopt, "0899999999")));
  EXPECT_FALSE(index.upsert(item("p_b", "ข", {}, std::nullopt, "0899999999")));
  EXPECT_EQ(index.byId("p_b"), nullptr);
  EXPECT_TRUE(index.upsert(item("p_c", "ค")));
}

TEST(CatalogIndexTest, ArchivedIdStaysOutUntilRestoredOrAnotherShopIsBound) {
  CatalogIndex index;
  index.bindStore("0812345678");
  index.upsert(item("p_1", "ชา", {"999"}));
  // Archiving does two things: it takes the product and its keys out, and it marks the id so that
  // later upserts are refused.
  index.archive("p_1");
  EXPECT_EQ(index.byId("p_1"), nullptr);
  EXPECT_EQ(foundId(index, "999"), "<none>");
  EXPECT_FALSE(index.upsert(item("p_1", "ชา")));

  index.replaceAll({item("p_1", "ชา"), item("p_2", "กาแฟ")});
  EXPECT_EQ(index.byId("p_1"), nullptr) << "the mark survives a full reload";
  EXPECT_NE(index.byId("p_2"), nullptr);

  // Restoring lifts the mark and nothing more; the product returns with the next upsert or reload
  // that carries it.
  index.restore("p_1");
  EXPECT_EQ(index.byId("p_1"), nullptr) << "restore does not re-add";
  EXPECT_TRUE(index.upsert(item("p_1", "ชา")));

  index.archive("p_1");
  index.bindStore("0812345678");
  EXPECT_FALSE(index.upsert(item("p_1", "ชา"))) << "binding the same shop keeps the marks";
  // Binding a different shop clears the marks. The product below carries the new shop's id, since
  // otherwise the shop check would refuse it whatever the marks say.
  index.bindStore("0811111111");
  EXPECT_TRUE(index.upsert(item("p_1", "ชา", {}, std::nullopt, "0811111111")));
}

TEST(CatalogIndexTest, ReplaceAllEmptiesTheIndexButKeepsTheShop) {
  CatalogIndex index;
  index.bindStore("0812345678");
  index.upsert(item("p_old", "เก่า", {"111"}, "c_a"));
  // The reload filters by the bound shop just as upsert does, so p_other is left out and p_new is
  // the whole catalogue.
  index.replaceAll({item("p_new", "ใหม่", {"222"}, "c_b"), item("p_other", "อื่น", {}, std::nullopt, "0899999999")});
  EXPECT_EQ(indexIdsOf(index.byCategory("all")), std::vector<std::string>{"p_new"});
  EXPECT_EQ(foundId(index, "111"), "<none>");
  EXPECT_TRUE(index.byCategory("c_a").empty());
  EXPECT_EQ(index.storeId(), std::optional<std::string>("0812345678"));
}

TEST(CatalogIndexTest, CategoryMoveGoesToTheEndOfTheNewListAndKeepsItsPlaceOverall) {
  CatalogIndex index;
  index.upsert(item("p_1", "หนึ่ง", {}, "c_a"));
  index.upsert(item("p_2", "สอง", {}, "c_b"));
  index.upsert(item("p_3", "สาม", {}, "c_b"));
  // An empty category id still leaves the product in the overall list.
  index.upsert(item("p_4", "สี่", {}, ""));

  // The category lists and the overall list are ordered separately: p_1 joins c_b behind p_2 and
  // p_3, yet stays first among all products.
  index.upsert(item("p_1", "หนึ่ง", {}, "c_b"));
  EXPECT_EQ(indexIdsOf(index.byCategory("c_b")), (std::vector<std::string>{"p_2", "p_3", "p_1"}));
  EXPECT_TRUE(index.byCategory("c_a").empty());
  EXPECT_EQ(indexIdsOf(index.byCategory("all")), (std::vector<std::string>{"p_1", "p_2", "p_3", "p_4"}));
  EXPECT_EQ(indexIdsOf(index.byCategory("")), indexIdsOf(index.byCategory("all")));
  EXPECT_TRUE(index.byCategory("c_none").empty());

  std::vector<std::string> viewed;
  for (const Product& p : index.products()) viewed.push_back(p.id);
  EXPECT_EQ(viewed, (std::vector<std::string>{"p_1", "p_2", "p_3", "p_4"}));

  index.upsert(item("p_2", "สอง", {}, "c_b"));
  EXPECT_EQ(indexIdsOf(index.byCategory("c_b")), (std::vector<std::string>{"p_3", "p_1", "p_2"}))
      << "an upsert in the same category moves it to the end";
}

// The products are chosen so that digits compete: 8850 stands in both the name and the barcode of
// p_cola, while 4567 stands in a name alone. No shop is bound, so each upsert is taken.
class CatalogSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    index.upsert(item("p_cola", "coke zero 8850", {"8850999000001"}));
    index.upsert(item("p_tea", "ชาเขียว green tea", {"12345"}));
    index.upsert(item("p_snack", "ขนม 4567 ถุง"));
    index.upsert(item("p_rice_bag", "ข้าวสาร", {"00777"}));
  }
  CatalogIndex index;
};

TEST_F(CatalogSearchTest, FindsByNameIdAndBarcodeText) {
  struct Case {
    std::string query;
    std::vector<std::string> expected;
  };
  // A query equal to a whole barcode, leading zeros aside, is settled first. Otherwise a run of
  // four or more digits looks inside barcodes and turns to names if that finds nothing. The last
  // case shows that the whole query has to occur in the text: "ขนมปัง" is longer than the "ขนม" of
  // p_snack.
  const std::vector<Case> cases = {
      {"  GREEN  ", {"p_tea"}},    // upper case with spaces around
      {"ชาเขียว", {"p_tea"}},       // Thai text
      {"rice_b", {"p_rice_bag"}},  // part of the id
      {"P_COLA", {"p_cola"}},      // the id in upper case
      {"00123", {}},               // no barcode 123
      {"12345", {"p_tea"}},        // a whole barcode
      {"012345", {"p_tea"}},       // a whole barcode with a leading zero
      {"777", {"p_rice_bag"}},     // normal form of 00777
      {"345", {"p_tea"}},          // short digits: text search over barcodes as stored
      {"4567", {"p_snack"}},       // digits in no barcode fall back to names
      {"8850", {"p_cola"}},        // digits inside a barcode win over the name
      {"ขนมปัง", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(indexIdsOf(index.search(c.query)), c.expected) << "query '" << c.query << "'";
}

// A blank query means no results, in contrast to byCategory(""), which lists everything.
TEST_F(CatalogSearchTest, EmptyQueryOrZeroLimitFindsNothing) {
  EXPECT_TRUE(index.search("").empty());
  EXPECT_TRUE(index.search("   ").empty());
  EXPECT_TRUE(index.search("tea", 0).empty());
}

TEST_F(CatalogSearchTest, WholeBarcodeReturnsOnlyItsProduct) {
  // This name contains 12345 too, but an exact barcode hit ends the search before names are looked
  // at.
  index.upsert(item("p_named", "ขวด 12345 ใบ"));
  EXPECT_EQ(indexIdsOf(index.search("12345")), std::vector<std::string>{"p_tea"});
}

TEST(CatalogIndexSearchLimitTest, DigitQueryTakesBarcodesInKeyOrderUpToTheLimit) {
  CatalogIndex index;
  for (int i = 0; i < 100; ++i) {
    char code[16];
    // Zero padding gives 13 characters, which fit the buffer with their terminator, and makes key
    // order equal number order. The default limit of 80 therefore ends at p_79.
    std::snprintf(code, sizeof code, "88500%08d", i);
    index.upsert(item("p_" + std::to_string(i), "สินค้า", {code}));
  }
  index.upsert(item("p_name_only", "8850 ในชื่อ"));

  auto found = index.search("8850");
  ASSERT_EQ(found.size(), CatalogIndex::kDefaultSearchLimit);
  EXPECT_EQ(found.front().id, "p_0");
  EXPECT_EQ(found.back().id, "p_79");

  EXPECT_EQ(index.search("8850", 3).size(), 3u);
  EXPECT_EQ(index.search("สินค้า", 5).size(), 5u);
  // Three digits take the text search, which walks products in order.
  auto shortQuery = index.search("885", 200);
  // All 100 barcodes contain 885 and so does one name, which makes 101; p_name_only is last
  // because it was added last.
  EXPECT_EQ(shortQuery.size(), 101u);
  EXPECT_EQ(shortQuery.back().id, "p_name_only");
}

// A walk by place meets the products in the order products() gives them;
// the layout holds while every product keeps its place, and changes when
// one leaves it or another index is moved in.
TEST(CatalogIndexTest, PlacesFollowTheProductsWhileTheLayoutHolds) {
  const auto byPlace = [](const CatalogIndex& index) {
    std::vector<std::string> ids;
    for (size_t place = 0; place < index.placeCount(); ++place) {
      // A place may be empty, so placeCount can exceed the number of products and the null check
      // is needed.
      if (const Product* p = index.atPlace(place)) ids.push_back(p->id);
    }
    return ids;
  };
  const auto inOrder = [](const CatalogIndex& index) {
    std::vector<std::string> ids;
    for (const Product& p : index.products()) ids.push_back(p.id);
    return ids;
  };
  CatalogIndex index;
  index.replaceAll({item("a", "หนึ่ง"), item("b", "สอง"), item("c", "สาม")});
  const uint64_t layout = index.layout();
  index.upsert(item("b", "สองใหม่"));
  index.upsert(item("d", "สี่"));
  EXPECT_EQ(index.layout(), layout);
  EXPECT_EQ(byPlace(index), (std::vector<std::string>{"a", "b", "c", "d"}));

  index.remove("a");
  EXPECT_NE(index.layout(), layout);
  // Where the returning product lands is left open; what must hold is that both walks agree.
  index.upsert(item("a", "หนึ่งอีก"));
  EXPECT_EQ(byPlace(index), inOrder(index));

  uint64_t before = index.layout();
  index.replaceAll({item("x", "ใหม่")});
  EXPECT_NE(index.layout(), before);
  before = index.layout();
  // The replacement is filled aside and then moved in. Its layout value must differ from the one
  // read before, or a caller holding that value would go on using places that now mean other
  // products.
  CatalogIndex built = index.withoutProducts();
  built.replaceAll({item("y", "อื่น")});
  index = std::move(built);
  EXPECT_NE(index.layout(), before);
  EXPECT_EQ(byPlace(index), std::vector<std::string>{"y"});
}

}  // namespace
}  // namespace tamberlo
