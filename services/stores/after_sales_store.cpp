/*
 * Binds the shared list store to after-sales tickets by fixing its preferences key, its cloud
 * document and updatedAt as both sort key and merge time; the behaviour itself is the base
 * class's.
 */
#include "services/stores/after_sales_store.hpp"

#include "core/pref_keys.hpp"

namespace tamberlo {

AfterSalesStore::AfterSalesStore(Preferences& preferences, AccountDeletionLocalFence& fence, ShopCloudSync& sync,
                                 const Clock& clock, Logger& logger)
    : ListStore({.key = std::string(pref_keys::kAfterSales),
                 .orderBy = &AfterSalesTicket::updatedAt,
                 .document = {"shopAfterSales", "cases", "afterSales", "after_sales_v1"},
                 .mergeTimeField = "updatedAt"},
                preferences, fence, sync, clock, logger) {}

}  // namespace tamberlo
