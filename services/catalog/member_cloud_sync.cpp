/*
 * Exchanges a shop's member data with its cloud document. A push reads the document inside a
 * transaction, merges the payload into it, stores the result and returns it; a pull reads the
 * document from the server. Both wait for requireReady first, except for demo shops, which stay
 * off the cloud: a push hands back its payload and a pull gives an empty object.
 */
#include "services/catalog/member_cloud_sync.hpp"

#include "core/cloud/pending_cloud_read.hpp"
#include "core/demo_shop.hpp"
#include "core/shell_errors.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "services/catalog/member_payload_merge.hpp"
#include "services/sync/ensure_cloud_payload_fits.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

constexpr const char* kCloudNotReady = "คลาวด์ยังไม่พร้อม";

DocumentPath documentOf(const std::string& storeId) {
  return CollectionPath(MemberCloudSync::kCollection).doc(storeId);
}

}  // namespace

Future<void> MemberCloudSync::requireReady(const std::string& storeId) {
  // Tested first, so an unavailable cloud fails at once without waiting for the other two checks.
  if (!env_.cloudAvailable()) throw StateError(kCloudNotReady);
  co_await env_.ensureAppCheckReady();
  co_await env_.scope.requireCloud(storeId);
}

Future<CloudValue> MemberCloudSync::mergeInTransaction(Transaction& transaction, std::string storeId, Json payload,
                                                       std::shared_ptr<Json> merged) {
  const DocumentPath path = documentOf(storeId);
  DocumentSnapshot snapshot = co_await transaction.get(path);
  const Json remote = snapshot.exists ? cloudMapToJson(snapshot.data) : Json::object();
  Json result = mergeMemberCloudPayload(storeId, remote, payload);
  // Checks the merged result, which can be larger than the payload, before anything is set.
  ensureCloudPayloadFits(result);
  // The three fields added below go only into the stored document; the caller receives the merge
  // without them.
  Json document = result;
  document["storeId"] = storeId;
  document["schema"] = "members_v1";
  document["updatedAt"] = env_.clock.now().toIso8601String();
  transaction.set(path, cloudMapFromJson(document), SetOptions{.merge = true});
  *merged = std::move(result);
  co_return CloudValue();
}

Future<Json> MemberCloudSync::push(std::string storeId, Json payload) {
  if (DemoShop::isDemo(storeId)) co_return payload;
  co_await requireReady(storeId);
  // Carries the merge out of the transaction, whose own result is an empty CloudValue. A repeated
  // attempt overwrites it, so the last one counts.
  auto merged = std::make_shared<Json>();
  auto attempt = [this, storeId, payload, merged] {
    return env_.documents.runTransaction(
        [this, storeId, payload, merged](Transaction& transaction) {
          return mergeInTransaction(transaction, storeId, payload, merged);
        },
        TransactionOptions{.timeout = 10s, .maxAttempts = 2});
  };
  // One attempt here, as the transaction already allows two. Its 10 s limit falls inside these 12
  // s.
  co_await env_.retry.call(attempt, CloudRetryOptions{.label = "members.transaction",
                                                      .maxAttempts = 1,
                                                      .timeout = 12s,
                                                      .storeId = storeId});
  co_return *merged;
}

Future<Json> MemberCloudSync::pull(std::string storeId) {
  if (DemoShop::isDemo(storeId)) co_return Json::object();
  co_await requireReady(storeId);
  auto read = std::make_shared<PendingCloudRead<DocumentSnapshot>>(
      [this, storeId] { return env_.documents.get(documentOf(storeId), ReadSource::Server); });
  DocumentSnapshot snapshot = co_await env_.retry.call(
      [read] { return read->call(); },
      CloudRetryOptions{.label = "members.pull", .maxAttempts = 2, .timeout = 8s, .storeId = storeId});
  // A missing document reads as an empty object, not as an error.
  co_return snapshot.exists ? cloudMapToJson(snapshot.data) : Json::object();
}

}  // namespace tamberlo
