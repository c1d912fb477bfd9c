#pragma once

#include <functional>

#include "domain/models/sale/held_bill.hpp"
#include "platform/async/future.hpp"

class QWidget;

namespace tamberlo {

class HeldBillsNotifier;

// The held bills of a shop, newest first, each with "เรียก"; rebuilt while
// the list changes. `recall` runs for the chosen bill and closes the dialog.
Future<void> showTillHeldBillsDialog(QWidget* context, HeldBillsNotifier& held, std::string storeId,
                                     std::function<void(const HeldBill&)> recall);

// "คีย์ลัดคีย์บอร์ด": the till's keys, one row each.
Future<void> showTillShortcutsDialog(QWidget* context);

}  // namespace tamberlo
