#pragma once

#include <string>

#include "platform/async/future.hpp"

class QWidget;

namespace tamberlo {

class StatusHeaderButton;

// What the device dialog shows as read when it opened.
struct DeviceStatusDialogFacts {
  std::string storeName;
  int pendingBills = 0;
};

// The device status dialog over the button's rows; a re-check refreshes the
// button and the dialog follows. Completes with true when the cashier asked
// for the back office.
Future<bool> showDeviceStatusDialog(QWidget* context, StatusHeaderButton* button, DeviceStatusDialogFacts facts);

}  // namespace tamberlo
