/*
 * Answers reads from the texts last seen on the server with the waiting offline writes replayed on
 * top. The seen texts and the queue of writes are kept apart, so a waiting write never alters what
 * was seen, and the combined view is worked out afresh on each read. Once the queue is taken, its
 * writes no longer show in a read unless their results have been remembered.
 */
#include "platform/cloud/embedded_client_cache.hpp"

#include <set>

#include "platform/cloud/embedded_document_codec.hpp"
#include "platform/cloud/embedded_document_writes.hpp"

namespace tamberlo {

void EmbeddedClientCache::remember(const DocumentPath& path, StoredText text) {
  documents_.insert_or_assign(path, std::move(text));
}

// A missing document is stored as a null text, which means "known not to exist"; a path without an
// entry means "never seen".
void EmbeddedClientCache::remember(const DocumentPath& path, const StoredDocument& document) {
  remember(path, document.exists ? document.text : nullptr);
}

void EmbeddedClientCache::addPending(std::vector<WriteOperation> writes, Promise<void> done) {
  pending_.push_back({std::move(writes), std::move(done)});
}

std::optional<DocumentSnapshot> EmbeddedClientCache::local(const DocumentPath& path, const DateTime& now) const {
  std::optional<StoredDocument> view;
  if (auto it = documents_.find(path); it != documents_.end()) {
    view = it->second ? StoredDocument{.exists = true, .data = decodeDocument(*it->second)} : StoredDocument{};
  }
  bool pending = false;
  for (const auto& entry : pending_) {
    for (const auto& write : entry.writes) {
      // Writes are replayed in the order they were queued, so a later one sees the result of those
      // before it.
      if (!(write.path == path)) continue;
      pending = true;
      switch (write.kind) {
        case WriteOperation::Kind::Set: {
          // A set makes the document known even if it was never seen; there is then no earlier
          // data to hand over for a merge.
          const bool had = view && view->exists;
          view = StoredDocument{.exists = true,
                                .data = appliedSet(had ? &view->data : nullptr, write.data, write.merge, now)};
          break;
        }
        case WriteOperation::Kind::Update:
          // An update changes only a document known to exist.
          if (view && view->exists) view->data = appliedUpdate(view->data, write.data, now);
          break;
        case WriteOperation::Kind::Delete:
          // A delete also yields a known state, so the read answers a snapshot that does not
          // exist, not nullopt.
          view = StoredDocument{};
          break;
      }
    }
  }
  if (!view) return std::nullopt;
  return DocumentSnapshot{.path = path,
                          .exists = view->exists,
                          .data = view->exists ? view->data : CloudMap{},
                          .fromCache = true,
                          .hasPendingWrites = pending};
}

std::vector<DocumentSnapshot> EmbeddedClientCache::localCollection(const CollectionPath& collection,
                                                                   const DateTime& now) const {
  // Waiting writes can name documents never seen, so both sources are gathered; the set drops
  // duplicates and fixes path order.
  std::set<DocumentPath> paths;
  for (const auto& [path, document] : documents_) {
    if (path.parent() == collection) paths.insert(path);
  }
  for (const auto& entry : pending_) {
    for (const auto& write : entry.writes) {
      if (write.path.parent() == collection) paths.insert(write.path);
    }
  }
  std::vector<DocumentSnapshot> found;
  for (const auto& path : paths) {
    auto doc = local(path, now);
    if (doc && doc->exists) found.push_back(std::move(*doc));
  }
  return found;
}

}  // namespace tamberlo
