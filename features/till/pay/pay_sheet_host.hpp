#pragma once

#include <optional>
#include <string>

#include "domain/models/payments/payment_channel.hpp"
#include "features/till/pay/pay_split.hpp"
#include "platform/async/future.hpp"

class QWidget;

namespace tamberlo {

// What the pay sheet's flows ask of the sheet: to show its state again, its
// sounds and customer display, the bill's figures and the page's own steps.
class PaySheetHost {
 public:
  virtual ~PaySheetHost() = default;

  // The page, for dialogs and notices over it.
  virtual QWidget* widget() = 0;
  // Shows the state as it stands now.
  virtual void changed() = 0;
  virtual void tap() = 0;
  // The cart view of the bill on the customer display.
  virtual void restorePayCustomerDisplay() = 0;
  virtual std::string shopId() const = 0;
  virtual bool isOwner() const = 0;
  virtual double billTotal() const = 0;
  virtual PaymentChannel currentChannel() const = 0;
  virtual pay_split::SplitContext splitContext() const = 0;
  virtual void finishSale(const std::string& receiptNo, double change, std::optional<std::string> message) = 0;
  virtual Future<void> confirm() = 0;
  virtual Future<void> openEdcSettings() = 0;
  virtual void appendKey(const std::string& key) = 0;
  virtual void backspace() = 0;
  virtual void closePay() = 0;
  virtual void onSystemBack() = 0;
};

}  // namespace tamberlo
