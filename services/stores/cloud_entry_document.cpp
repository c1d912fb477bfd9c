/*
 * Pushes, pulls and watches one shop's entry document in the cloud. A push reads the stored
 * entries, lays the pending ones over them and writes the result inside one transaction, so the
 * merge works on what the document holds at that moment. Pulls and watch events bring the same
 * kind of entries object back. Pushes and pulls pass requireCloud first, while watch makes its own
 * app checks and opens later.
 */
#include "services/stores/cloud_entry_document.hpp"

#include "core/cloud/pending_cloud_read.hpp"
#include "core/shell_errors.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "services/cloud_sync/ensure_cloud_payload_fits.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kEntryCloudNotReady = "คลาวด์ยังไม่พร้อม";

// A missing document, a missing field and a field that is not an object all read as an empty
// object, so callers can iterate without checks.
Json entriesOf(const DocumentSnapshot& snapshot) {
  if (!snapshot.exists) return Json::object();
  auto data = cloudMapToJson(snapshot.data);
  auto it = data.find("entries");
  return it != data.end() && it->is_object() ? *it : Json::object();
}

}  // namespace

Future<void> CloudEntryDocument::requireCloud(std::string shop) {
  co_await cloud_.scope.requireCloud(shop);
  if (!cloud_.appExists()) throw StateError(kEntryCloudNotReady);
  co_await cloud_.ensureAppCheckReady();
}

Future<Json> CloudEntryDocument::push(const std::string& shop, Json pending) {
  const std::string id = shop;
  co_await requireCloud(id);
  auto& documents = cloud_.documents;
  CloudRetryOptions options{.label = document_.pushLabel, .maxAttempts = 2};
  const CloudValue written = co_await cloud_.retry.call(
      [this, &documents, id, pending] {
        return documents.runTransaction(
            [this, id, pending](Transaction& transaction) { return pushIn(transaction, id, pending); });
      },
      options);
  co_return cloudValueToJson(written);
}

Future<CloudValue> CloudEntryDocument::pushIn(Transaction& transaction, std::string shop, Json pending) {
  const auto path = pathOf(shop);
  const DocumentSnapshot snapshot = co_await transaction.get(path);
  auto merged = mergeEntries(shop, entriesOf(snapshot), pending, kind_);
  Json stored = merged.entries;
  // Unreadable entries go back as they were found, so a device that cannot read a record does not
  // delete it. With p1 readable and p2 unreadable in the document and p3 pending, the write holds
  // p1, p3 and p2.
  for (const auto& [id, entry] : merged.unreadable.items()) stored[id] = entry;
  Json body = {{"storeId", shop},
               {"schema", document_.schema},
               {"entries", stored},
               {"updatedAt", cloud_.clock.now().toUtc().toIso8601String()}};
  ensureCloudPayloadFits(body);
  // Asserted after the read and just before the write, so a shop closed to writes while the
  // transaction was reading is still caught.
  co_await cloud_.fence.assertCloudWritable(shop);
  transaction.set(path, cloudMapFromJson(body));
  co_return cloudValueFromJson(stored);
}

Future<Json> CloudEntryDocument::pull(const std::string& shop) {
  const std::string id = shop;
  co_await requireCloud(id);
  auto& documents = cloud_.documents;
  const auto path = pathOf(id);
  CloudRetryOptions options{.maxAttempts = 2, .timeout = std::chrono::milliseconds(8000), .storeId = id};
  std::function<Future<DocumentSnapshot>()> read = [&documents, path] {
    return documents.get(path, ReadSource::Server);
  };
  if (document_.joinsRunningPull) {
    auto running = std::make_shared<PendingCloudRead<DocumentSnapshot>>(std::move(read));
    read = [running] { return running->call(); };
  }
  const DocumentSnapshot snapshot = co_await cloud_.retry.call(read, options);
  co_return entriesOf(snapshot);
}

Subscription CloudEntryDocument::watch(const std::string& shop, std::function<void(const Json&)> onEntries,
                                       std::function<void(std::exception_ptr)> onError) {
  // The call returns before the app check ends. The flag covers a cancel that comes before the
  // inner watch opens, and `inner` one that comes after.
  auto cancelled = std::make_shared<bool>(false);
  auto inner = std::make_shared<Subscription>();
  if (!cloud_.appExists()) {
    onError(std::make_exception_ptr(StateError(kEntryCloudNotReady)));
    return Subscription();
  }
  auto& documents = cloud_.documents;
  auto& scope = cloud_.scope;
  const auto path = pathOf(shop);
  cloud_.ensureAppCheckReady().onComplete([=, &documents, &scope](const Future<bool>&) {
    if (*cancelled) return;
    using Event = WatchEvent<DocumentSnapshot>;
    auto open = [&documents, path](std::function<void(const Event&)> deliver) {
      return documents.watch(path, deliver);
    };
    auto onEvent = [onEntries, onError](const Event& event) {
      if (event.isError()) {
        onError(std::make_exception_ptr(event.error()));
        return;
      }
      const auto& snapshot = event.value();
      // Cached states and states with local writes still pending are not yet the server's word, so
      // they are passed over.
      if (snapshot.fromCache || snapshot.hasPendingWrites) return;
      onEntries(entriesOf(snapshot));
    };
    *inner = scope.watchCloud<Event>(shop, open, onEvent, onError);
  });
  return Subscription([cancelled, inner] {
    *cancelled = true;
    inner->cancel();
  });
}

}  // namespace tamberlo
