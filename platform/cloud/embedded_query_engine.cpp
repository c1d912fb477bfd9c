/*
 * Filters, sorts and pages documents in memory. runQuery settles the orders first, keeps the
 * matching documents, sorts them, drops those up to the cursor and then cuts to the limit. The
 * comparisons read ordered fields without a null check, so documents and cursor must pass
 * hasOrderedFields before they are compared.
 */
#include "platform/cloud/embedded_query_engine.hpp"

#include <algorithm>

#include "platform/cloud/cloud_error.hpp"
#include "platform/cloud/embedded_value_order.hpp"

namespace tamberlo {
namespace {

bool isRange(FilterOp op) { return op != FilterOp::Equal; }

bool matches(const QueryFilter& filter, const DocumentSnapshot& doc) {
  const CloudValue* value = doc.get(filter.field);
  if (!value) return false;
  // A range matches only within one order kind, however values of different kinds compare with
  // each other.
  if (isRange(filter.op) && !sameOrderKind(*value, filter.value)) return false;
  const int c = compareCloudValues(*value, filter.value);
  switch (filter.op) {
    case FilterOp::Equal:
      return c == 0;
    case FilterOp::LessThan:
      return c < 0;
    case FilterOp::LessThanOrEqual:
      return c <= 0;
    case FilterOp::GreaterThan:
      return c > 0;
    case FilterOp::GreaterThanOrEqual:
      return c >= 0;
  }
  return false;
}

}  // namespace

// Filters a == 1 and b > 2 without an explicit order give b ascending, then id ascending. An
// explicit c descending gives c descending, then id descending.
std::vector<QueryOrder> effectiveOrders(const Query& query) {
  std::vector<QueryOrder> orders = query.orders();
  if (orders.empty()) {
    for (const auto& f : query.filters()) {
      if (isRange(f.op)) {
        orders.push_back({f.field, SortDirection::Ascending});
        break;
      }
    }
  }
  const bool hasIdOrder = std::any_of(orders.begin(), orders.end(), [](const QueryOrder& o) { return !o.field; });
  if (!hasIdOrder) {
    orders.push_back({std::nullopt, orders.empty() ? SortDirection::Ascending : orders.back().direction});
  }
  return orders;
}

namespace {

bool hasOrderedFields(const std::vector<QueryOrder>& orders, const DocumentSnapshot& doc) {
  return std::all_of(orders.begin(), orders.end(), [&](const QueryOrder& o) { return !o.field || doc.get(*o.field); });
}

int compareBy(const QueryOrder& order, const DocumentSnapshot& a, const DocumentSnapshot& b) {
  int c = order.field ? compareCloudValues(*a.get(*order.field), *b.get(*order.field)) : a.id().compare(b.id());
  // Reduced to -1, 0 or 1, because negating the smallest int would overflow.
  c = (c > 0) - (c < 0);
  return order.direction == SortDirection::Descending ? -c : c;
}

int compareDocs(const std::vector<QueryOrder>& orders, const DocumentSnapshot& a, const DocumentSnapshot& b) {
  for (const auto& order : orders) {
    if (int c = compareBy(order, a, b)) return c;
  }
  return 0;
}

}  // namespace

bool answersQuery(const Query& query, const std::vector<QueryOrder>& orders, const DocumentSnapshot& doc) {
  // The direct parent must match, so documents of nested collections stay out.
  if (!doc.exists || !(doc.path.parent() == query.collection())) return false;
  const bool kept = std::all_of(query.filters().begin(), query.filters().end(),
                                [&](const QueryFilter& f) { return matches(f, doc); });
  return kept && hasOrderedFields(orders, doc);
}

void checkQueryCursor(const Query& query, const std::vector<QueryOrder>& orders) {
  if (query.cursor() && !hasOrderedFields(orders, *query.cursor())) {
    throw CloudException(cloud_code::kInvalidArgument, "the query cursor lacks a field the query orders by");
  }
}

std::vector<DocumentSnapshot> runQuery(const Query& query, std::vector<DocumentSnapshot> candidates) {
  const auto orders = effectiveOrders(query);
  std::vector<DocumentSnapshot> found;
  for (auto& doc : candidates) {
    if (answersQuery(query, orders, doc)) found.push_back(std::move(doc));
  }
  std::sort(found.begin(), found.end(),
            [&](const DocumentSnapshot& a, const DocumentSnapshot& b) { return compareDocs(orders, a, b) < 0; });
  if (const auto& cursor = query.cursor()) {
    // Must come before the search below, which dereferences the cursor's ordered fields.
    checkQueryCursor(query, orders);
    // Finds the first document strictly past the cursor: from 1, 2, 3 with the cursor at 2, only 3
    // stays. The cursor's own document need not be among those found, and when nothing follows it
    // the answer is empty.
    auto after = std::find_if(found.begin(), found.end(),
                              [&](const DocumentSnapshot& doc) { return compareDocs(orders, doc, *cursor) > 0; });
    found.erase(found.begin(), after);
  }
  // Skipped when fewer documents were found than the limit, since the erase would start past the
  // end.
  if (query.limitCount() && found.size() > static_cast<size_t>(*query.limitCount())) {
    found.erase(found.begin() + *query.limitCount(), found.end());
  }
  return found;
}

}  // namespace tamberlo
