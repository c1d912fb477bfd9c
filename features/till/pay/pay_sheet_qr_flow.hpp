#pragma once

#include <optional>
#include <string>

#include "domain/models/payments/payment_channel.hpp"
#include "platform/async/future.hpp"
#include "platform/codec/bytes.hpp"

namespace tamberlo {

class PaySheetHost;
struct PaySheetServices;
struct PaySheetState;

// The pay sheet's QR payments: which channels have a picture or a merchant
// QR, and the QR shown to the customer and over the sheet.
class PaySheetQrFlow {
 public:
  PaySheetQrFlow(PaySheetHost& sheet, PaySheetState& state, PaySheetServices& services)
      : sheet_(sheet), state_(state), services_(services) {}

  // Reads which channels have a picture and the merchant QR payloads.
  Future<void> refreshTransferQrFlag();
  Future<void> openPromptPayQrAgain();
  Future<void> openTransferQr();
  Future<void> pushTransferQrToCustomerDisplay(double amount);
  bool canUseImageQr(const PaymentChannel& channel) const;
  bool imageQrReady() const;
  bool merchantQr() const;

 private:
  std::optional<double> promptPayQrAmount() const;
  Future<void> pushPromptPayQrToCustomerDisplay(double amount);
  Future<void> showQrPopup(Bytes png, std::string label, std::string name, double amount, bool paotangBill,
                           bool paotangImage);

  PaySheetHost& sheet_;
  PaySheetState& state_;
  PaySheetServices& services_;
};

}  // namespace tamberlo
