/*
 * Checks how shop contributions become submissions in the central catalogue, first as pure
 * conversion and then through the store that queues, sends and remembers them. An upsert saves the
 * row locally and starts a flush; the flush writes each submission as a document named by the hash
 * of its content and adds that id to a sent list kept in preferences. Time moves only when the
 * test advances the loop, so delays, late commits and failures fall at chosen moments. Reopening
 * the store on the same preferences stands for a restart.
 */
#include "services/catalog/central/catalog_contribution_store.hpp"

#include <gtest/gtest.h>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "platform/async/background_work.hpp"
#include "platform/crypto/digest.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "tests/support/cloud_documents.hpp"
#include "tests/support/cloud_sync_world.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;

constexpr const char* kContributingShop = "0891112222";

// The contribution id is built from barcode, name and shop, so a changed photo leaves it as it
// was. The photo does change the submission id, which hashes the whole content.
CatalogContribution contributionOf(std::string barcode, std::string name, std::optional<std::string> image = {},
                                   std::string shop = kContributingShop) {
  return CatalogContribution{.id = CatalogContributionStore::contributionId(barcode, name, shop),
                             .barcode = barcode,
                             .name = name,
                             .category = "ของใช้",
                             .imageUrl = std::move(image),
                             .shopId = shop,
                             .shopName = "ร้านป้าแดง",
                             .source = "auto_sync"};
}

// The member named store hides the cloud store of the base class, which is why code that means the
// cloud writes CloudSyncWorld::store.
struct ContributionWorld : testing::CloudSyncWorld {
  ContributionWorld() { reopen(); }

  // Builds a new store over the same cloud, scope and preferences and waits for it to load. The
  // old store is destroyed only once the new one has been constructed.
  CatalogContributionStore& reopen() {
    store = std::make_unique<CatalogContributionStore>(
        CatalogContributionStoreParts{.preferences = storeOn ? *storeOn : prefs,
                                      .documents = till.client.documents(),
                                      .scope = till.scope,
                                      .fence = till.fence,
                                      .scheduler = loop,
                                      .clock = clock,
                                      .logger = logger});
    done(store->hydrate());
    return *store;
  }
  // A failed ASSERT here leaves this helper but not the calling test. The extra 30 seconds cover a
  // flush that goes on after the upsert's own future is done, including a commit that comes 13
  // seconds late.
  void done(Future<void> future) {
    ASSERT_TRUE(testing::advanceUntilDone(loop, future));
    EXPECT_FALSE(future.hasError());
    // The flushes it started run on.
    loop.advance(30s);
  }
  size_t submissions() const {
    size_t count = 0;
    for (const auto& [path, doc] :
         CloudSyncWorld::store.list(CollectionPath(CatalogContributionStore::kSubmissionsCollection))) {
      // The listing can hold entries for documents that do not exist, and these must not count as
      // submissions.
      if (doc.exists) ++count;
    }
    return count;
  }

  MemoryPreferences prefs;
  // Not owned: when set, it must point at preferences that outlive the store built on them.
  Preferences* storeOn = nullptr;
  std::unique_ptr<CatalogContributionStore> store;
};

// Dereferences the result unchecked, so it may be called only with contributions that
// centralSubmission accepts.
std::string submissionIdOf(const CatalogContribution& contribution) {
  return centralSubmissionId(*centralSubmission(contribution));
}

TEST(CentralSubmission, CutsTrimsAndRefusesAsTheCatalogueAccepts) {
  struct Case {
    std::string barcode;
    std::string name;
    bool submitted;
  };
  // Spaces around a barcode are trimmed, but a space or slash inside refuses it. A name of spaces
  // alone is refused, and 64 characters is the longest barcode accepted.
  for (const Case& c : std::vector<Case>{{"12", "สองตัว", false},
                                         {"12 3", "มีช่องว่าง", false},
                                         {"12/3", "มีทับ", false},
                                         {"", "ไม่มีบาร์โค้ด", false},
                                         {"885", "   ", false},
                                         {" 885.a_b-C ", " ชื่อ ", true},
                                         {std::string(64, '9'), "ยาว", true},
                                         {std::string(65, '9'), "ยาวไป", false}}) {
    EXPECT_EQ(centralSubmission(contributionOf(c.barcode, c.name)).has_value(), c.submitted) << c.barcode;
  }
  EXPECT_FALSE(centralSubmission(contributionOf("8850001", "เดโม่", {}, std::string(DemoShop::kShopCode))));

  CatalogContribution long_ = contributionOf("8850001", "");
  // Each Thai letter is one UTF-16 unit but three bytes in UTF-8, so a cut counted in bytes would
  // leave far fewer than 200 letters.
  for (int i = 0; i < 250; ++i) long_.name += "ก";
  long_.shopName = "😀" + std::string(300, 'x');
  long_.source = "bulk_upload";
  const auto cut = centralSubmission(long_);
  ASSERT_TRUE(cut);
  EXPECT_EQ(utf16Length(cut->name), 200u);
  EXPECT_EQ(utf16Length(cut->shopName), 200u);  // the emoji counts two units
  EXPECT_EQ(cut->source, "bulk_upload");
  // contributionOf sets "auto_sync", which is not passed on: it becomes "shop_edit", while
  // "bulk_upload" above is kept.
  EXPECT_EQ(centralSubmission(contributionOf("8850001", "x"))->source, "shop_edit");
  // The text is three units long, and a cut at two would split the emoji's pair, so the result is
  // one unit shorter than allowed.
  EXPECT_EQ(cutUtf16("a😀", 2), "a");  // never half a character
}

TEST(CentralSubmission, KeepsOnlySmallDataImagesAndHttpsAddresses) {
  const std::string dataPrefix = "data:image/png;base64,";
  struct Case {
    std::string image;
    bool kept;
  };
  // The size limit covers the whole data address: with the 22 characters of the prefix, 399978
  // letters make exactly 400000 and are kept, and one more is refused. Image addresses are not
  // trimmed, so the leading space in the last case is enough to drop it.
  for (const Case& c : std::vector<Case>{
           {"https://img.example/a.jpg", true},
           {"HTTPS://img.example/a.jpg", true},
           {"http://img.example/a.jpg", false},
           {"https:///nohost.jpg", false},
           {"https://img.example/" + std::string(2048, 'a'), false},
           {dataPrefix + std::string(400000 - dataPrefix.size(), 'A'), true},
           {dataPrefix + std::string(400001 - dataPrefix.size(), 'A'), false},
           {"data:image/gif;base64,AAAA", false},
           {"data:image/jpeg;base64,AA AA", false},
           {" https://img.example/a.jpg", false},
       }) {
    const auto submission = centralSubmission(contributionOf("8850001", "x", c.image));
    ASSERT_TRUE(submission);
    EXPECT_EQ(submission->imageUrl == c.image, c.kept) << c.image.substr(0, 40);
    // An image that is turned down does not stop the submission; it goes out with an empty
    // imageUrl.
    if (!c.kept) EXPECT_EQ(submission->imageUrl, "");
  }
}

TEST(CentralSubmission, TheIdHashesTheCompactTextWithThaiAsItself) {
  // The name holds a quote, a backslash, a newline and a control character, one for each way of
  // escaping.
  CentralSubmission s{.barcode = "885",
                      .name = "น้ำ \"ใส\"\\\n\x01",
                      .category = "",
                      .unit = "ขวด",
                      .imageUrl = "",
                      .shopId = "0891112222",
                      .shopName = "ร้าน",
                      .source = "shop_edit"};
  // Field order, missing spaces and unescaped Thai are all part of the id. Any change to this text
  // would give known submissions new ids, and they would be sent again as new documents.
  const std::string text =
      "{\"barcode\":\"885\",\"name\":\"น้ำ \\\"ใส\\\"\\\\\\n\\u0001\",\"category\":\"\",\"unit\":\"ขวด\","
      "\"imageUrl\":\"\",\"shopId\":\"0891112222\",\"shopName\":\"ร้าน\",\"source\":\"shop_edit\"}";
  EXPECT_EQ(centralSubmissionText(s), text);
  EXPECT_EQ(centralSubmissionId(s), sha256Hex(text));
}

TEST(CatalogContributionStore, AnUnchangedUpsertSendsNothingAndANewPhotoSendsANewDocument) {
  ContributionWorld w;
  w.done(w.store->upsert(contributionOf("8850001", "น้ำดื่ม", "https://img.example/1.jpg")));
  EXPECT_EQ(w.submissions(), 1u);
  // Counting writes catches a resend that the number of documents would hide, since the same
  // content lands on the same document id.
  const int64_t writes = w.till.client.usage().writes;
  w.done(w.store->upsert(contributionOf("8850001", "น้ำดื่ม", "https://img.example/1.jpg")));
  EXPECT_EQ(w.till.client.usage().writes, writes);
  w.done(w.store->upsert(contributionOf("8850001", "น้ำดื่ม", "https://img.example/2.jpg")));
  EXPECT_EQ(w.submissions(), 2u);
  EXPECT_EQ(w.store->size(), 1u);  // one row per shop and barcode
  // Another shop's same barcode is a document of its own.
  w.done(w.store->upsert(contributionOf("8850001", "น้ำดื่ม", "https://img.example/2.jpg", "0899998888")));
  EXPECT_EQ(w.submissions(), 3u);
}

TEST(CatalogContributionStore, TheDemoShopIsNeitherStoredNorSentAndADeviceOnlyShopNeverSends) {
  ContributionWorld w;
  w.done(w.store->upsert(contributionOf("8850001", "เดโม่", {}, std::string(DemoShop::kShopCode))));
  EXPECT_EQ(w.store->size(), 0u);
  w.done(w.till.scope.installForNewAccount("0877776666"));
  // The device-only row is queued ahead of the one that may be sent, so a flush that stopped at it
  // would leave the count at zero.
  w.done(w.store->upsert(contributionOf("8850002", "ในเครื่อง", {}, "0877776666")));
  w.done(w.store->upsert(contributionOf("8850003", "ส่งได้")));
  EXPECT_EQ(w.store->size(), 2u);
  EXPECT_EQ(w.submissions(), 1u);  // the device-only row is skipped, not a stop
}

TEST(CatalogContributionStore, AFailedSendGoesWithTheNextUpsert) {
  ContributionWorld w;
  // One cloud call fails. The row stays queued without being marked as sent, and the flush started
  // by the second upsert sends both.
  w.till.client.faults().failNext(1, "unavailable");
  w.done(w.store->upsert(contributionOf("8850001", "หนึ่ง")));
  EXPECT_EQ(w.submissions(), 0u);
  w.done(w.store->upsert(contributionOf("8850002", "สอง")));
  EXPECT_EQ(w.submissions(), 2u);
}

TEST(CatalogContributionStore, ALateTransactionIsSentAgainWritesNothingAndTheSentListSurvivesARestart) {
  ContributionWorld w;
  // The commit is held back 13 seconds, past the transaction's time limit. The store cannot count
  // it as sent, so the submission remains due.
  w.till.client.faults().completeLateNext(1, 13s);
  w.done(w.store->upsert(contributionOf("8850001", "หนึ่ง")));
  const auto submission = centralSubmission(contributionOf("8850001", "หนึ่ง"));
  EXPECT_FALSE(w.store->sent(centralSubmissionId(*submission)));
  EXPECT_EQ(w.submissions(), 0u);  // past its time limit it wrote nothing
  const int64_t writes = w.till.client.usage().writes;
  w.done(w.store->upsert(contributionOf("8850002", "สอง")));
  EXPECT_TRUE(w.store->sent(centralSubmissionId(*submission)));
  EXPECT_EQ(w.submissions(), 2u);
  // Two writes: the first submission, sent again, and the second one.
  EXPECT_EQ(w.till.client.usage().writes, writes + 2);

  // A resend of a submission whose late commit did land writes nothing.
  const auto landed = centralSubmission(contributionOf("8850003", "สาม"));
  // The document is put in place beforehand, as if an earlier commit had landed without the store
  // learning of it. Finding it there is enough to mark the id as sent.
  testing::putCloudDocument(
      w.CloudSyncWorld::store,
      std::string(CatalogContributionStore::kSubmissionsCollection) + "/" + centralSubmissionId(*landed),
      {{"status", "pending"}});
  w.done(w.store->upsert(contributionOf("8850003", "สาม")));
  EXPECT_TRUE(w.store->sent(centralSubmissionId(*landed)));
  EXPECT_EQ(w.till.client.usage().writes, writes + 2);

  // The sent list is read back from preferences; without it the reloaded rows would look unsent
  // and go out again.
  CatalogContributionStore& reopened = w.reopen();
  EXPECT_EQ(reopened.size(), 3u);
  EXPECT_TRUE(reopened.sent(centralSubmissionId(*submission)));
  EXPECT_EQ(w.till.client.usage().writes, writes + 2);
}

TEST(CatalogContributionStore, RequestsDuringAFlushAreServedByTheFlushAfterIt) {
  ContributionWorld w;
  w.till.client.faults().setDelay(1s);
  // The future is done once the row is queued, while the flush is still held up by the one-second
  // delay.
  Future<void> first = w.store->upsert(contributionOf("8850001", "หนึ่ง"));
  ASSERT_TRUE(testing::advanceUntilDone(w.loop, first));
  // The flush it started waits on the cloud: a row and two more requests arrive.
  Future<void> second = w.store->upsert(contributionOf("8850002", "สอง"));
  w.store->flushPending();
  w.store->flushPending();
  ASSERT_TRUE(testing::advanceUntilDone(w.loop, second));
  w.loop.advance(60s);
  EXPECT_EQ(w.submissions(), 2u);
}

// A refused write of the sent list keeps what this run sent and is made
// good by the next write: after a restart nothing is sent twice.
TEST(CatalogContributionStore, ARefusedSentListWriteIsMadeGoodByTheNextOne) {
  ContributionWorld w;
  w.prefs.failWrites(true);
  w.done(w.store->upsert(contributionOf("8850001", "หนึ่ง")));
  EXPECT_EQ(w.submissions(), 1u);
  // The sent list in memory runs ahead of the stored one: the refused write leaves no key behind,
  // yet the id counts as sent for this run.
  EXPECT_TRUE(w.store->sent(submissionIdOf(contributionOf("8850001", "หนึ่ง"))));
  EXPECT_FALSE(w.prefs.containsKey(pref_keys::kCatalogContributionsSent));

  w.prefs.failWrites(false);
  w.done(w.store->upsert(contributionOf("8850002", "สอง")));
  const int64_t writes = w.till.client.usage().writes;
  // Each write carries the whole list, oldest first, not just the new id. That is how the second
  // write also stores the id the first one failed to.
  EXPECT_EQ(w.prefs.getStringList(pref_keys::kCatalogContributionsSent),
            (std::vector<std::string>{submissionIdOf(contributionOf("8850001", "หนึ่ง")),
                                      submissionIdOf(contributionOf("8850002", "สอง"))}));
  CatalogContributionStore& reopened = w.reopen();
  EXPECT_TRUE(reopened.sent(submissionIdOf(contributionOf("8850002", "สอง"))));
  EXPECT_EQ(w.till.client.usage().writes, writes);
}

// The file's worker commits the sent list while the flush goes on sending:
// of the lists written one after another, the file keeps the last, whole.
TEST(CatalogContributionStore, TheFileKeepsTheLatestSentListOfALongFlush) {
  ContributionWorld w;
  SqlitePreferences file((w.temp.path() / "prefs.sqlite").string(), w.logger);
  // The store made by the constructor uses memory preferences, so it has to be reopened to work on
  // the file.
  w.storeOn = &file;
  w.reopen();
  w.till.client.faults().setDelay(300ms);
  std::vector<CatalogContribution> rows;
  std::vector<std::string> ids;
  for (int i = 0; i < 30; ++i) {
    rows.push_back(contributionOf("88500" + std::to_string(10 + i), "สินค้า " + std::to_string(i)));
    // Ids are collected in row order, so the final comparison also checks that the sent list
    // follows the order of the upserts.
    ids.push_back(submissionIdOf(rows.back()));
  }
  Future<void> queued = w.store->upsertAll(rows);
  // Three things finish at different times: the queueing, the last send, and the stored list
  // reaching full length. The key may be absent at first, which reads as an empty list.
  ASSERT_TRUE(testing::advanceUntil(w.loop, [&] {
    return queued.isDone() && w.store->sent(ids.back()) &&
           file.getStringList(pref_keys::kCatalogContributionsSent).value_or(std::vector<std::string>()).size() ==
               ids.size();
  }));
  EXPECT_EQ(w.submissions(), ids.size());
  // The last commit's answer reaches the store before it goes.
  waitForBackgroundWork(&w.loop);
  w.loop.advance(1s);
  // The preferences object is declared after w and so is destroyed before it. Dropping the store
  // here keeps it from outliving the preferences it was built on.
  w.store.reset();

  // A second object on the same path reads what was really committed, not what the first one holds
  // in memory.
  SqlitePreferences reopened((w.temp.path() / "prefs.sqlite").string(), w.logger);
  EXPECT_EQ(reopened.getStringList(pref_keys::kCatalogContributionsSent), ids);
}

}  // namespace
}  // namespace tamberlo
