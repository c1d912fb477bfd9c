#pragma once

#include <functional>
#include <vector>

#include "platform/async/future.hpp"
#include "platform/cloud/write_operation.hpp"

namespace tamberlo {

// Writes collected and committed together: all of them or none. At most
// kMaxWritesPerCommit writes; a larger batch fails with invalid-argument.
class WriteBatch {
 public:
  using Committer = std::function<Future<void>(std::vector<WriteOperation>)>;

  explicit WriteBatch(Committer committer) : committer_(std::move(committer)) {}

  WriteBatch& set(const DocumentPath& path, CloudMap data, SetOptions options = {});
  WriteBatch& update(const DocumentPath& path, CloudMap fields);
  WriteBatch& remove(const DocumentPath& path);

  size_t size() const { return operations_.size(); }
  // Commits once; a second commit fails with failed-precondition.
  Future<void> commit();

 private:
  Committer committer_;
  std::vector<WriteOperation> operations_;
  bool committed_ = false;
};

}  // namespace tamberlo
