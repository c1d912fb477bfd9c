/*
 * Brings a shop's member rows and its cloud document together. A push takes the till's payload
 * through a readiness check into a transaction that reads the document, merges the two, checks the
 * size and writes the result, then hands the merged payload back; a pull only reads. The merge is
 * plain work on its own copies, so a large one can run on a worker while the transaction waits.
 * The demo shop returns from both before a cloud call is made.
 */
#include "services/members/member_cloud_sync.hpp"

#include <optional>

#include "core/cloud/pending_cloud_read.hpp"
#include "core/demo_shop.hpp"
#include "core/shell_errors.hpp"
#include "platform/async/off_loop.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "services/cloud_sync/ensure_cloud_payload_fits.hpp"
#include "services/members/member_payload_merge.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

constexpr const char* kCloudNotReady = "คลาวด์ยังไม่พร้อม";
// Up to this many rows a merge runs on the loop; more go to a worker.
constexpr size_t kRowsHere = 256;

constexpr const char* kRowLists[] = {"members", "pointsHistory", "creditHistory"};

// A list that is missing or not an array adds 0, so an empty payload counts 0 rows.
size_t rowCount(const Json& payload) {
  size_t rows = 0;
  for (const char* key : kRowLists) {
    auto list = payload.find(key);
    if (list != payload.end() && list->is_array()) rows += list->size();
  }
  return rows;
}

// The cloud's rows count as the till's do: a till with few members may
// merge into a document another till filled.
size_t rowCount(const std::optional<CloudMap>& document) {
  if (!document) return 0;
  size_t rows = 0;
  for (const char* key : kRowLists) {
    auto list = document->find(key);
    if (list != document->end() && list->second.type() == CloudValue::Type::Array)
      rows += list->second.asArray().size();
  }
  return rows;
}

DocumentPath documentOf(const std::string& storeId) {
  return CollectionPath(MemberCloudSync::kCollection).doc(storeId);
}

}  // namespace

// The checks run in order and the first failure ends them: a missing client throws before App
// Check or the shop's scope is asked.
Future<void> MemberCloudSync::requireReady(std::string storeId) {
  if (!env_.cloudAvailable()) throw StateError(kCloudNotReady);
  co_await env_.ensureAppCheckReady();
  co_await env_.scope.requireCloud(storeId);
}

namespace {

// The merged payload and the document that carries it.
struct MergedDocument {
  Json payload;
  CloudMap document;
};

}  // namespace

Future<CloudValue> MemberCloudSync::mergeInTransaction(Transaction& transaction, std::string storeId,
                                                       std::shared_ptr<const Json> payload,
                                                       std::shared_ptr<Json> merged) {
  const DocumentPath path = documentOf(storeId);
  DocumentSnapshot snapshot = co_await transaction.get(path);
  std::optional<CloudMap> remoteData;
  if (snapshot.exists) remoteData = std::move(snapshot.data);
  // Both sides count: 200 rows here and 56 in the document make 256 and stay on the loop, while
  // 200 and 57 go to a worker.
  const bool large = rowCount(*payload) + rowCount(remoteData) > kRowsHere;
  // The clock is read here and its text captured, so the merge does not touch env_ or the
  // transaction from a worker.
  auto merge = [storeId, payload, remoteData = std::move(remoteData), updatedAt = env_.clock.now().toIso8601String()] {
    // Refused before merging when the shop's events alone are too large.
    ensureCloudPayloadBytesFit(mergedMemberPayloadBytesAtLeast(storeId, *payload));
    const Json remote = remoteData ? cloudMapToJson(*remoteData) : Json::object();
    MergedDocument out{.payload = mergeMemberCloudPayload(storeId, remote, *payload)};
    // Measured again once merged, since the document's rows add to the till's.
    ensureCloudPayloadFits(out.payload);
    // The three fields below go on a copy, so setting them does not alter the payload answered to
    // the caller.
    Json document = out.payload;
    document["storeId"] = storeId;
    document["schema"] = "members_v1";
    document["updatedAt"] = updatedAt;
    out.document = cloudMapFromJson(document);
    return out;
  };
  const std::shared_ptr<MergedDocument> result = co_await offLoopWhen(large, env_.scheduler, std::move(merge));
  transaction.set(path, std::move(result->document), SetOptions{.merge = true});
  *merged = std::move(result->payload);
  co_return CloudValue();
}

Future<Json> MemberCloudSync::push(std::string storeId, Json payload) {
  if (DemoShop::isDemo(storeId)) co_return payload;
  co_await requireReady(storeId);
  // Held const and shared, so a second transaction attempt merges from the same payload as the
  // first.
  const std::shared_ptr<const Json> local = freedOffLoop(env_.scheduler, std::move(payload));
  auto merged = std::make_shared<Json>();
  auto attempt = [this, storeId, local, merged] {
    return env_.documents.runTransaction(
        [this, storeId, local, merged](Transaction& transaction) {
          return mergeInTransaction(transaction, storeId, local, merged);
        },
        TransactionOptions{.timeout = 10s, .maxAttempts = 2});
  };
  // One outer attempt only: repeats are left to the transaction, which may try twice, and its 10 s
  // limit ends before the 12 s one here.
  co_await env_.retry.call(
      attempt, CloudRetryOptions{.label = "members.transaction", .maxAttempts = 1, .timeout = 12s, .storeId = storeId});
  co_return std::move(*merged);
}

Future<Json> MemberCloudSync::pull(std::string storeId) {
  if (DemoShop::isDemo(storeId)) co_return Json::object();
  co_await requireReady(storeId);
  auto read = std::make_shared<PendingCloudRead<DocumentSnapshot>>(
      [this, storeId] { return env_.documents.get(documentOf(storeId), ReadSource::Server); });
  DocumentSnapshot snapshot = co_await env_.retry.call(
      [read] { return read->call(); },
      CloudRetryOptions{.label = "members.pull", .maxAttempts = 2, .timeout = 8s, .storeId = storeId});
  co_return snapshot.exists ? cloudMapToJson(snapshot.data) : Json::object();
}

}  // namespace tamberlo
