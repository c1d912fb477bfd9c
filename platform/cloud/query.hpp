#pragma once

#include <optional>
#include <vector>

#include "platform/cloud/cloud_path.hpp"
#include "platform/cloud/cloud_value.hpp"
#include "platform/cloud/document_snapshot.hpp"
#include "platform/cloud/field_path.hpp"

namespace tamberlo {

enum class FilterOp { Equal, LessThan, LessThanOrEqual, GreaterThan, GreaterThanOrEqual };
enum class SortDirection { Ascending, Descending };

struct QueryFilter {
  FieldPath field;
  FilterOp op;
  CloudValue value;
};

struct QueryOrder {
  std::optional<FieldPath> field;  // none: the document id
  SortDirection direction = SortDirection::Ascending;
};

// A read of one collection, built step by step; each step returns a new
// query. Numbers compare by value across integers and doubles, strings by
// their UTF-8 bytes; a range filter matches values of its own kind only, and
// a document without an ordered or filtered field is left out. Without an
// order, a range filter orders by its field; ties go by document id.
class Query {
 public:
  explicit Query(CollectionPath collection) : collection_(std::move(collection)) {}

  Query where(FieldPath field, FilterOp op, CloudValue value) const;
  Query orderBy(FieldPath field, SortDirection direction = SortDirection::Ascending) const;
  Query orderByDocumentId(SortDirection direction = SortDirection::Ascending) const;
  // At most `count` documents; throws CloudException invalid-argument below 1.
  Query limit(int count) const;
  // Starts after this document of an earlier answer, in this query's order.
  Query startAfter(DocumentSnapshot cursor) const;

  const CollectionPath& collection() const { return collection_; }
  const std::vector<QueryFilter>& filters() const { return filters_; }
  const std::vector<QueryOrder>& orders() const { return orders_; }
  std::optional<int> limitCount() const { return limit_; }
  const std::optional<DocumentSnapshot>& cursor() const { return startAfter_; }

 private:
  CollectionPath collection_;
  std::vector<QueryFilter> filters_;
  std::vector<QueryOrder> orders_;
  std::optional<int> limit_;
  std::optional<DocumentSnapshot> startAfter_;
};

}  // namespace tamberlo
