#pragma once

#include <optional>
#include <string>

#include "platform/cloud/field_path.hpp"
#include "platform/cloud/query.hpp"

namespace tamberlo {

// How the embedded database reads a query's documents already in the
// answer's order, so that a limited page stops after its own documents.
// With a field, the field index's keys (valueOrderKey) in [from, to), ties
// by path; without, the collection's documents by path. Every document read
// still passes the query's filters (answersQuery); the bounds only spare
// reading those that cannot.
struct IndexScan {
  std::optional<FieldPath> field;
  SortDirection direction = SortDirection::Ascending;
  std::string from;
  std::string to = "\xff";
  // Past this key (unused without a field) and path; [from, to) already
  // holds no key before it.
  struct Position {
    std::string key;
    std::string path;
  };
  std::optional<Position> after;
};

// The scan for `query`, or none when its orders need more than one field
// (the answer is then sorted after reading the whole collection). Throws as
// runQuery does for a cursor without an ordered field.
std::optional<IndexScan> planIndexScan(const Query& query);

}  // namespace tamberlo
