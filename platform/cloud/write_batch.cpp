/*
 * Queues set, update and remove operations in call order and hands the whole list to the committer
 * in one call. Each adder returns the batch itself, so calls can be chained.
 */
#include "platform/cloud/write_batch.hpp"

#include "platform/cloud/cloud_error.hpp"

namespace tamberlo {

WriteBatch& WriteBatch::set(const DocumentPath& path, CloudMap data, SetOptions options) {
  operations_.push_back(WriteOperation::set(path, std::move(data), options));
  return *this;
}

WriteBatch& WriteBatch::update(const DocumentPath& path, CloudMap fields) {
  operations_.push_back(WriteOperation::update(path, std::move(fields)));
  return *this;
}

WriteBatch& WriteBatch::remove(const DocumentPath& path) {
  operations_.push_back(WriteOperation::remove(path));
  return *this;
}

Future<void> WriteBatch::commit() {
  if (committed_) {
    return Future<void>::failed(
        CloudException(cloud_code::kFailedPrecondition, "a write batch can be committed only once"));
  }
  // Set before the hand-over: the list is moved out below, so a second commit would no longer have
  // the same writes to send.
  committed_ = true;
  return committer_(std::move(operations_));
}

}  // namespace tamberlo
