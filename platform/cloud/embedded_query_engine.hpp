#pragma once

#include <vector>

#include "platform/cloud/document_snapshot.hpp"
#include "platform/cloud/query.hpp"

namespace tamberlo {

// Answers `query` over the existing documents of its collection: filters,
// then order, cursor and limit. Throws CloudException invalid-argument for a
// cursor that lacks a field the query orders by.
std::vector<DocumentSnapshot> runQuery(const Query& query, std::vector<DocumentSnapshot> candidates);

}  // namespace tamberlo
