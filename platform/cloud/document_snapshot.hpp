#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/cloud/cloud_path.hpp"
#include "platform/cloud/cloud_value.hpp"
#include "platform/cloud/field_path.hpp"

namespace tamberlo {

// Where a read may be answered from.
enum class ReadSource {
  Default,  // the server, or the device's cache while offline
  Server,   // the server only, never the cache
};

// One document as read: whether it exists, its fields, and whether the answer
// came from the device's cache or holds local writes not yet confirmed.
struct DocumentSnapshot {
  DocumentPath path;
  bool exists = false;
  CloudMap data{};
  bool fromCache = false;
  bool hasPendingWrites = false;

  const std::string& id() const { return path.id(); }
  // The field at `field`, or nullptr.
  const CloudValue* get(const FieldPath& field) const { return lookupField(data, field); }

  bool operator==(const DocumentSnapshot&) const = default;
};

// A query's documents, shared and never changed once made: a snapshot
// copies no document, so each reader of one answer (a retry that joins a
// late read) reads the same documents, and they are freed wherever their
// last reader lets go (a large answer may come with a holder that frees it
// off the loop).
class QueryDocuments {
 public:
  using Documents = std::vector<DocumentSnapshot>;
  using const_iterator = Documents::const_iterator;

  QueryDocuments() = default;
  QueryDocuments(Documents docs) : docs_(std::make_shared<const Documents>(std::move(docs))) {}
  explicit QueryDocuments(std::shared_ptr<const Documents> docs) : docs_(std::move(docs)) {}

  const Documents& all() const { return docs_ ? *docs_ : none(); }
  const_iterator begin() const { return all().begin(); }
  const_iterator end() const { return all().end(); }
  size_t size() const { return all().size(); }
  bool empty() const { return all().empty(); }
  const DocumentSnapshot& operator[](size_t i) const { return all()[i]; }
  const DocumentSnapshot& front() const { return all().front(); }
  const DocumentSnapshot& back() const { return all().back(); }

  bool operator==(const QueryDocuments& other) const { return docs_ == other.docs_ || all() == other.all(); }

 private:
  static const Documents& none() {
    static const Documents empty;
    return empty;
  }

  std::shared_ptr<const Documents> docs_;
};

struct QuerySnapshot {
  QueryDocuments docs{};
  bool fromCache = false;
  bool hasPendingWrites = false;

  bool empty() const { return docs.empty(); }
  bool operator==(const QuerySnapshot&) const = default;
};

}  // namespace tamberlo
