/*
 * Reads go out through the gate and note the version each path was first seen at, while set,
 * update and remove only append to a list in call order. One queued write is enough to refuse
 * further reads, so get looks at that list before anything else. A commit takes both results: the
 * queued operations and the noted versions.
 */
#include "platform/cloud/embedded_transaction.hpp"

namespace tamberlo {

Future<DocumentSnapshot> EmbeddedTransaction::get(const DocumentPath& path) {
  if (!writes_.empty()) {
    return gate_.failLater<DocumentSnapshot>(
        CloudException(cloud_code::kInvalidArgument, "a transaction reads every document before its first write"));
  }
  // The path and the shared version map are captured by value, so a late answer can still record
  // its version after this attempt is gone. The store, gate and usage are captured by reference
  // and must outlive the read.
  return gate_.later<DocumentSnapshot>(
      [&store = store_, &gate = gate_, &usage = usage_, versions = readVersions_, path] {
        return gate.whenAnswered<DocumentSnapshot>(
            store.readLater(path), [&usage, versions, path](const StoredDocument& stored) {
              ++usage.reads;
              // A second read of the same document keeps the first version: the
              // commit checks that nothing changed since the first look.
              versions->emplace(path, stored.version);
              return DocumentSnapshot{.path = path, .exists = stored.exists, .data = stored.data};
            });
      });
}

void EmbeddedTransaction::set(const DocumentPath& path, CloudMap data, SetOptions options) {
  writes_.push_back(WriteOperation::set(path, std::move(data), options));
}

void EmbeddedTransaction::update(const DocumentPath& path, CloudMap fields) {
  writes_.push_back(WriteOperation::update(path, std::move(fields)));
}

void EmbeddedTransaction::remove(const DocumentPath& path) { writes_.push_back(WriteOperation::remove(path)); }

std::vector<ReadPrecondition> EmbeddedTransaction::preconditions() const {
  std::vector<ReadPrecondition> out;
  for (const auto& [path, version] : *readVersions_) out.push_back({path, version});
  return out;
}

}  // namespace tamberlo
