#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/cloud/cloud_path.hpp"
#include "platform/cloud/cloud_value.hpp"
#include "platform/cloud/document_snapshot.hpp"
#include "platform/cloud/field_path.hpp"
#include "platform/cloud/query.hpp"
#include "platform/cloud/write_operation.hpp"
#include "platform/time/date_time.hpp"

struct sqlite3;

namespace tamberlo {

// The JSON text a document's fields are stored as (see encodeDocument),
// shared by whoever keeps it.
using StoredText = std::shared_ptr<const std::string>;

// A document as the store holds it, decoded and as its stored text; `version`
// is the commit that last wrote it (0 for a document that does not exist).
struct StoredDocument {
  bool exists = false;
  CloudMap data{};
  int64_t version = 0;
  StoredText text{};
};

// What each write of a commit left, in the order of the writes.
using WrittenDocuments = std::vector<std::pair<DocumentPath, StoredDocument>>;

// A transaction's read, which must still hold when it commits.
struct ReadPrecondition {
  DocumentPath path;
  int64_t version;
};

// The embedded store's documents in their own SQLite file (":memory:" for a
// store that lives only as long as this object). Damage found in use is
// noted, and the file is marked at a clean close (sqlite_clean_end.hpp).
class EmbeddedDocumentDatabase {
 public:
  // Throws std::runtime_error when the file cannot be opened.
  explicit EmbeddedDocumentDatabase(const std::string& file);
  ~EmbeddedDocumentDatabase();
  EmbeddedDocumentDatabase(const EmbeddedDocumentDatabase&) = delete;
  EmbeddedDocumentDatabase& operator=(const EmbeddedDocumentDatabase&) = delete;

  StoredDocument read(const DocumentPath& path) const;
  // The existing documents directly in `collection`.
  std::vector<std::pair<DocumentPath, StoredDocument>> list(const CollectionPath& collection) const;
  // The query's answer (see runQuery), and each answered document's stored
  // text into `texts` when given. An ordered, limited page reads about its
  // own documents from an index of the ordered field, which the first such
  // query of a collection builds; throws as runQuery does.
  std::vector<DocumentSnapshot> query(const Query& query, std::vector<StoredText>* texts = nullptr);

  // Writes all of `writes` as one commit or nothing, and answers the
  // documents written. Throws CloudException: invalid-argument for more than
  // kMaxWritesPerCommit writes or a document over the size limit, not-found
  // for an update of a missing document, aborted when a precondition no
  // longer holds.
  WrittenDocuments commit(const std::vector<WriteOperation>& writes, const std::vector<ReadPrecondition>& preconditions,
                          const DateTime& serverTime);

 private:
  void execute(const char* sql) const;
  StoredDocument applyWrite(const WriteOperation& write, int64_t version, const DateTime& serverTime);
  void checkPrecondition(const ReadPrecondition& precondition) const;
  int64_t nextVersion();
  void ensureIndexed(const CollectionPath& collection, const FieldPath& field);
  void indexField(const DocumentPath& path, const CloudMap& data, const FieldPath& field);
  // `data` none: the document is gone.
  void reindex(const DocumentPath& path, const CloudMap* data);

  std::string file_;
  sqlite3* db_ = nullptr;
  // The indexed fields of each collection.
  std::map<std::string, std::vector<FieldPath>, std::less<>> indexedFields_;
};

}  // namespace tamberlo
