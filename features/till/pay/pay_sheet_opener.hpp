#pragma once

#include "features/till/pay/pay_sheet_services.hpp"
#include "platform/async/future.hpp"

class QWidget;

namespace tamberlo {

// Pushes the pay sheet as a full page on the navigator around `context`;
// done once the page has closed. The route never pops by itself: a refused
// back reaches the sheet. Fails without a navigator.
Future<void> openPaySheet(QWidget* context, PaySheetServices services);

}  // namespace tamberlo
