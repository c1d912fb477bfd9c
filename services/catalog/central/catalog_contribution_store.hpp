#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/local_shop_cloud_scope.hpp"
#include "platform/async/future.hpp"
#include "platform/async/insertion_ordered_map.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/cloud/cloud_documents.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/catalog/central/catalog_contribution.hpp"
#include "services/catalog/central/central_submission.hpp"

namespace tamberlo {

struct CatalogContributionStoreParts {
  Preferences& preferences;
  CloudDocuments& documents;
  LocalShopCloudScope& scope;
  AccountDeletionLocalFence& fence;
  Scheduler& scheduler;
  const Clock& clock;
  Logger& logger;
};

// The device's queue of products offered to the central catalogue, and its
// flush into `centralCatalogSubmissions`: one document per distinct
// submission, written once by a transaction that creates only a missing
// document, so a resend after a crash is harmless. Rows are never dropped;
// a sent one is skipped through the sent list.
class CatalogContributionStore {
 public:
  static constexpr const char* kSubmissionsCollection = "centralCatalogSubmissions";
  static constexpr std::chrono::milliseconds kSubmissionTimeout{12000};
  // The stored list is decoded on a worker above this many characters.
  static constexpr size_t kLoopDecodeChars = 200000;
  // The sent list is written at most this often while a flush sends.
  static constexpr std::chrono::milliseconds kSentWriteEvery{1000};

  explicit CatalogContributionStore(CatalogContributionStoreParts parts);
  CatalogContributionStore(const CatalogContributionStore&) = delete;
  CatalogContributionStore& operator=(const CatalogContributionStore&) = delete;

  static std::string contributionId(const std::string& barcode, const std::string& name, const std::string& shopId);

  Future<void> hydrate();
  // The demo shop's rows are neither stored nor sent.
  Future<void> upsert(CatalogContribution contribution);
  Future<void> upsertAll(std::vector<CatalogContribution> contributions);
  // Sends what is not sent yet, one after the other; a failure ends the
  // flush and the rest waits for the next. A call during a flush is served
  // by one more flush after it.
  Future<void> flushPending();
  // Fails on refusal (device-only, demo, fenced) or a cloud error.
  Future<void> sendCentralSubmission(CentralSubmission submission);

  bool hydrated() const { return hydrated_; }
  size_t size() const { return contributions_.size(); }
  const CatalogContribution* find(const std::string& id) const;
  bool sent(const std::string& submissionId) const { return sent_.contains(submissionId); }
  Subscription listen(std::function<void()> listener);

 private:
  using Row = std::shared_ptr<const CatalogContribution>;
  Future<void> doHydrate();
  Future<void> persist();
  Future<void> runFlush();
  void store(CatalogContribution contribution);
  void writeSent();
  Future<void> commitSent();
  void notify() {
    revision_.update([](int64_t r) { return r + 1; });
  }

  CatalogContributionStoreParts parts_;
  // Shared rows: a large queue is written out on a worker without a copy.
  InsertionOrderedMap<Row> contributions_;
  bool hydrated_ = false;
  bool flushing_ = false;
  bool flushAgain_ = false;
  std::vector<std::string> sentOrder_;
  std::unordered_set<std::string> sent_;
  bool sentDirty_ = false;
  std::optional<std::chrono::milliseconds> sentWrittenAt_;
  // One sent-list commit at a time, the next taking the list as it is then,
  // so an older list never lands over a newer one.
  bool sentCommitting_ = false;
  bool sentCommitAgain_ = false;
  std::optional<Future<void>> hydration_;
  StateHolder<int64_t> revision_{0};
};

}  // namespace tamberlo
