// Sale completion: the cart and its tenders become a stored sale.
#include "core/shell_errors.hpp"
#include "features/till/till_controller.hpp"

namespace tamberlo {

Future<Sale> TillController::completeSale(std::vector<PaymentSplit>, std::optional<bool>, double,
                                          CompleteSaleOptions) {
  return Future<Sale>::failed(StateError("บันทึกบิลไม่สำเร็จ"));
}

}  // namespace tamberlo
