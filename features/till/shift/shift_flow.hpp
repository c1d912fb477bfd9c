#pragma once

#include <functional>

#include "domain/models/shift/cash_shift.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/time/clock.hpp"
#include "services/settings/till_station_timeline.hpp"

class QWidget;

namespace tamberlo {

class MemorySaleQueue;
class ShiftStore;
class ShopNotificationLog;
class StaffStore;

// What the shift screens read: the session, the shift, staff and sale
// stores, the log, the loop, and the stations this till has sold under
// (its receipt numbers carry them).
struct ShiftFlowServices {
  StateHolder<std::optional<StoreSession>>& session;
  ShiftStore& shifts;
  StaffStore& staff;
  MemorySaleQueue& sales;
  ShopNotificationLog& log;
  Clock& clock;
  Scheduler& scheduler;
  std::function<TillStationTimeline()> stations;
};

// The cash-drawer shift's screens. Each takes the caller's page as its
// context and completes once the page it opened has closed.

// Opens a shift when none is open on this device, else closes the open one.
Future<void> openShiftFlow(QWidget* context, const ShiftFlowServices& services);
// The form titled "เปิดกะ".
Future<void> showOpenShiftSheet(QWidget* context, const ShiftFlowServices& services);
// The form titled "ปิดกะ"; on success the closing report follows over the
// context, and this completes once the report has closed.
Future<void> showCloseShiftSheet(QWidget* context, const ShiftFlowServices& services, CashShift shift);
// The form titled "เงินเข้าออก" over the open shift; a notice without one.
Future<void> showCashMoveSheet(QWidget* context, const ShiftFlowServices& services);

}  // namespace tamberlo
