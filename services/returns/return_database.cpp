/*
 * Reads and writes return documents in the cloud as JSON. Reads outside a transaction go to the
 * server through the retry helper, while transaction hands its body a ReturnTransaction that
 * converts documents both ways. Each public call of the database checks for a cloud app first.
 */
#include "services/returns/return_database.hpp"

#include "platform/cloud/cloud_value_json.hpp"
#include "services/returns/return_error.hpp"

namespace tamberlo {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

Future<std::optional<Json>> ReturnTransaction::get(std::string path) {
  const DocumentSnapshot snapshot = co_await transaction_.get(DocumentPath(path));
  if (!snapshot.exists) co_return std::nullopt;
  co_return cloudMapToJson(snapshot.data);
}

void ReturnTransaction::set(const std::string& path, const Json& data, bool merge) {
  transaction_.set(DocumentPath(path), cloudMapFromJson(data), SetOptions{.merge = merge});
}

// An empty appExists_ counts as no app, since calling an empty std::function would throw
// bad_function_call instead of the Thai message.
void FirestoreReturnDatabase::requireApp() const {
  if (!appExists_ || !appExists_()) throw ReturnError(kNoCloud);
}

Future<std::vector<Json>> FirestoreReturnDatabase::findReceipt(std::string storeId, std::string receiptNo) {
  requireApp();
  // Two results are enough to show that a number is not unique.
  const Query query = Query(CollectionPath("shopSales/" + storeId + "/receipts"))
                          .where(FieldPath("receiptNo"), FilterOp::Equal, CloudValue(receiptNo))
                          .limit(2);
  const QuerySnapshot found = co_await retry_.call(
      [this, query] { return documents_.query(query, ReadSource::Server); }, {.label = "return.findReceipt"});
  std::vector<Json> receipts;
  for (const DocumentSnapshot& doc : found.docs) receipts.push_back(cloudMapToJson(doc.data));
  co_return receipts;
}

Future<std::optional<Json>> FirestoreReturnDatabase::get(std::string path) {
  requireApp();
  const DocumentPath at(path);
  const DocumentSnapshot snapshot =
      co_await retry_.call([this, at] { return documents_.get(at, ReadSource::Server); }, {.label = "return.get"});
  if (!snapshot.exists) co_return std::nullopt;
  co_return cloudMapToJson(snapshot.data);
}

Future<void> FirestoreReturnDatabase::transaction(std::function<Future<void>(ReturnTransaction&)> body) {
  requireApp();
  // Each run wraps the transaction it is given anew. The empty CloudValue only satisfies the
  // return type, as the body has no result.
  TransactionBody run = [body](Transaction& transaction) -> Future<CloudValue> {
    ReturnTransaction wrapped(transaction);
    co_await body(wrapped);
    co_return CloudValue();
  };
  // A single attempt, because a commit that timed out may have landed and a repeat would run the
  // body on top of its own writes.
  co_await retry_.call([this, run] { return documents_.runTransaction(run, {.timeout = 30s}); },
                       {.label = "return.commit", .maxAttempts = 1, .timeout = 15s});
}

}  // namespace tamberlo
