#pragma once

#include <chrono>
#include <functional>

#include "platform/async/future.hpp"
#include "platform/cloud/document_snapshot.hpp"
#include "platform/cloud/write_operation.hpp"

namespace tamberlo {

// The reads and writes of one transaction attempt. Every read comes before
// the first write; writes are kept until the commit, which happens only when
// no document read has changed meanwhile (otherwise the body runs again).
class Transaction {
 public:
  virtual ~Transaction() = default;

  // Reads from the server; fails with invalid-argument after a write.
  virtual Future<DocumentSnapshot> get(const DocumentPath& path) = 0;
  virtual void set(const DocumentPath& path, CloudMap data, SetOptions options = {}) = 0;
  virtual void update(const DocumentPath& path, CloudMap fields) = 0;
  virtual void remove(const DocumentPath& path) = 0;
};

// The body of a transaction; it may run more than once. A body that throws
// or fails ends the transaction with its error and writes nothing.
using TransactionBody = std::function<Future<CloudValue>(Transaction&)>;

struct TransactionOptions {
  // The whole transaction; after it the call fails with deadline-exceeded
  // and nothing is written.
  std::chrono::milliseconds timeout{30000};
  // Runs of the body before a conflict fails the call with aborted.
  int maxAttempts = 5;
};

}  // namespace tamberlo
