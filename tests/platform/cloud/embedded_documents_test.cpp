/*
 * Exercises the document calls of an in-process cloud store through two clients of one world.
 * Writes go in through `till` or `other`, and results are usually read back with a server read, so
 * the answer comes from the shared store and not from a client's cache. Calls return futures that
 * finish only when the world's scheduler runs, so tests settle a write before relying on it. Later
 * tests cover the size limit, value kinds, one late answer shared by several readers, and a store
 * reopened from its file.
 */
#include "platform/cloud/embedded_documents.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/cloud/embedded_document_writes.hpp"
#include "tests/platform/cloud/cloud_test_support.hpp"

namespace tamberlo {
namespace {

using cloud_test::CloudWorld;
using namespace std::chrono_literals;

// Path segments alternate between collection and document, so four of them name a document, and
// its id is the last one, "s_1".
const DocumentPath kReceipt("shopSales/0812345678/receipts/s_1");

// GoogleTest builds a new fixture object for each test. Tests such as the merge into a missing
// document depend on that, since they expect kReceipt not to exist yet.
class EmbeddedDocumentsTest : public ::testing::Test {
 protected:
  CloudWorld world;
  // Both references point into `world`, which must stay declared above them because members are
  // initialised in declaration order.
  CloudDocuments& till = world.till.documents();
  CloudDocuments& other = world.otherTill.documents();

  // Uses EXPECT because ASSERT cannot return from a function with a result. A missing document
  // therefore records a failure with its path and the caller still gets the data.
  CloudMap read(CloudDocuments& docs, const DocumentPath& path) {
    const auto snap = world.settle(docs.get(path, ReadSource::Server));
    EXPECT_TRUE(snap.exists) << path.path();
    return snap.data;
  }
};

TEST_F(EmbeddedDocumentsTest, CallsCompleteOnALaterTurnOfTheLoop) {
  auto write = till.set(kReceipt, {{"total", 100}});
  // Nothing has run the scheduler yet, so a finished future here would mean the call completed
  // inside set() itself.
  EXPECT_FALSE(write.isDone());
  world.settle(write);
  auto read = till.get(kReceipt);
  EXPECT_FALSE(read.isDone());
  const auto snap = world.settle(read);
  EXPECT_TRUE(snap.exists);
  EXPECT_EQ(snap.id(), "s_1");
  EXPECT_FALSE(snap.fromCache);
  EXPECT_FALSE(snap.hasPendingWrites);
}

// The receipt lies below shopSales/0812345678, yet writing it does not bring that parent into
// being: the parent reads as absent with empty data while the receipt returns 100.
TEST_F(EmbeddedDocumentsTest, MissingDocumentExistsNotAndSubcollectionNeedsNoParent) {
  world.settle(till.set(kReceipt, {{"total", 100}}));
  const auto parent = world.settle(till.get(DocumentPath("shopSales/0812345678"), ReadSource::Server));
  EXPECT_FALSE(parent.exists);
  EXPECT_TRUE(parent.data.empty());
  EXPECT_EQ(read(till, kReceipt).at("total").asInt(), 100);
}

TEST_F(EmbeddedDocumentsTest, TwoClientsSeeEachOthersWrites) {
  world.settle(till.set(kReceipt, {{"total", 100}}));
  EXPECT_EQ(read(other, kReceipt).at("total").asInt(), 100);
  world.settle(other.update(kReceipt, {{"total", 120}}));
  EXPECT_EQ(read(till, kReceipt).at("total").asInt(), 120);
}

// Without the merge option the second set drops "note", although it names only "total".
TEST_F(EmbeddedDocumentsTest, SetReplacesTheWholeDocument) {
  world.settle(till.set(kReceipt, {{"total", 100}, {"note", "เก่า"}}));
  world.settle(till.set(kReceipt, {{"total", 90}}));
  EXPECT_EQ(read(till, kReceipt), (CloudMap{{"total", 90}}));
}

// A merge descends into maps but replaces arrays whole. Under payment, "method" stays and edc
// keeps ref "A" while gaining "approved"; tags goes from a, b to just c.
TEST_F(EmbeddedDocumentsTest, MergeKeepsFieldsTheUploadDoesNotCarry) {
  world.settle(till.set(kReceipt, {
                                      {"total", 100},
                                      {"returnedQuantities", CloudMap{{"l1", 1}}},
                                      {"payment", CloudMap{{"method", "cash"}, {"edc", CloudMap{{"ref", "A"}}}}},
                                      {"tags", CloudArray{"a", "b"}},
                                  }));
  world.settle(other.set(kReceipt,
                         {
                             {"total", 95.5},
                             {"payment", CloudMap{{"edc", CloudMap{{"approved", true}}}}},
                             {"tags", CloudArray{"c"}},
                         },
                         {.merge = true}));
  // Comparing the whole map also catches a field that should not be there, which checks of single
  // fields would miss.
  const CloudMap expected{
      {"total", 95.5},
      {"returnedQuantities", CloudMap{{"l1", 1}}},
      {"payment", CloudMap{{"method", "cash"}, {"edc", CloudMap{{"ref", "A"}, {"approved", true}}}}},
      {"tags", CloudArray{"c"}},
  };
  EXPECT_EQ(read(till, kReceipt), expected);
}

TEST_F(EmbeddedDocumentsTest, MergeIntoAMissingDocumentCreatesIt) {
  world.settle(till.set(kReceipt, {{"total", 1}}, {.merge = true}));
  EXPECT_EQ(read(till, kReceipt), (CloudMap{{"total", 1}}));
}

// Keys of an update are dotted paths. "totals.cash" changes one entry and leaves card at 50, and
// "meta.by" creates the map meta that was not there before.
TEST_F(EmbeddedDocumentsTest, UpdateReplacesOnlyTheNamedFieldPaths) {
  world.settle(till.set(kReceipt, {{"totals", CloudMap{{"cash", 100}, {"card", 50}}}, {"enabled", false}}));
  world.settle(till.update(kReceipt, {{"totals.cash", 80}, {"enabled", true}, {"meta.by", "pos"}}));
  const CloudMap expected{
      {"totals", CloudMap{{"cash", 80}, {"card", 50}}},
      {"enabled", true},
      {"meta", CloudMap{{"by", "pos"}}},
  };
  EXPECT_EQ(read(till, kReceipt), expected);
}

// Unlike a merge, an update needs an existing document. The second read shows that the refused
// update did not leave one behind.
TEST_F(EmbeddedDocumentsTest, UpdateOfAMissingDocumentFailsNotFound) {
  auto update = till.update(kReceipt, {{"enabled", true}});
  EXPECT_EQ(world.failureCode(update), "not-found");
  EXPECT_FALSE(world.settle(till.get(kReceipt)).exists);
}

TEST_F(EmbeddedDocumentsTest, RemoveDeletesAndMissingRemoveSucceeds) {
  world.settle(till.set(kReceipt, {{"total", 1}}));
  world.settle(till.remove(kReceipt));
  EXPECT_FALSE(world.settle(other.get(kReceipt, ReadSource::Server)).exists);
  EXPECT_NO_THROW(world.settle(till.remove(kReceipt)));
}

TEST_F(EmbeddedDocumentsTest, ServerTimeIsResolvedAtCommit) {
  // Moves the clock off its starting point, so a timestamp taken when the world was built would
  // not pass.
  world.scheduler.advance(std::chrono::minutes(5));
  // Read before the write is settled, so the equality below also relies on settling not moving the
  // wall clock.
  const DateTime expected = world.scheduler.wallNow().toUtc();
  world.settle(till.set(
      DocumentPath("deviceHealth/081_dev1"),
      {{"reportedAt", CloudValue::serverTimestamp()}, {"nested", CloudMap{{"at", CloudValue::serverTimestamp()}}}}));
  const CloudMap data = read(other, DocumentPath("deviceHealth/081_dev1"));
  EXPECT_EQ(data.at("reportedAt").asTimestamp(), expected);
  EXPECT_EQ(data.at("nested").asMap().at("at").asTimestamp(), expected);
}

// The limit is inclusive: a document of exactly kMaxDocumentBytes is stored, and one byte more is
// refused with "invalid-argument".
TEST_F(EmbeddedDocumentsTest, DocumentOverTheSizeLimitIsRefused) {
  const DocumentPath path("shopProductPatches/0812345678");
  // Measures the document around the blob and pads the rest with 'x', one byte a character. If the
  // base measures 60 and size is 1000, 940 characters are added. The subtraction is unsigned, so
  // size must not be below the base size.
  auto fill = [&](size_t size) {
    const CloudMap base{{"blob", ""}};
    return CloudMap{{"blob", std::string(size - documentSize(path, base), 'x')}};
  };
  ASSERT_EQ(documentSize(path, fill(kMaxDocumentBytes)), kMaxDocumentBytes);
  world.settle(till.set(path, fill(kMaxDocumentBytes)));

  auto tooLarge = till.set(path, fill(kMaxDocumentBytes + 1));
  world.scheduler.runUntilIdle();
  // Has to be an ASSERT: if the write had succeeded, get() below would return normally and the try
  // block would check nothing.
  ASSERT_TRUE(tooLarge.hasError());
  try {
    tooLarge.get();
  } catch (const CloudException& e) {
    EXPECT_EQ(e.code(), "invalid-argument");
    EXPECT_NE(std::string(e.what()).find("maximum size"), std::string::npos);
  }
  // The stored document is still the one that fitted.
  EXPECT_EQ(read(till, path).at("blob").asString().size(), fill(kMaxDocumentBytes).at("blob").asString().size());
}

// The limit applies to the merged result, not to the upload. The first 600,000 characters are
// accepted, so the equally large second field is refused only because the two together pass the
// limit.
TEST_F(EmbeddedDocumentsTest, MergeThatGrowsPastTheLimitIsRefused) {
  const DocumentPath path("shopMembers/0812345678");
  world.settle(till.set(path, {{"a", std::string(600000, 'a')}}));
  auto grow = till.set(path, {{"b", std::string(600000, 'b')}}, {.merge = true});
  EXPECT_EQ(world.failureCode(grow), "invalid-argument");
}

TEST_F(EmbeddedDocumentsTest, ValuesKeepTheirKindInTheStore) {
  // The values are ones a careless encoding would change. 9007199254740993 is 2^53 + 1, which a
  // double cannot hold, infinity has no JSON number, and the bytes include a zero, which is why
  // that string is built with an explicit length.
  const CloudMap data{
      {"int", 3},
      {"double", 3.0},
      {"negZero", -0.0},
      {"big", int64_t{9007199254740993}},
      {"text", "ไทย"},
      {"at", DateTime::fromMicrosecondsSinceEpoch(1772680500123456, true)},
      {"bytes", CloudBytes{std::string("\0\xff", 2)}},
      {"list", CloudArray{CloudArray{1, 2.5}, CloudMap{{"x", nullptr}}}},
      {"inf", std::numeric_limits<double>::infinity()},
  };
  world.settle(till.set(kReceipt, data));
  EXPECT_EQ(read(other, kReceipt), data);
}

// A retry that joins a late read is one more reader of the same answer: the
// attempt that gave up, the retry and whoever it hands the page to each see
// every document, however the others let go of theirs.
TEST_F(EmbeddedDocumentsTest, EveryReaderOfALateLargeAnswerSeesEveryDocument) {
  const CollectionPath receipts("shopSales/0812345678/receipts");
  constexpr int kLateAnswerDocuments = 300;
  // Written through the other client, so the late fault planned for `till` below is left for the
  // query.
  auto batch = other.batch();
  for (int i = 0; i < kLateAnswerDocuments; ++i) batch.set(receipts.doc("s_" + std::to_string(i)), {{"total", i}});
  world.settle(batch.commit());
  world.till.faults().completeLateNext(1, 2s);

  const Future<QuerySnapshot> read = till.query(Query(receipts).orderBy("total"), ReadSource::Server);
  // withTimeout fails its own future after 1s but does not stop `read`, which goes on and finishes
  // at 2s.
  const Future<QuerySnapshot> gaveUp = withTimeout(world.scheduler, read, 1s, "first attempt");
  world.scheduler.advance(1s);
  ASSERT_TRUE(gaveUp.hasError());
  std::vector<int64_t> totalsSeen;
  const auto sumOf = [](const QuerySnapshot& answer) {
    int64_t sum = 0;
    for (const auto& doc : answer.docs) sum += doc.data.at("total").asInt();
    return sum;
  };
  // One reader drops its copy as soon as it has read it.
  read.then([&](const QuerySnapshot& answer) { totalsSeen.push_back(sumOf(answer)); });
  const Future<QuerySnapshot> retried = read.then([](const QuerySnapshot& answer) { return answer; });
  world.scheduler.advance(1s);
  ASSERT_TRUE(retried.isDone());
  // A copy of the retry's answer, summed last, after the other readers have finished with theirs.
  const QuerySnapshot kept = retried.get();
  totalsSeen.push_back(sumOf(read.get()));
  totalsSeen.push_back(sumOf(kept));

  // The totals run from 0 to 299, so their sum is 300 * 299 / 2 = 44,850.
  constexpr int64_t kAllTotals = kLateAnswerDocuments * (kLateAnswerDocuments - 1) / 2;
  EXPECT_EQ(totalsSeen, (std::vector<int64_t>(3, kAllTotals)));
  ASSERT_EQ(kept.docs.size(), static_cast<size_t>(kLateAnswerDocuments));
  EXPECT_EQ(kept.docs.back().id(), "s_299");
}

TEST(EmbeddedCloudStoreFile, DocumentsOutliveTheStoreObject) {
  // The process id in the name keeps test runs going on at the same time from sharing a file.
  const auto file = std::filesystem::temp_directory_path() /
                    ("tamberlo_embedded_cloud_" + std::to_string(::getpid()) + "_file_test.sqlite");
  std::filesystem::remove(file);
  ManualScheduler scheduler;
  {
    // The inner scope destroys this store before the next one opens the file, so the second can
    // only find what was really written to disk.
    EmbeddedCloudStore store(scheduler, file.string());
    store.commit({WriteOperation::set(kReceipt, {{"total", 2.0}, {"qty", 2}}, {})});
  }
  {
    EmbeddedCloudStore reopened(scheduler, file.string());
    const StoredDocument doc = reopened.read(kReceipt);
    EXPECT_TRUE(doc.exists);
    EXPECT_EQ(doc.data, (CloudMap{{"total", 2.0}, {"qty", 2}}));
  }
  // SQLite may leave -wal and -shm files beside a database. Removing a file that does not exist
  // just returns false, so absent ones do no harm.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
}

}  // namespace
}  // namespace tamberlo
