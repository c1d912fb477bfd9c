#pragma once

#include <string>
#include <vector>

#include "services/reports/shop_report_kind.hpp"

namespace tamberlo {

// The cloud collections a report kind needs besides sales; none for most.
std::vector<std::string> reportCollections(ShopReportKind kind);

// Whether a report kind is built from sales.
bool reportNeedsSales(ShopReportKind kind);

}  // namespace tamberlo
