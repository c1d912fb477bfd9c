#pragma once

#include <functional>
#include <string>
#include <vector>

#include "domain/models/accounting/purchase_tax_entry.hpp"
#include "features/admin/parts/back_office_page_sources.hpp"
#include "features/admin/reports/report_data_holders.hpp"
#include "platform/state/state_holder.hpp"
#include "services/stores/expense_store.hpp"
#include "services/sync/sale_history_lock.hpp"
#include "services/tax/accounting_share_store.hpp"
#include "services/tax/purchase_tax_store.hpp"

namespace tamberlo {

// What the bookkeeping pages reach, each made at its first use.
struct BookkeepingPageStores {
  std::function<ReportDataHolders&()> reports;
  std::function<ExpenseStore&()> expenses;
  // A new store each session; the entries' holder stays.
  std::function<PurchaseTaxStore&()> purchaseTax;
  std::function<StateHolder<std::vector<PurchaseTaxEntry>>&()> purchaseTaxEntries;
  std::function<AccountingShareStore&()> shares;
  // A shop's sales as the device keeps them.
  std::function<std::vector<SaleRow>(const std::string& storeId)> sales;
};

// Registers the accounting share, expenses and purchase tax pages.
void registerBookkeepingPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base,
                              BookkeepingPageStores stores);

}  // namespace tamberlo
