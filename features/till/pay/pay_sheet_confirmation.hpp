#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "domain/models/payments/payment_channel.hpp"
#include "platform/async/future.hpp"
#include "services/sale/sale_request.hpp"

namespace tamberlo {

class PaySheetHost;
class PaySheetQrFlow;
struct PaySheetServices;
struct PaySheetState;

// The pay sheet's confirmation: its entry becomes one request to the till,
// the till's answer is shown.
class PaySheetConfirmation {
 public:
  PaySheetConfirmation(PaySheetHost& sheet, PaySheetState& state, PaySheetServices& services, PaySheetQrFlow& qr)
      : sheet_(sheet), state_(state), services_(services), qr_(qr) {}

  Future<void> confirm();

 private:
  TillSaleRequest saleRequest(TillSaleCover cover);
  TillTenders oneTender(const PaymentChannel& channel, int64_t dueSatang) const;
  TillTenders splitTenders(int64_t dueSatang) const;
  TillCardCharge cardCharge(const PaymentChannel& channel, double due);
  // Charges the terminal behind its wait dialog.
  Future<EdcChargeResult> chargeCard(EdcProvider provider, PaymentChannel channel, std::string storeId, double due);
  CompleteSaleOptions customReceiptOptions(const PaymentChannel& channel, double entered) const;
  // Shows the transfer QR to the customer, then reads the receipt's QR options again.
  Future<TillTenders> showTransferQr(TillTenders settled, PaymentChannel channel, double due, double entered);
  void showSaleAnswer(const TillSaleAnswer& answer, const PaymentChannel& channel, bool split);
  std::optional<std::string> validateMemberCredit(int64_t amount) const;
  void showCardSettingsDialog(const std::string& refusal);

  PaySheetHost& sheet_;
  PaySheetState& state_;
  PaySheetServices& services_;
  PaySheetQrFlow& qr_;
};

}  // namespace tamberlo
