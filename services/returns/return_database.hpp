#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/cloud/cloud_retry.hpp"
#include "platform/async/future.hpp"
#include "platform/cloud/cloud_documents.hpp"

namespace tamberlo {

// One attempt of a return transaction, in JSON: every read comes before the
// first write.
class ReturnTransaction {
 public:
  explicit ReturnTransaction(Transaction& transaction) : transaction_(transaction) {}

  // None when the document does not exist.
  Future<std::optional<nlohmann::ordered_json>> get(std::string path);
  // Merges unless told not to.
  void set(const std::string& path, const nlohmann::ordered_json& data, bool merge = true);

 private:
  Transaction& transaction_;
};

// The cloud documents the returns read and write, by path. Without a cloud
// app every call fails with ReturnError "เชื่อมต่อคลาวด์ก่อนบันทึกการคืนเงิน".
class FirestoreReturnDatabase {
 public:
  static constexpr const char* kNoCloud = "เชื่อมต่อคลาวด์ก่อนบันทึกการคืนเงิน";

  FirestoreReturnDatabase(CloudDocuments& documents, CloudRetry& retry, std::function<bool()> appExists)
      : documents_(documents), retry_(retry), appExists_(std::move(appExists)) {}

  // The shop's receipts with this number, at most two, from the server.
  Future<std::vector<nlohmann::ordered_json>> findReceipt(std::string storeId, std::string receiptNo);
  // From the server; none when the document does not exist.
  Future<std::optional<nlohmann::ordered_json>> get(std::string path);
  // The body may run more than once; a throw ends the transaction with
  // nothing written. One attempt from here, bounded by a time-out shorter
  // than the transaction's own, so a late reply reaches the caller as a
  // failure while its writes may still land.
  Future<void> transaction(std::function<Future<void>(ReturnTransaction&)> body);

 private:
  void requireApp() const;

  CloudDocuments& documents_;
  CloudRetry& retry_;
  std::function<bool()> appExists_;
};

}  // namespace tamberlo
