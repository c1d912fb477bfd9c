/*
 * Holds the database's own query answers against runQuery, which works on the whole collection in
 * memory and serves as the yardstick. Tests commit receipts straight to an
 * EmbeddedDocumentDatabase, then page through a query on both sides, with the last document of one
 * page as the cursor of the next, and expect equal pages. Others update, remove or add documents,
 * have a commit refused or reopen a file, and query again to see that the order still follows the
 * stored data.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/cloud/embedded_document_database.hpp"
#include "platform/cloud/embedded_query_engine.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

const CollectionPath kIndexedReceipts("shopSales/081/receipts");
// A fixed write time keeps the commits independent of the clock.
const DateTime kIndexedWriteTime = DateTime::utc(2026, 3, 1, 3);

// Receipts whose ordered fields hold every kind, ties, missing fields and
// values a query sees as equal (100 and 100.0), beside a document of
// another collection.
std::vector<std::pair<std::string, CloudMap>> indexedReceipts() {
  // b and c share a createdAt, so only their ids can order them. d holds the text "100" beside the
  // number 100 in a. g and h differ by one at 2^53 and would look equal if the integer were turned
  // into a double. e has no createdAt at all, while h has one that is null.
  return {
      {"a", {{"createdAt", "2026-03-01T10:00:00"}, {"total", 100}, {"shift", "s1"}}},
      {"b", {{"createdAt", "2026-03-02T09:00:00"}, {"total", 20.5}, {"shift", "s2"}}},
      {"c", {{"createdAt", "2026-03-02T09:00:00"}, {"total", 100.0}, {"shift", "s1"}}},
      {"d", {{"createdAt", "2026-02-28T23:00:00"}, {"total", "100"}, {"shift", "s1"}}},
      {"e", {{"total", 5}, {"shift", CloudMap{{"th", "เช้า"}}}}},
      {"f", {{"createdAt", 20260301}, {"total", std::numeric_limits<double>::quiet_NaN()}}},
      {"g", {{"createdAt", CloudArray{"2026-03-01"}}, {"total", int64_t{9007199254740993}}, {"shift", "s2"}}},
      {"h", {{"createdAt", CloudValue()}, {"total", 9007199254740992.0}, {"shift", "s1"}}},
      {"i", {{"createdAt", "2026-03-03T08:00:00"}, {"total", true}}},
  };
}

class EmbeddedIndexedQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<WriteOperation> writes;
    for (const auto& [id, data] : indexedReceipts())
      writes.push_back(WriteOperation::set(kIndexedReceipts.doc(id), data, {}));
    // Has total 100 like receipt a, so an "equal number" query that strayed out of its collection
    // would return it and fail the comparison.
    writes.push_back(WriteOperation::set(DocumentPath("shopSales/081/other/a"), {{"total", 100}}, {}));
    database.commit(writes, {}, kIndexedWriteTime);
  }

  // Every document of the collection, as runQuery is given them.
  std::vector<DocumentSnapshot> everything() const {
    std::vector<DocumentSnapshot> docs;
    for (auto& [path, stored] : database.list(kIndexedReceipts)) {
      docs.push_back({.path = path, .exists = true, .data = stored.data});
    }
    return docs;
  }

  // Pages through `query` two at a time, from the database and from
  // runQuery over the whole collection: the same pages, ending alike.
  void expectSamePages(const Query& query, const std::string& name) {
    const Query page = query.limit(2);
    std::optional<DocumentSnapshot> cursor;
    // Nine receipts in pages of two need at most five pages and an empty sixth, so ten turns leave
    // room and still stop a cursor that does not move on.
    for (int turn = 0; turn < 10; ++turn) {
      const Query next = cursor ? page.startAfter(*cursor) : page;
      const auto expected = runQuery(next, everything());
      const auto actual = database.query(next);
      // Compared before the check for an empty page, so both sides must also run out on the same
      // turn. A failed ASSERT leaves only this helper, and the caller goes on with its next case.
      ASSERT_EQ(actual, expected) << name << ", page " << turn;
      if (actual.empty()) return;
      cursor = actual.back();
    }
    ADD_FAILURE() << name << " did not end";
  }

  void write(WriteOperation write) { database.commit({std::move(write)}, {}, kIndexedWriteTime); }

  // SQLite keeps a ":memory:" database only as long as its connection, so each test starts with
  // just what SetUp wrote.
  EmbeddedDocumentDatabase database{":memory:"};
};

TEST_F(EmbeddedIndexedQueryTest, PagesAnswerAsTheWholeCollectionSorted) {
  const Query all(kIndexedReceipts);
  // Each query is paged in full, and its name is there to tell the cases apart in a failure. In
  // "number window" e with total 5 stays out because the lower bound is exclusive, while 100 is
  // let in by the upper one. "nested field" concerns e, the one receipt whose shift is a map.
  const std::pair<const char*, Query> cases[] = {
      {"by id", all},
      {"by id descending", all.orderByDocumentId(SortDirection::Descending)},
      {"newest first", all.orderBy("createdAt", SortDirection::Descending)},
      {"oldest first", all.orderBy("createdAt")},
      {"by number", all.orderBy("total")},
      {"number window", all.where("total", FilterOp::GreaterThan, 5).where("total", FilterOp::LessThanOrEqual, 100)},
      {"text window, newest first", all.orderBy("createdAt", SortDirection::Descending)
                                        .where("createdAt", FilterOp::GreaterThanOrEqual, "2026-03-01")
                                        .where("createdAt", FilterOp::LessThan, "2026-03-03")},
      {"below a text", all.where("createdAt", FilterOp::LessThan, "2026-03-02T09:00:00")},
      {"equal number", all.where("total", FilterOp::Equal, 100)},
      {"equal and order by another field",
       all.where("shift", FilterOp::Equal, "s1").orderBy("createdAt", SortDirection::Descending)},
      {"two equal filters", all.where("shift", FilterOp::Equal, "s1").where("total", FilterOp::Equal, 100.0)},
      {"nested field", all.where("shift.th", FilterOp::Equal, "เช้า")},
      {"range on one field, order by another", all.orderBy("total").where("createdAt", FilterOp::GreaterThan, "2026")},
      {"id then field", all.orderByDocumentId().orderBy("total")},
      // The id against the field's direction, and two ordered fields, sort the whole collection.
      {"field with the id the other way", all.orderBy("createdAt").orderByDocumentId(SortDirection::Descending)},
      {"two ordered fields", all.orderBy("shift").orderBy("total", SortDirection::Descending)},
      {"no match", all.where("total", FilterOp::GreaterThan, 1e9)},
  };
  for (const auto& [name, query] : cases) expectSamePages(query, name);
}

// A large page is read in rounds and decoded in parts: rows a filter
// turns away are made up from the rows after them, in order, up to the limit.
TEST(EmbeddedIndexedQueryPages, ALargeFilteredPageAnswersAsTheWholeCollection) {
  EmbeddedDocumentDatabase database{":memory:"};
  std::vector<WriteOperation> writes;
  for (int i = 0; i < 1500; ++i) {
    // Times lie one minute apart, so there are no ties. Every third receipt is "s1", which leaves
    // 1,000 of the 1,500 for the "s2" filter.
    const CloudMap data{{"createdAt", CloudValue(DateTime::utc(2026, 3, 1).add(std::chrono::minutes(i)))},
                        {"shift", CloudValue(i % 3 == 0 ? "s1" : "s2")}};
    writes.push_back(WriteOperation::set(kIndexedReceipts.doc("r" + std::to_string(i)), data, {}));
    // std::exchange hands over the full list and leaves an empty one for the next round. 1,500 is
    // a multiple of 500, so nothing is left uncommitted after the loop; another count would need a
    // last commit.
    if (writes.size() == 500) database.commit(std::exchange(writes, {}), {}, kIndexedWriteTime);
  }
  // Collected once, which is enough because nothing is written between the pages.
  std::vector<DocumentSnapshot> everything;
  for (auto& [path, stored] : database.list(kIndexedReceipts)) {
    everything.push_back({.path = path, .exists = true, .data = stored.data});
  }
  // Two receipts in three match, so a page of 600 reaches across about 900 receipts in createdAt
  // order.
  const Query page = Query(kIndexedReceipts)
                         .where("shift", FilterOp::Equal, "s2")
                         .orderBy("createdAt", SortDirection::Descending)
                         .limit(600);
  std::optional<DocumentSnapshot> cursor;
  std::vector<size_t> sizes;
  do {
    const Query next = cursor ? page.startAfter(*cursor) : page;
    const auto actual = database.query(next);
    ASSERT_EQ(actual, runQuery(next, everything)) << "page " << sizes.size();
    sizes.push_back(actual.size());
    // An empty page clears the cursor and so ends the loop. The cap of five pages stops a query
    // that never runs dry.
    cursor = actual.empty() ? std::nullopt : std::optional(actual.back());
  } while (cursor && sizes.size() < 5);
  // The 1,000 matches fill one page of 600 and a second of 400, and the third is empty.
  EXPECT_EQ(sizes, (std::vector<size_t>{600, 400, 0}));
}

TEST_F(EmbeddedIndexedQueryTest, TheIndexFollowsEveryKindOfWrite) {
  const Query newest = Query(kIndexedReceipts).orderBy("createdAt", SortDirection::Descending);
  // Querying before the writes matters: they then have to maintain an order already in use, not
  // one first built afterwards.
  expectSamePages(newest, "before the writes");
  write(WriteOperation::update(kIndexedReceipts.doc("a"), {{"createdAt", "2026-03-09T00:00:00"}}));
  // A set without merge drops createdAt from b, so b must leave this order even though the
  // document still exists.
  write(WriteOperation::set(kIndexedReceipts.doc("b"), {{"total", 1}}, {}));
  write(WriteOperation::set(kIndexedReceipts.doc("c"), {{"createdAt", "2026-01-01"}}, {.merge = true}));
  write(WriteOperation::remove(kIndexedReceipts.doc("d")));
  write(WriteOperation::set(kIndexedReceipts.doc("j"), {{"createdAt", "2026-03-05T00:00:00"}}, {}));
  const auto answer = database.query(newest);
  std::vector<std::string> ids;
  for (const auto& doc : answer) ids.push_back(doc.id());
  // Descending order goes by kind first: the array in g, then the texts from a down to c, then the
  // number in f and the null in h. b and e have no createdAt and d was removed, so they are
  // absent.
  EXPECT_EQ(ids, (std::vector<std::string>{"g", "a", "j", "i", "c", "f", "h"}));
  expectSamePages(newest, "after the writes");
}

TEST_F(EmbeddedIndexedQueryTest, ARefusedCommitLeavesTheIndexAsItWas) {
  const Query newest = Query(kIndexedReceipts).orderBy("createdAt", SortDirection::Descending);
  database.query(newest);
  // The first write is valid and the second fails because its document is missing, so the whole
  // commit must be undone. An index entry for "2027" left behind would put a in a different place
  // than its stored createdAt does.
  EXPECT_THROW(database.commit({WriteOperation::set(kIndexedReceipts.doc("a"), {{"createdAt", "2027"}}, {}),
                                WriteOperation::update(kIndexedReceipts.doc("missing"), {{"x", 1}})},
                               {}, kIndexedWriteTime),
               CloudException);
  expectSamePages(newest, "after the refused commit");
}

// Receipt e has no createdAt, so it has no position in this order to continue from, and the query
// throws instead of choosing one.
TEST_F(EmbeddedIndexedQueryTest, ACursorWithoutTheOrderedFieldIsRefused) {
  const auto e = database.read(kIndexedReceipts.doc("e"));
  const Query q = Query(kIndexedReceipts)
                      .orderBy("createdAt")
                      .startAfter({.path = kIndexedReceipts.doc("e"), .exists = true, .data = e.data});
  EXPECT_THROW(database.query(q), CloudException);
}

TEST(EmbeddedIndexedQueryFile, AReopenedFileKeepsItsIndexesUpToDate) {
  TempFolder folder;
  const std::string file = (folder.path() / "cloud.sqlite").string();
  const Query newest = Query(kIndexedReceipts).orderBy("createdAt", SortDirection::Descending).limit(2);
  {
    EmbeddedDocumentDatabase database(file);
    database.commit({WriteOperation::set(kIndexedReceipts.doc("a"), {{"createdAt", "2026-03-01"}}, {}),
                     WriteOperation::set(kIndexedReceipts.doc("b"), {{"createdAt", "2026-03-02"}}, {})},
                    {}, kIndexedWriteTime);
    // Runs the query before the file is closed, so the order has already been used when the file
    // is opened again.
    ASSERT_EQ(database.query(newest).front().id(), "b");
  }
  EmbeddedDocumentDatabase reopened(file);
  // These writes come before the reopened database has answered any query, so they must keep the
  // order right without a query to prepare it.
  reopened.commit({WriteOperation::set(kIndexedReceipts.doc("c"), {{"createdAt", "2026-03-03"}}, {}),
                   WriteOperation::remove(kIndexedReceipts.doc("b"))},
                  {}, kIndexedWriteTime);
  std::vector<std::string> ids;
  for (const auto& doc : reopened.query(newest)) ids.push_back(doc.id());
  // With a limit of two, a leftover entry for the removed b could take the place of a.
  EXPECT_EQ(ids, (std::vector<std::string>{"c", "a"}));
}

}  // namespace
}  // namespace tamberlo
