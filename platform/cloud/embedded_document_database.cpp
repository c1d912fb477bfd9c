#include "platform/cloud/embedded_document_database.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "platform/async/usable_cores.hpp"
#include "platform/async/worker_threads.hpp"
#include "platform/cloud/cloud_error.hpp"
#include "platform/cloud/embedded_document_codec.hpp"
#include "platform/cloud/embedded_document_writes.hpp"
#include "platform/cloud/embedded_query_engine.hpp"
#include "platform/cloud/embedded_query_plan.hpp"
#include "platform/cloud/embedded_value_key.hpp"
#include "platform/storage/sqlite_clean_end.hpp"
#include "platform/storage/sqlite_file_preparation.hpp"
#include "platform/storage/store_open_failure.hpp"

namespace tamberlo {
namespace {

// Damage found in use is noted, so that the file is left unmarked at close
// and checked whole at the next start.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  if (isSqliteDamageCode(sqlite3_extended_errcode(db))) noteSqliteFileDamaged(sqlite3_db_filename(db, "main"));
  throw std::runtime_error("embedded cloud store: " + what + ": " + sqlite3_errmsg(db));
}

// Counts the opens of the file: a write that changes no document.
constexpr const char* kCountOpen =
    "INSERT INTO counters (name, value) VALUES ('opened', 1)"
    " ON CONFLICT (name) DO UPDATE SET value = value + 1";

// One prepared statement; values are always bound, never spliced into SQL.
class DocumentStatement {
 public:
  DocumentStatement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail(db, "prepare");
  }
  ~DocumentStatement() { sqlite3_finalize(stmt_); }
  DocumentStatement(const DocumentStatement&) = delete;
  DocumentStatement& operator=(const DocumentStatement&) = delete;

  DocumentStatement& bind(int index, const std::string& text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  DocumentStatement& bindBytes(int index, const std::string& bytes) {
    sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
  }
  DocumentStatement& bind(int index, int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
  }
  // True while a row is there.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail(db_, "step");
    return false;
  }
  std::string text(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
  }
  int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

constexpr const char* kDocumentSchema = R"sql(
CREATE TABLE IF NOT EXISTS documents (
  path TEXT PRIMARY KEY,
  collection TEXT NOT NULL,
  data TEXT NOT NULL,
  version INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS documents_in_collection ON documents (collection, path);
DROP INDEX IF EXISTS documents_by_collection;
CREATE TABLE IF NOT EXISTS counters (name TEXT PRIMARY KEY, value INTEGER NOT NULL);
INSERT OR IGNORE INTO counters (name, value) VALUES ('commit', 0);
CREATE TABLE IF NOT EXISTS field_indexes (
  collection TEXT NOT NULL,
  field TEXT NOT NULL,
  PRIMARY KEY (collection, field)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS field_values (
  collection TEXT NOT NULL,
  field TEXT NOT NULL,
  value BLOB NOT NULL,
  path TEXT NOT NULL,
  PRIMARY KEY (collection, field, value, path)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS field_values_by_path ON field_values (path);
)sql";

// A field index read in key order, ties by path; ?1 collection, ?2 field,
// keys in [?3, ?4), past (?5, ?6) where a cursor is given.
constexpr const char* kFieldScanAscending =
    "SELECT d.path, d.data FROM field_values v JOIN documents d ON d.path = v.path "
    "WHERE v.collection = ?1 AND v.field = ?2 AND v.value >= ?3 AND v.value < ?4 "
    "ORDER BY v.value, v.path";
constexpr const char* kFieldScanAscendingAfter =
    "SELECT d.path, d.data FROM field_values v JOIN documents d ON d.path = v.path "
    "WHERE v.collection = ?1 AND v.field = ?2 AND v.value >= ?3 AND v.value < ?4 "
    "AND (v.value > ?5 OR v.path > ?6) ORDER BY v.value, v.path";
constexpr const char* kFieldScanDescending =
    "SELECT d.path, d.data FROM field_values v JOIN documents d ON d.path = v.path "
    "WHERE v.collection = ?1 AND v.field = ?2 AND v.value >= ?3 AND v.value < ?4 "
    "ORDER BY v.value DESC, v.path DESC";
constexpr const char* kFieldScanDescendingAfter =
    "SELECT d.path, d.data FROM field_values v JOIN documents d ON d.path = v.path "
    "WHERE v.collection = ?1 AND v.field = ?2 AND v.value >= ?3 AND v.value < ?4 "
    "AND (v.value < ?5 OR v.path < ?6) ORDER BY v.value DESC, v.path DESC";
// A collection by path; ?1 collection, past ?2 where a cursor is given.
constexpr const char* kPathScanAscending = "SELECT path, data FROM documents WHERE collection = ?1 ORDER BY path";
constexpr const char* kPathScanAscendingAfter =
    "SELECT path, data FROM documents WHERE collection = ?1 AND path > ?2 ORDER BY path";
constexpr const char* kPathScanDescending = "SELECT path, data FROM documents WHERE collection = ?1 ORDER BY path DESC";
constexpr const char* kPathScanDescendingAfter =
    "SELECT path, data FROM documents WHERE collection = ?1 AND path < ?2 ORDER BY path DESC";

const char* fieldScanSql(const IndexScan& scan) {
  if (scan.direction == SortDirection::Ascending) return scan.after ? kFieldScanAscendingAfter : kFieldScanAscending;
  return scan.after ? kFieldScanDescendingAfter : kFieldScanDescending;
}

const char* pathScanSql(const IndexScan& scan) {
  if (scan.direction == SortDirection::Ascending) return scan.after ? kPathScanAscendingAfter : kPathScanAscending;
  return scan.after ? kPathScanDescendingAfter : kPathScanDescending;
}

// Only the version, 0 for no document: decoding a large document just to
// compare its version would hold the commit for nothing.
int64_t storedVersion(sqlite3* db, const DocumentPath& path) {
  DocumentStatement select(db, "SELECT version FROM documents WHERE path = ?1");
  select.bind(1, path.path());
  return select.step() ? select.integer(0) : 0;
}

// Closes the file and throws what its connection last failed at: a
// StoreOpenError, the file left as it was.
[[noreturn]] void refuseDocumentFile(sqlite3* db, const std::string& file, const std::string& step) {
  StoreOpenFailure failure = sqliteOpenFailure(db, file, step);
  sqlite3_close(db);
  throw StoreOpenError(std::move(failure));
}

void openDocumentFileStep(sqlite3* db, const std::string& file, const char* step, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) refuseDocumentFile(db, file, step);
}

// A page's rows as read, decoded together once the page is in.
struct StoredRow {
  std::string path;
  std::string text;
};

// Rows a query reads before it decodes them; a page of a report read.
constexpr size_t kRowsReadTogether = 500;
// Fewer rows than this a part are decoded here: a worker would not pay.
constexpr size_t kRowsDecodedPerPart = 100;
constexpr size_t kDecodeParts = 4;

// Runs `part` for 0 … parts-1, the first here and the others on workers,
// and waits for all of them; the first failing part's error is thrown.
void runPartsTogether(size_t parts, const std::function<void(size_t)>& part) {
  struct Waited {
    std::mutex mutex;
    std::condition_variable done;
    size_t left = 0;
    std::vector<std::exception_ptr> failures;
  };
  // Shared, so that a worker that ends last may still touch it.
  auto waited = std::make_shared<Waited>();
  waited->left = parts - 1;
  waited->failures.resize(parts);
  for (size_t i = 1; i < parts; ++i) {
    runOnWorker([waited, &part, i] {
      try {
        part(i);
      } catch (...) {
        waited->failures[i] = std::current_exception();
      }
      std::lock_guard lock(waited->mutex);
      if (--waited->left == 0) waited->done.notify_one();
    });
  }
  try {
    part(0);
  } catch (...) {
    waited->failures[0] = std::current_exception();
  }
  std::unique_lock lock(waited->mutex);
  waited->done.wait(lock, [&] { return waited->left == 0; });
  for (const auto& failure : waited->failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

// Decoding is most of a large page's time on the store's one thread, and
// needs no connection: a large page is decoded on several threads at once.
std::vector<DocumentSnapshot> decodedRows(const std::vector<StoredRow>& rows) {
  std::vector<std::optional<DocumentSnapshot>> decoded(rows.size());
  const size_t parts = std::clamp<size_t>(rows.size() / kRowsDecodedPerPart, 1, std::min(usableCores(), kDecodeParts));
  runPartsTogether(parts, [&rows, &decoded, parts](size_t part) {
    for (size_t i = rows.size() * part / parts; i < rows.size() * (part + 1) / parts; ++i) {
      decoded[i].emplace(
          DocumentSnapshot{.path = DocumentPath(rows[i].path), .exists = true, .data = decodeDocument(rows[i].text)});
    }
  });
  std::vector<DocumentSnapshot> docs;
  docs.reserve(rows.size());
  for (auto& doc : decoded) docs.push_back(std::move(*doc));
  return docs;
}

StoredDocument storedOf(std::string text, int64_t version) {
  CloudMap data = decodeDocument(text);
  return {.exists = true,
          .data = std::move(data),
          .version = version,
          .text = std::make_shared<const std::string>(std::move(text))};
}

}  // namespace

// A file that is damaged, may not be written or takes no write is refused
// as it was found, with a StoreOpenError (see checkOpenedSqliteFile).
EmbeddedDocumentDatabase::EmbeddedDocumentDatabase(const std::string& file) : file_(file) {
  if (auto failure = prepareSqliteFile(file, 0)) throw StoreOpenError(std::move(*failure));
  const int flags = SQLITE_OPEN_READWRITE | (sqliteFileIsSpecial(file) ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) refuseDocumentFile(db_, file, "open");
  if (auto failure = checkOpenedSqliteFile(db_, file)) {
    sqlite3_close(db_);
    throw StoreOpenError(std::move(*failure));
  }
  openDocumentFileStep(db_, file, "journal", "PRAGMA journal_mode=WAL");
  // A page of a large collection joins its index to rows all over the
  // file: they are read through a map and a cache large enough to keep
  // them, not a read call each.
  openDocumentFileStep(db_, file, "cache", "PRAGMA cache_size=-65536");
  openDocumentFileStep(db_, file, "map", "PRAGMA mmap_size=1073741824");
  // The tables and a write that changes no document go in one commit: a
  // file that cannot take one (a full disk) is found now rather than at
  // the shop's first sale, and a disk with room for the tables alone
  // leaves the file as it was.
  openDocumentFileStep(db_, file, "write", "BEGIN IMMEDIATE");
  if (sqlite3_exec(db_, kDocumentSchema, nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(db_, kCountOpen, nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    StoreOpenFailure failure = sqliteOpenFailure(db_, file, "write");
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    throw StoreOpenError(std::move(failure));
  }
  try {
    DocumentStatement select(db_, "SELECT collection, field FROM field_indexes");
    while (select.step()) indexedFields_[select.text(0)].emplace_back(select.text(1));
  } catch (const std::runtime_error&) {
    refuseDocumentFile(db_, file, "read");
  }
}

EmbeddedDocumentDatabase::~EmbeddedDocumentDatabase() {
  sqlite3_close(db_);
  if (!sqliteFileIsSpecial(file_)) markSqliteCleanEnd(file_);
}

void EmbeddedDocumentDatabase::execute(const char* sql) const {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    if (isSqliteDamageCode(sqlite3_extended_errcode(db_))) noteSqliteFileDamaged(file_);
    const std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("embedded cloud store: " + message);
  }
}

StoredDocument EmbeddedDocumentDatabase::read(const DocumentPath& path) const {
  DocumentStatement select(db_, "SELECT data, version FROM documents WHERE path = ?1");
  select.bind(1, path.path());
  if (!select.step()) return {};
  return storedOf(select.text(0), select.integer(1));
}

std::vector<std::pair<DocumentPath, StoredDocument>> EmbeddedDocumentDatabase::list(
    const CollectionPath& collection) const {
  DocumentStatement select(db_, "SELECT path, data, version FROM documents WHERE collection = ?1 ORDER BY path");
  select.bind(1, collection.path());
  std::vector<std::pair<DocumentPath, StoredDocument>> found;
  while (select.step()) {
    found.emplace_back(DocumentPath(select.text(0)), storedOf(select.text(1), select.integer(2)));
  }
  return found;
}

std::vector<DocumentSnapshot> EmbeddedDocumentDatabase::query(const Query& query, std::vector<StoredText>* texts) {
  const std::optional<IndexScan> scan = planIndexScan(query);
  if (!scan) {
    std::vector<DocumentSnapshot> candidates;
    std::map<std::string, StoredText, std::less<>> textByPath;
    for (auto& [path, stored] : list(query.collection())) {
      if (texts) textByPath.emplace(path.path(), std::move(stored.text));
      candidates.push_back(DocumentSnapshot{.path = path, .exists = true, .data = std::move(stored.data)});
    }
    std::vector<DocumentSnapshot> found = runQuery(query, std::move(candidates));
    if (texts) {
      for (const auto& doc : found) texts->push_back(std::move(textByPath.at(doc.path.path())));
    }
    return found;
  }
  if (scan->field) ensureIndexed(query.collection(), *scan->field);
  const auto orders = effectiveOrders(query);
  const size_t limit = query.limitCount() ? static_cast<size_t>(*query.limitCount()) : SIZE_MAX;
  std::vector<DocumentSnapshot> found;
  DocumentStatement select(db_, scan->field ? fieldScanSql(*scan) : pathScanSql(*scan));
  select.bind(1, query.collection().path());
  if (scan->field) {
    select.bind(2, scan->field->toString()).bindBytes(3, scan->from).bindBytes(4, scan->to);
    if (scan->after) select.bindBytes(5, scan->after->key).bind(6, scan->after->path);
  } else if (scan->after) {
    select.bind(2, scan->after->path);
  }
  // Never more rows than the answer still lacks, so nothing is read past
  // the limit; rows that do not answer are made up from the next ones.
  bool scanEnded = false;
  while (found.size() < limit && !scanEnded) {
    const size_t wanted = std::min(limit - found.size(), kRowsReadTogether);
    std::vector<StoredRow> rows;
    while (rows.size() < wanted && !scanEnded) {
      if (select.step()) {
        rows.push_back({.path = select.text(0), .text = select.text(1)});
      } else {
        scanEnded = true;
      }
    }
    std::vector<DocumentSnapshot> docs = decodedRows(rows);
    for (size_t i = 0; i < docs.size(); ++i) {
      if (!answersQuery(query, orders, docs[i])) continue;
      found.push_back(std::move(docs[i]));
      if (texts) texts->push_back(std::make_shared<const std::string>(std::move(rows[i].text)));
    }
  }
  return found;
}

// Built at the first query that needs it, then kept with every write.
void EmbeddedDocumentDatabase::ensureIndexed(const CollectionPath& collection, const FieldPath& field) {
  auto& fields = indexedFields_[collection.path()];
  if (std::find(fields.begin(), fields.end(), field) != fields.end()) return;
  execute("BEGIN IMMEDIATE");
  try {
    DocumentStatement add(db_, "INSERT INTO field_indexes (collection, field) VALUES (?1, ?2)");
    add.bind(1, collection.path()).bind(2, field.toString()).step();
    DocumentStatement select(db_, "SELECT path, data FROM documents WHERE collection = ?1");
    select.bind(1, collection.path());
    while (select.step()) indexField(DocumentPath(select.text(0)), decodeDocument(select.text(1)), field);
    execute("COMMIT");
  } catch (...) {
    execute("ROLLBACK");
    throw;
  }
  fields.push_back(field);
}

void EmbeddedDocumentDatabase::indexField(const DocumentPath& path, const CloudMap& data, const FieldPath& field) {
  const CloudValue* value = lookupField(data, field);
  if (!value) return;
  DocumentStatement insert(db_, "INSERT INTO field_values (collection, field, value, path) VALUES (?1, ?2, ?3, ?4)");
  insert.bind(1, path.parent().path())
      .bind(2, field.toString())
      .bindBytes(3, valueOrderKey(*value))
      .bind(4, path.path());
  insert.step();
}

// A document's index entries follow what a write left of it.
void EmbeddedDocumentDatabase::reindex(const DocumentPath& path, const CloudMap* data) {
  const auto it = indexedFields_.find(path.parent().path());
  if (it == indexedFields_.end() || it->second.empty()) return;
  DocumentStatement remove(db_, "DELETE FROM field_values WHERE path = ?1");
  remove.bind(1, path.path()).step();
  if (!data) return;
  for (const auto& field : it->second) indexField(path, *data, field);
}

WrittenDocuments EmbeddedDocumentDatabase::commit(const std::vector<WriteOperation>& writes,
                                                  const std::vector<ReadPrecondition>& preconditions,
                                                  const DateTime& serverTime) {
  // Nothing more goes into a file found damaged: the next start tells it.
  if (sqliteFileSeenDamaged(file_)) throw std::runtime_error("embedded cloud store: the file is damaged: " + file_);
  if (writes.size() > kMaxWritesPerCommit) {
    throw CloudException(cloud_code::kInvalidArgument, "a commit holds at most " + std::to_string(kMaxWritesPerCommit) +
                                                           " writes, not " + std::to_string(writes.size()));
  }
  WrittenDocuments written;
  written.reserve(writes.size());
  execute("BEGIN IMMEDIATE");
  try {
    for (const auto& precondition : preconditions) checkPrecondition(precondition);
    const int64_t version = nextVersion();
    for (const auto& write : writes) written.emplace_back(write.path, applyWrite(write, version, serverTime));
    execute("COMMIT");
  } catch (...) {
    execute("ROLLBACK");
    throw;
  }
  return written;
}

void EmbeddedDocumentDatabase::checkPrecondition(const ReadPrecondition& precondition) const {
  if (storedVersion(db_, precondition.path) != precondition.version) {
    throw CloudException(cloud_code::kAborted,
                         "document " + precondition.path.path() + " changed while the transaction ran");
  }
}

int64_t EmbeddedDocumentDatabase::nextVersion() {
  execute("UPDATE counters SET value = value + 1 WHERE name = 'commit'");
  DocumentStatement select(db_, "SELECT value FROM counters WHERE name = 'commit'");
  select.step();
  return select.integer(0);
}

StoredDocument EmbeddedDocumentDatabase::applyWrite(const WriteOperation& write, int64_t version,
                                                    const DateTime& serverTime) {
  if (write.kind == WriteOperation::Kind::Delete) {
    DocumentStatement remove(db_, "DELETE FROM documents WHERE path = ?1");
    remove.bind(1, write.path.path()).step();
    reindex(write.path, nullptr);
    return {};
  }
  // A whole set replaces the document: it is not decoded only to be dropped.
  const bool replaces = write.kind == WriteOperation::Kind::Set && !write.merge;
  const StoredDocument current = replaces ? StoredDocument{} : read(write.path);
  CloudMap data;
  if (write.kind == WriteOperation::Kind::Update) {
    if (!current.exists) {
      throw CloudException(cloud_code::kNotFound, "no document to update: " + write.path.path());
    }
    data = appliedUpdate(current.data, write.data, serverTime);
  } else {
    data = appliedSet(current.exists ? &current.data : nullptr, write.data, write.merge, serverTime);
  }
  checkDocumentSize(write.path, data);
  DocumentStatement upsert(db_,
                           "INSERT INTO documents (path, collection, data, version) VALUES (?1, ?2, ?3, ?4) "
                           "ON CONFLICT (path) DO UPDATE SET data = excluded.data, version = excluded.version");
  auto text = std::make_shared<const std::string>(encodeDocument(data));
  upsert.bind(1, write.path.path()).bind(2, write.path.parent().path()).bind(3, *text).bind(4, version);
  upsert.step();
  reindex(write.path, &data);
  return {.exists = true, .data = std::move(data), .version = version, .text = std::move(text)};
}

}  // namespace tamberlo
