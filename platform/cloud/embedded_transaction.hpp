#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/cloud/embedded_call_gate.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "platform/cloud/embedded_usage.hpp"
#include "platform/cloud/transaction.hpp"
#include "platform/cloud/write_operation.hpp"

namespace tamberlo {

// One attempt of a transaction on the embedded store: reads go to the store
// and remember the version they saw; writes wait for the commit.
class EmbeddedTransaction : public Transaction {
 public:
  EmbeddedTransaction(EmbeddedCloudStore& store, EmbeddedCallGate& gate, EmbeddedUsage& usage)
      : store_(store), gate_(gate), usage_(usage) {}

  Future<DocumentSnapshot> get(const DocumentPath& path) override;
  void set(const DocumentPath& path, CloudMap data, SetOptions options = {}) override;
  void update(const DocumentPath& path, CloudMap fields) override;
  void remove(const DocumentPath& path) override;

  const std::vector<WriteOperation>& writes() const { return writes_; }
  // The writes, handed to the commit.
  std::vector<WriteOperation> takeWrites() { return std::exchange(writes_, {}); }
  // Every document read must still be at the version it was read at.
  std::vector<ReadPrecondition> preconditions() const;

 private:
  EmbeddedCloudStore& store_;
  EmbeddedCallGate& gate_;
  EmbeddedUsage& usage_;
  // Shared with reads still on their way.
  std::shared_ptr<std::map<DocumentPath, int64_t>> readVersions_ = std::make_shared<std::map<DocumentPath, int64_t>>();
  std::vector<WriteOperation> writes_;
};

}  // namespace tamberlo
