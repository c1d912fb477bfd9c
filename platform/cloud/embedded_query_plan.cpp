#include "platform/cloud/embedded_query_plan.hpp"

#include <algorithm>

#include "platform/cloud/embedded_query_engine.hpp"
#include "platform/cloud/embedded_value_key.hpp"

namespace tamberlo {
namespace {

// The smallest key after `key`.
std::string justAfter(std::string key) {
  key += '\0';
  return key;
}

// Narrows [from, to) to the keys `filter` can match.
void narrow(IndexScan& scan, const QueryFilter& filter) {
  const std::string key = valueOrderKey(filter.value);
  const char kind = valueKindByte(filter.value);
  std::string from = std::string(1, kind), to = std::string(1, static_cast<char>(kind + 1));
  switch (filter.op) {
    case FilterOp::Equal:
      from = key;
      to = justAfter(key);
      break;
    case FilterOp::LessThan:
      to = key;
      break;
    case FilterOp::LessThanOrEqual:
      to = justAfter(key);
      break;
    case FilterOp::GreaterThan:
      from = justAfter(key);
      break;
    case FilterOp::GreaterThanOrEqual:
      from = key;
      break;
  }
  scan.from = std::max(scan.from, from);
  scan.to = std::min(scan.to, to);
}

// The cursor's key bounds the scan; ties on it go by path.
void startAfter(IndexScan& scan, std::string key, const DocumentSnapshot& cursor) {
  if (scan.direction == SortDirection::Ascending) {
    scan.from = std::max(scan.from, key);
  } else {
    scan.to = std::min(scan.to, justAfter(key));
  }
  scan.after = IndexScan::Position{std::move(key), cursor.path.path()};
}

const QueryFilter* equalityFilter(const Query& query) {
  const auto& filters = query.filters();
  const auto it =
      std::find_if(filters.begin(), filters.end(), [](const QueryFilter& f) { return f.op == FilterOp::Equal; });
  return it == filters.end() ? nullptr : &*it;
}

}  // namespace

std::optional<IndexScan> planIndexScan(const Query& query) {
  const auto orders = effectiveOrders(query);
  checkQueryCursor(query, orders);
  IndexScan scan{.direction = orders.front().direction};
  if (orders.front().field) {
    // After the first field only the id may break ties, in the same direction.
    if (!(orders.size() >= 2 && !orders[1].field && orders[1].direction == scan.direction)) return std::nullopt;
    scan.field = orders.front().field;
    for (const auto& f : query.filters()) {
      if (f.field == *scan.field) narrow(scan, f);
    }
    if (const auto& cursor = query.cursor()) startAfter(scan, valueOrderKey(*cursor->get(*scan.field)), *cursor);
    return scan;
  }
  // By id alone: an equality filter's index holds the few documents that
  // can match, already by path.
  if (const QueryFilter* equal = equalityFilter(query)) {
    scan.field = equal->field;
    narrow(scan, *equal);
  }
  if (const auto& cursor = query.cursor()) startAfter(scan, scan.from, *cursor);
  return scan;
}

}  // namespace tamberlo
