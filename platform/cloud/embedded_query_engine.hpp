#pragma once

#include <vector>

#include "platform/cloud/document_snapshot.hpp"
#include "platform/cloud/query.hpp"

namespace tamberlo {

// Answers `query` over the existing documents of its collection: filters,
// then order, cursor and limit. Throws CloudException invalid-argument for a
// cursor that lacks a field the query orders by.
std::vector<DocumentSnapshot> runQuery(const Query& query, std::vector<DocumentSnapshot> candidates);

// The steps of runQuery, for a store that reads its documents already in
// order. The orders a query's answer goes by: the explicit ones, else the
// first range filter's field; then the document id in the last order's
// direction.
std::vector<QueryOrder> effectiveOrders(const Query& query);
// Whether `doc` belongs in the answer: an existing document of the
// collection that passes every filter and has every ordered field.
bool answersQuery(const Query& query, const std::vector<QueryOrder>& orders, const DocumentSnapshot& doc);
// Throws as runQuery does for a cursor without an ordered field.
void checkQueryCursor(const Query& query, const std::vector<QueryOrder>& orders);

}  // namespace tamberlo
