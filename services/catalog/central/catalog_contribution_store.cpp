/*
 * Holds contributions in memory, mirrors them to preferences and offers them to the cloud. An
 * upsert awaits the shared hydration first, so a stored row can't land over a newer one, then
 * stores, notifies, persists and starts a flush. The flush derives a submission from each row, and
 * the submission's id, not the row's, decides whether it was already sent. Errors while loading,
 * persisting or flushing are kept from callers and end in a log line or a later try; a direct
 * sendCentralSubmission passes them on.
 */
#include "services/catalog/central/catalog_contribution_store.hpp"

#include <nlohmann/json.hpp>

#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "core/storage/deletion_guarded_strings.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/async/background.hpp"
#include "platform/async/loop_slice.hpp"
#include "platform/codec/fast_json_read.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// Above this many rows the list is written out on a worker.
constexpr size_t kLoopPersistRows = 2000;

// Invalid UTF-8 is replaced rather than thrown on, so one bad name can't keep the whole queue from
// being stored.
std::string contributionListText(const std::vector<std::shared_ptr<const CatalogContribution>>& rows) {
  Json list = Json::array();
  for (const auto& row : rows) list.push_back(row->toJson());
  return list.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Writes the document only when it is not there yet, checking the shop's
// cloud scope before the read and before the write.
Future<CloudValue> createMissingSubmission(Transaction& tx, LocalShopCloudScope& scope, std::string shopId,
                                           DocumentPath path, CloudMap document) {
  Future<void> allowed = scope.requireCloud(shopId);
  co_await allowed;
  Future<DocumentSnapshot> reading = tx.get(path);
  const DocumentSnapshot existing = co_await reading;
  // An existing document is left as it is, so a resend can't set its status back to "pending".
  if (existing.exists) co_return CloudValue();
  Future<void> allowedToWrite = scope.requireCloud(shopId);
  co_await allowedToWrite;
  tx.set(path, std::move(document));
  co_return CloudValue();
}

}  // namespace

CatalogContributionStore::CatalogContributionStore(CatalogContributionStoreParts parts) : parts_(parts) {}

// The "b:" and "n:" marks keep a name of digits apart from a barcode: shop s1 with barcode " 885 "
// gives contrib_s1_b:885, and with a blank barcode and the name " Milk " contrib_s1_n:milk.
// Storing the same id again replaces the row.
std::string CatalogContributionStore::contributionId(const std::string& barcode, const std::string& name,
                                                     const std::string& shopId) {
  const std::string code = trimWhitespace(barcode);
  return "contrib_" + shopId + "_" + (code.empty() ? "n:" + asciiLowerCase(trimWhitespace(name)) : "b:" + code);
}

Subscription CatalogContributionStore::listen(std::function<void()> listener) {
  return revision_.listen([listener = std::move(listener)](const int64_t&) { listener(); });
}

// The pointer borrows the queue's row. Storing the same id again can free it, so don't hold it
// across a co_await.
const CatalogContribution* CatalogContributionStore::find(const std::string& id) const {
  const Row* row = contributions_.find(id);
  return row ? row->get() : nullptr;
}

Future<void> CatalogContributionStore::hydrate() {
  if (!hydration_) hydration_ = doHydrate();
  return *hydration_;
}

Future<void> CatalogContributionStore::doHydrate() {
  std::exception_ptr failure;
  try {
    for (std::string& id :
         parts_.preferences.getStringList(pref_keys::kCatalogContributionsSent).value_or(std::vector<std::string>())) {
      // insert copies the id before the move and refuses a repeat, which keeps sentOrder_ free of
      // duplicates.
      if (sent_.insert(id).second) sentOrder_.push_back(std::move(id));
    }
    auto text = parts_.preferences.getSharedString(pref_keys::kCatalogContributions);
    if (text && !text->empty()) {
      Json list;
      if (text->size() <= kLoopDecodeChars) {
        list = Json::parse(*text);
      } else {
        Future<Json> parsing = runInBackground(parts_.scheduler, [text] { return readJsonFast(*text); });
        list = co_await parsing;
      }
      if (!list.is_array()) throw std::runtime_error("stored contributions are not a list");
      for (const Json& element : list) {
        try {
          CatalogContribution row = CatalogContribution::fromJson(element, parts_.clock);
          // Rows without an id would all share the empty key and replace one another.
          if (!row.id.empty()) store(std::move(row));
        } catch (const std::exception&) {
        }
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) parts_.logger.debug("catalog contributions hydrate failed: " + errorText(failure));
  // Set after a failed load too, and before flushPending, which does nothing while it is false.
  hydrated_ = true;
  flushPending();
  notify();
}

void CatalogContributionStore::store(CatalogContribution contribution) {
  // Copied first, because the same call moves the contribution away. The row object is replaced,
  // not edited, so a flush or a worker holding the old one isn't disturbed.
  const std::string id = contribution.id;
  contributions_.assign(id, std::make_shared<const CatalogContribution>(std::move(contribution)));
}

Future<void> CatalogContributionStore::upsert(CatalogContribution contribution) {
  if (DemoShop::isDemo(contribution.shopId)) co_return;
  Future<void> hydrated = hydrate();
  co_await hydrated;
  store(std::move(contribution));
  notify();
  Future<void> persisted = persist();
  co_await persisted;
  // Not awaited: the caller's future covers the persist attempt, not the sending.
  flushPending();
}

Future<void> CatalogContributionStore::upsertAll(std::vector<CatalogContribution> contributions) {
  Future<void> hydrated = hydrate();
  co_await hydrated;
  // A large shop's first run queues a row a product: stored a slice a turn.
  LoopSlice slice(parts_.scheduler);
  for (CatalogContribution& contribution : contributions) {
    if (slice.spent()) co_await slice.yield();
    if (!DemoShop::isDemo(contribution.shopId)) store(std::move(contribution));
  }
  contributions = {};
  notify();
  Future<void> persisted = persist();
  co_await persisted;
  flushPending();
}

// Works on a snapshot of row pointers, so changes made during the write are left to a later
// persist. 2000 rows are still written out on the loop, 2001 go to the worker. A failure is logged
// and the future completes, so an upsert goes on to flush.
Future<void> CatalogContributionStore::persist() {
  std::vector<Row> rows;
  rows.reserve(contributions_.size());
  for (const auto& [id, row] : contributions_) rows.push_back(row);
  std::exception_ptr failure;
  try {
    if (rows.size() <= kLoopPersistRows) {
      Future<bool> saving = deletionGuardedSetString(
          parts_.fence, parts_.preferences, std::string(pref_keys::kCatalogContributions), contributionListText(rows));
      if (!co_await saving) throw std::runtime_error("not stored");
    } else {
      // A large shop's queue: written out and committed off the loop.
      // The text is moved on to the store, never copied on the loop.
      Future<std::shared_ptr<std::string>> writing = runInBackground(parts_.scheduler, [rows = std::move(rows)] {
        return std::make_shared<std::string>(contributionListText(rows));
      });
      std::shared_ptr<std::string> text = co_await writing;
      CommitStrings commit = [&preferences = parts_.preferences,
                              &scheduler = parts_.scheduler](std::vector<std::pair<std::string, std::string>> batch) {
        return preferences.commitStrings(scheduler, std::move(batch), {});
      };
      std::vector<std::pair<std::string, std::string>> entries;
      entries.emplace_back(pref_keys::kCatalogContributions, std::move(*text));
      Future<std::vector<bool>> committing =
          deletionGuardedCommitStrings(parts_.fence, std::move(commit), std::move(entries), "not stored");
      co_await committing;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) parts_.logger.debug("catalog contributions persist failed: " + errorText(failure));
}

Future<void> CatalogContributionStore::flushPending() {
  if (!hydrated_) return Future<void>::done();
  // The returned future is already done, so it says nothing about the rows being sent; several
  // calls during one flush share one further run.
  if (flushing_) {
    flushAgain_ = true;
    return Future<void>::done();
  }
  return runFlush();
}

Future<void> CatalogContributionStore::runFlush() {
  // Set before the first suspension, so a second run can't start beside this one. The rows are
  // copied out because an upsert may change the queue during an await.
  flushing_ = true;
  std::vector<Row> snapshot;
  snapshot.reserve(contributions_.size());
  for (const auto& [id, row] : contributions_) snapshot.push_back(row);
  LoopSlice slice(parts_.scheduler);
  for (const Row& row : snapshot) {
    if (slice.spent()) co_await slice.yield();
    if (DemoShop::isDemo(row->shopId)) continue;
    std::optional<CentralSubmission> submission = centralSubmission(*row);
    if (!submission) continue;
    const std::string id = centralSubmissionId(*submission);
    // Checked per row, as two rows may give the same submission and the first may just have been
    // sent.
    if (sent_.contains(id)) continue;
    bool failed = false;
    try {
      Future<bool> checking = parts_.scope.isDeviceOnly(row->shopId);
      const bool deviceOnly = co_await checking;
      if (deviceOnly) continue;
      Future<void> writable = parts_.fence.assertCloudWritable(row->shopId);
      co_await writable;
      Future<void> sending = sendCentralSubmission(*submission);
      co_await sending;
      sent_.insert(id);
      sentOrder_.push_back(id);
      sentDirty_ = true;
      const auto now = parts_.scheduler.now();
      // Sends ending at 0, 400, 900 and 1100 ms of a first flush request a write at 0 and 1100;
      // what remains is written after the loop.
      if (!sentWrittenAt_ || now - *sentWrittenAt_ >= kSentWriteEvery) writeSent();
    } catch (...) {
      failed = true;
    }
    // With the cloud out of reach, going on could cost the 12-second timeout for each row.
    if (failed) break;
  }
  snapshot = {};
  // The flag can also be left by an earlier failed commit, which is then retried here even if this
  // run sent nothing.
  if (sentDirty_) writeSent();
  // Cleared before the call below, which would otherwise just set flushAgain_ again.
  flushing_ = false;
  if (flushAgain_) {
    flushAgain_ = false;
    flushPending();
  }
}

void CatalogContributionStore::writeSent() {
  sentDirty_ = false;
  sentWrittenAt_ = parts_.scheduler.now();
  if (sentCommitting_) {
    sentCommitAgain_ = true;
    return;
  }
  commitSent();
}

// A synced commit on the loop would wait on the disk: the store commits on
// its worker. A failed write only costs a resend, which finds the document
// and writes nothing; the list is written again with the next send.
Future<void> CatalogContributionStore::commitSent() {
  sentCommitting_ = true;
  do {
    // Cleared before sentOrder_ is copied, so a request arriving during the await brings another
    // round with the longer list.
    sentCommitAgain_ = false;
    bool stored = false;
    try {
      std::vector<std::pair<std::string, PreferenceValue>> entries;
      entries.emplace_back(pref_keys::kCatalogContributionsSent, sentOrder_);
      Future<bool> committing = parts_.preferences.commitValues(parts_.scheduler, std::move(entries), {});
      stored = co_await committing;
    } catch (const std::exception& error) {
      parts_.logger.debug(std::string("catalog contributions: sent list not stored: ") + error.what());
    }
    if (!stored) sentDirty_ = true;
  } while (sentCommitAgain_);
  sentCommitting_ = false;
}

Future<void> CatalogContributionStore::sendCentralSubmission(CentralSubmission submission) {
  LocalShopCloudScope& scope = parts_.scope;
  const std::string shopId = submission.shopId;
  Future<void> allowed = scope.requireCloud(shopId);
  co_await allowed;
  DemoShop::requireExternalConnection(shopId);
  const DocumentPath path = CollectionPath(kSubmissionsCollection).doc(centralSubmissionId(submission));
  CloudMap document{{"barcode", submission.barcode},
                    {"name", submission.name},
                    {"category", submission.category},
                    {"unit", submission.unit},
                    {"imageUrl", submission.imageUrl},
                    {"shopId", submission.shopId},
                    {"shopName", submission.shopName},
                    {"source", submission.source},
                    {"status", "pending"},
                    {"createdAt", CloudValue::serverTimestamp()}};
  TransactionBody body = [&scope, shopId, path, document](Transaction& tx) {
    return createMissingSubmission(tx, scope, shopId, path, document);
  };
  // The outer timeout bounds the wait by itself. Should the write still land later, the id stays
  // unsent and the resend finds the document.
  Future<CloudValue> running =
      withTimeout(parts_.scheduler, parts_.documents.runTransaction(body, {.timeout = kSubmissionTimeout}),
                  kSubmissionTimeout, "central submission");
  co_await running;
}

}  // namespace tamberlo
