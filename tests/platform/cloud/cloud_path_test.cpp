/*
 * Checks how slash-separated cloud paths and dotted field paths are built, taken apart and
 * refused. Collections and documents alternate along a path, so a document path has an even number
 * of segments and a collection path an odd number.
 */
#include "platform/cloud/cloud_path.hpp"

#include <gtest/gtest.h>

#include "platform/cloud/cloud_error.hpp"
#include "platform/cloud/field_path.hpp"

namespace tamberlo {
namespace {

TEST(CloudPath, BuildsNestedPathsFromIds) {
  const DocumentPath receipt = CollectionPath("shopSales").doc("0812345678").collection("receipts").doc("s_1");
  EXPECT_EQ(receipt.path(), "shopSales/0812345678/receipts/s_1");
  EXPECT_EQ(receipt.id(), "s_1");
  EXPECT_EQ(receipt.parent().path(), "shopSales/0812345678/receipts");
  EXPECT_EQ(receipt, DocumentPath("shopSales/0812345678/receipts/s_1"));
  EXPECT_EQ(CollectionPath("shopSales/0812345678/receipts").id(), "receipts");
}

TEST(CloudPath, RefusesIdsThatWouldReachAnotherDocument) {
  const CollectionPath sales("shopSales");
  // An id must be exactly one segment: the slash in "a/b" would add a level and so name something
  // other than a document of this collection.
  for (const char* id : {"", ".", "..", "a/b", "../shopStaff"}) {
    EXPECT_THROW(sales.doc(id), CloudException) << id;
  }
  // "shopSales" has one segment and "a/b/c" three, so both would be collections; the others have
  // an empty segment.
  for (const char* path : {"", "shopSales", "shopSales//x", "a/b/c", "/shopSales/1"}) {
    EXPECT_THROW(DocumentPath{path}, CloudException) << path;
  }
  for (const char* path : {"", "shopSales/1", "a//b/c"}) {
    EXPECT_THROW(CollectionPath{path}, CloudException) << path;
  }
}

TEST(FieldPath, DotsNameNestedFields) {
  const CloudMap data{{"totals", CloudMap{{"cash", 120}, {"card", CloudMap{{"fee", 2.5}}}}}, {"flat", 1}};
  // Asserted rather than expected, because the next line dereferences the pointer.
  ASSERT_NE(lookupField(data, "totals.card.fee"), nullptr);
  EXPECT_EQ(lookupField(data, "totals.card.fee")->asDouble(), 2.5);
  EXPECT_EQ(lookupField(data, "totals.cash")->asInt(), 120);
  EXPECT_EQ(lookupField(data, "totals.missing"), nullptr);
  // "flat" holds an integer, so there is no map to step into; the answer is null, not an
  // exception.
  EXPECT_EQ(lookupField(data, "flat.below"), nullptr);
  EXPECT_EQ(FieldPath("a.b").segments(), (std::vector<std::string>{"a", "b"}));
  for (const char* bad : {"", "a..b", ".a", "a."}) {
    EXPECT_THROW(FieldPath{bad}, CloudException) << bad;
  }
}

}  // namespace
}  // namespace tamberlo
