#pragma once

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

struct QuerySnapshot {
  std::vector<DocumentSnapshot> docs{};
  bool fromCache = false;
  bool hasPendingWrites = false;

  bool empty() const { return docs.empty(); }
  bool operator==(const QuerySnapshot&) const = default;
};

}  // namespace tamberlo
