#pragma once

#include "domain/models/sale/sale.hpp"
#include "platform/async/future.hpp"
#include "services/cloud_sync/cloud_sync_services.hpp"

namespace tamberlo {

// Settles a sale's quantities of the shop's shared-stock products in one
// cloud transaction before its receipt is uploaded: the shared levels move
// by what this version of the sale changes, and the receipt records what it
// applied, so a sale synced again, or twice at once, moves stock once.
// Nothing for the demo shop, shops kept on this device only, and credit
// notes (their own transaction restocks). Throws ReturnError
// "ข้อมูลสต็อกที่ใช้ร่วมกันไม่ถูกต้อง" for a shared product whose patch is not
// shared stock of the shop.
Future<void> syncManagedSaleStock(CloudSyncServices cloud, Sale sale);

}  // namespace tamberlo
