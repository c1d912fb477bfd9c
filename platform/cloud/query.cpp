/*
 * Each step copies the query, changes the copy and returns it, so one base query can be extended
 * in several ways. Filters and orders add up in call order, while a second limit or startAfter
 * replaces the first.
 */
#include "platform/cloud/query.hpp"

#include "platform/cloud/cloud_error.hpp"

namespace tamberlo {

Query Query::where(FieldPath field, FilterOp op, CloudValue value) const {
  Query next = *this;
  next.filters_.push_back({std::move(field), op, std::move(value)});
  return next;
}

Query Query::orderBy(FieldPath field, SortDirection direction) const {
  Query next = *this;
  next.orders_.push_back({std::move(field), direction});
  return next;
}

Query Query::orderByDocumentId(SortDirection direction) const {
  Query next = *this;
  // The empty field is what marks the document id as the sort key.
  next.orders_.push_back({std::nullopt, direction});
  return next;
}

Query Query::limit(int count) const {
  if (count < 1) throw CloudException(cloud_code::kInvalidArgument, "a query limit must be at least 1");
  Query next = *this;
  next.limit_ = count;
  return next;
}

Query Query::startAfter(DocumentSnapshot cursor) const {
  Query next = *this;
  next.startAfter_ = std::move(cursor);
  return next;
}

}  // namespace tamberlo
