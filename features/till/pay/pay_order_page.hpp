#pragma once

#include <functional>
#include <optional>

#include "features/till/pay/pay_sheet_actions.hpp"
#include "features/till/pay/pay_sheet_view.hpp"
#include "platform/async/future.hpp"

class QWidget;

namespace tamberlo {

class HttpClient;
class TillController;
struct TillSharedState;

// The phone arrangement's order details: the pay sheet's order sidebar,
// dense and full screen. Each action first closes the page, then runs the
// sheet's handler. It follows the cart, the delivery fee and the catalogue,
// and reads the sheet's entry and tenders through `view` at every rebuild;
// none once the sheet has gone.
Future<void> openPayOrderPage(QWidget* context, TillSharedState& shared, TillController& cart, HttpClient* images,
                              std::function<std::optional<PaySheetView>()> view, PaySheetActions sheet);

}  // namespace tamberlo
