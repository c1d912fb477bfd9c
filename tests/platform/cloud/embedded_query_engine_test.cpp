/*
 * Pins down which documents a query answers with and in what order. The first four tests hand
 * runQuery a query and a plain vector of snapshots, with no store behind it, and ids() reduces the
 * answer to document ids, so one comparison covers both membership and order. The last test sends
 * the same receipts through two clients of one store and also checks how many reads the answers
 * cost.
 */
#include "platform/cloud/embedded_query_engine.hpp"

#include <gtest/gtest.h>

#include "platform/cloud/cloud_error.hpp"
#include "tests/platform/cloud/cloud_test_support.hpp"

namespace tamberlo {
namespace {

using cloud_test::CloudWorld;

const CollectionPath kReceipts("shopSales/081/receipts");

DocumentSnapshot doc(const std::string& id, CloudMap data) {
  return {.path = kReceipts.doc(id), .exists = true, .data = std::move(data)};
}

// b and c share a createdAt to force a tie, a and c hold the same total as an integer and a
// double, and d holds it as text. e has no createdAt, and its name is a map, which sorts after the
// texts.
std::vector<DocumentSnapshot> receipts() {
  return {
      doc("a", {{"createdAt", "2026-03-01T10:00:00"}, {"total", 100}, {"name", "apple"}}),
      doc("b", {{"createdAt", "2026-03-02T09:00:00"}, {"total", 20.5}, {"name", "Banana"}}),
      doc("c", {{"createdAt", "2026-03-02T09:00:00"}, {"total", 100.0}, {"name", "กล้วย"}}),
      doc("d", {{"createdAt", "2026-02-28T23:00:00"}, {"total", "100"}, {"name", "zebra"}}),
      doc("e", {{"total", 5}, {"name", CloudMap{{"th", "ส้ม"}}}}),
  };
}

std::vector<std::string> ids(const std::vector<DocumentSnapshot>& docs) {
  std::vector<std::string> out;
  for (const auto& d : docs) out.push_back(d.id());
  return out;
}

TEST(EmbeddedQueryEngine, FiltersOrdersAndLimits) {
  const Query all(kReceipts);
  struct Case {
    const char* name;
    Query query;
    std::vector<std::string> expected;
  };
  // A range filter without an orderBy also sets the order: total >= 20 gives b (20.5) before a and
  // c, whose equal 100 falls back to the id.
  const Case cases[] = {
      {"no order: by id", all, {"a", "b", "c", "d", "e"}},
      // 100 and 100.0 are the same number to a query, not the text "100".
      {"equal number", all.where("total", FilterOp::Equal, 100), {"a", "c"}},
      {"equal text", all.where("total", FilterOp::Equal, "100"), {"d"}},
      {"range on numbers only", all.where("total", FilterOp::GreaterThanOrEqual, 20), {"b", "a", "c"}},
      {"range below", all.where("total", FilterOp::LessThan, 20.5), {"e"}},
      {"range on strings by bytes",
       all.where("createdAt", FilterOp::GreaterThanOrEqual, "2026-03-01T00:00:00Z")
           .where("createdAt", FilterOp::LessThan, "2026-03-03T00:00:00Z"),
       {"a", "b", "c"}},
      // UTF-8 byte order: capitals, then small letters, then Thai.
      {"order by text", all.orderBy("name"), {"b", "a", "d", "c", "e"}},
      {"missing order field left out", all.orderBy("createdAt", SortDirection::Descending), {"c", "b", "a", "d"}},
      {"nested field", all.where("name.th", FilterOp::Equal, "ส้ม"), {"e"}},
      {"id descending", all.orderByDocumentId(SortDirection::Descending).limit(2), {"e", "d"}},
      {"limit after order", all.orderBy("createdAt", SortDirection::Descending).limit(3), {"c", "b", "a"}},
      {"no match", all.where("total", FilterOp::GreaterThan, 1000), {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ids(runQuery(c.query, receipts())), c.expected) << c.name;
  }
}

TEST(EmbeddedQueryEngine, StartAfterPagesWithoutGapsOrRepeats) {
  // b and c tie on createdAt, and under a descending order the id that breaks the tie descends
  // too: c, b, then a, d. e has no createdAt and so appears on no page.
  const Query newest = Query(kReceipts).orderBy("createdAt", SortDirection::Descending).limit(2);
  const auto first = runQuery(newest, receipts());
  ASSERT_EQ(ids(first), (std::vector<std::string>{"c", "b"}));
  const auto second = runQuery(newest.startAfter(first.back()), receipts());
  EXPECT_EQ(ids(second), (std::vector<std::string>{"a", "d"}));
  EXPECT_TRUE(runQuery(newest.startAfter(second.back()), receipts()).empty());

  // Ordering by id needs no field, so e is back on the second page.
  const Query byId = Query(kReceipts).orderByDocumentId().limit(3);
  EXPECT_EQ(ids(runQuery(byId.startAfter(runQuery(byId, receipts()).back()), receipts())),
            (std::vector<std::string>{"d", "e"}));
}

TEST(EmbeddedQueryEngine, RefusesACursorWithoutTheOrderedField) {
  // The cursor is e, which has no createdAt to start from. Building this query succeeds and
  // running it throws, while a limit of 0 throws as soon as it is set.
  const Query q = Query(kReceipts).orderBy("createdAt").startAfter(receipts().back());
  EXPECT_THROW(runQuery(q, receipts()), CloudException);
  EXPECT_THROW(Query(kReceipts).limit(0), CloudException);
}

TEST(EmbeddedQueryEngine, OnlyDocumentsOfTheCollectionItselfAnswer) {
  auto candidates = receipts();
  // x matches the filter, so its path alone keeps it out.
  candidates.push_back({.path = DocumentPath("shopSales/081/other/x"), .exists = true, .data = {{"total", 100}}});
  candidates.push_back({.path = kReceipts.doc("gone"), .exists = false});
  EXPECT_EQ(ids(runQuery(Query(kReceipts).where("total", FilterOp::Equal, 100), candidates)),
            (std::vector<std::string>{"a", "c"}));
}

TEST(EmbeddedQueries, ServerQueryReadsEveryClientsWritesAndCountsDocuments) {
  CloudWorld world;
  auto batch = world.otherTill.documents().batch();
  for (const auto& d : receipts()) batch.set(d.path, d.data);
  batch.set(DocumentPath("shopSales/082/receipts/a"), {{"total", 100}});
  world.settle(batch.commit());

  const auto answer = world.settle(world.till.documents().query(
      Query(kReceipts).orderBy("createdAt", SortDirection::Descending).limit(120), ReadSource::Server));
  EXPECT_EQ(ids(answer.docs.all()), (std::vector<std::string>{"c", "b", "a", "d"}));
  EXPECT_FALSE(answer.fromCache);
  // Reads are charged per document answered: 4, not the limit of 120, and not 5, since e lacks the
  // ordered field.
  EXPECT_EQ(world.till.usage().reads, 4);

  const auto none = world.settle(world.till.documents().query(Query(CollectionPath("shopSales/083/receipts"))));
  EXPECT_TRUE(none.empty());
  // An empty answer still costs one read.
  EXPECT_EQ(world.till.usage().reads, 5);
}

}  // namespace
}  // namespace tamberlo
