/*
 * Maps sale statuses to their stored names and back through one table, so a name that is written
 * reads back as the same status.
 */
#include "domain/models/sale/sale_status.hpp"

#include <utility>

#include "domain/models/common/json_read.hpp"

namespace tamberlo {
namespace {

// A new status needs a row here, since writing, reading and log text all depend on this table.
constexpr std::pair<SaleStatus, const char*> kSaleStatusNames[] = {
    {SaleStatus::active, "active"},
    {SaleStatus::voided, "voided"},
};

}  // namespace

const char* toName(SaleStatus status) { return json::enumName(status, kSaleStatusNames); }

SaleStatus saleStatusFromName(std::string_view name, SaleStatus fallback) {
  return json::enumFromName(name, kSaleStatusNames, fallback);
}

std::string toLogText(SaleStatus status) { return std::string("SaleStatus.") + toName(status); }

}  // namespace tamberlo
