#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "domain/models/sale/sale.hpp"
#include "platform/async/future.hpp"
#include "platform/cloud/document_snapshot.hpp"

namespace tamberlo {

// One page of a report's receipt read: when the page was full, the document
// to continue after, known as soon as the page's documents are in; the
// sales in query order follow once they are read, so that the next page's
// read may run meanwhile.
struct ReportSalesPage {
  Future<std::shared_ptr<std::vector<Sale>>> sales;
  std::optional<DocumentSnapshot> cursor;
};

// Reads the page after the cursor (the first page without one).
using ReportSalesPageReader = std::function<Future<ReportSalesPage>(const std::optional<DocumentSnapshot>& cursor)>;

}  // namespace tamberlo
