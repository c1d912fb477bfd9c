#pragma once

#include <string>

#include "features/till/pay/pay_sheet_scan_buffer.hpp"
#include "platform/async/future.hpp"

class QKeyEvent;

namespace tamberlo {

class PaySheetHost;
struct PaySheetServices;
struct PaySheetState;

// The pay sheet's hardware keys: the numeric keypad's amount and Enter, and
// the codes a keyboard-wedge scanner types (a coupon or a member card).
class PaySheetKeys {
 public:
  PaySheetKeys(PaySheetHost& sheet, PaySheetState& state, PaySheetServices& services)
      : sheet_(sheet), state_(state), services_(services) {}

  // True when the key was consumed.
  bool onHardwareKey(QKeyEvent* event);

 private:
  void noteMemberScanChar(const std::string& character);
  Future<void> applyPaymentScan(std::string text);
  void applyMemberScan(const std::string& code);

  PaySheetHost& sheet_;
  PaySheetState& state_;
  PaySheetServices& services_;
  PaySheetScanBuffer scan_;
  bool keypadEntry_ = false;
};

}  // namespace tamberlo
