#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "domain/models/sale.hpp"
#include "platform/async/future.hpp"
#include "platform/cloud/document_snapshot.hpp"

namespace tamberlo {

// One page of a report's receipt read: the sales in query order and, when
// the page was full, the document to continue after.
struct ReportSalesPage {
  std::vector<Sale> sales;
  std::optional<DocumentSnapshot> cursor;
};

// Reads the page after the cursor (the first page without one).
using ReportSalesPageReader = std::function<Future<ReportSalesPage>(const std::optional<DocumentSnapshot>& cursor)>;

}  // namespace tamberlo
