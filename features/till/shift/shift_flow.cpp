/*
 * Routes the cash-drawer screens according to whether the device has an open shift. The store is
 * loaded before it is asked, then the open, close or cash-move form is pushed over the caller's
 * page. Closing chains on to the report, and the returned futures complete when the last page in
 * the chain has gone.
 */
#include "features/till/shift/shift_flow.hpp"

#include "features/till/shift/cash_move_sheet.hpp"
#include "features/till/shift/shift_close_sheet.hpp"
#include "features/till/shift/shift_open_sheet.hpp"
#include "features/till/shift/shift_report_dialog.hpp"
#include "services/shift/shift_store.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"

namespace tamberlo {
namespace {

// The device's open shift once the store has loaded.
Future<std::optional<CashShift>> activeShift(ShiftStore& store) {
  // Asking before the load has finished could miss a stored shift and offer to open a second one.
  return store.hydrate().then([&store] { return store.active(); });
}

}  // namespace

Future<void> openShiftFlow(QWidget* context, const ShiftFlowServices& services) {
  return activeShift(services.shifts).then([context, services](const std::optional<CashShift>& active) {
    return active ? showCloseShiftSheet(context, services, *active) : showOpenShiftSheet(context, services);
  });
}

Future<void> showOpenShiftSheet(QWidget* context, const ShiftFlowServices& services) {
  // The form's result is dropped, so opening a shift and cancelling complete alike.
  return pushPosForm<bool>(context, "เปิดกะ", new ShiftOpenSheet(services)).then([](const std::optional<bool>&) {});
}

Future<void> showCloseShiftSheet(QWidget* context, const ShiftFlowServices& services, CashShift shift) {
  // The station timeline is fetched as the form is built and stays fixed while it is open.
  return pushPosForm<CashShift>(context, "ปิดกะ", new ShiftCloseSheet(services, shift, services.stations()))
      .then([context, services](const std::optional<CashShift>& closed) {
        // No shift comes back when the form is dismissed, so no report follows.
        if (!closed) return Future<void>::done();
        return showShiftReportDialog(context, *closed, services.clock.now());
      });
}

Future<void> showCashMoveSheet(QWidget* context, const ShiftFlowServices& services) {
  return activeShift(services.shifts).then([context, services](const std::optional<CashShift>& active) {
    // Cash moves belong to a shift, so without one the user gets a notice and the future completes
    // at once.
    if (!active) {
      PosNotice::of(context)->showSnackBar({.text = "ยังไม่ได้เปิดกะ — เปิดกะก่อนเบิกกะเงิน"});
      return Future<void>::done();
    }
    return pushPosForm<CashShift>(context, "เงินเข้าออก", new CashMoveSheet(services, *active))
        .then([](const std::optional<CashShift>&) {});
  });
}

}  // namespace tamberlo
