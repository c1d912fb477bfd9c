#pragma once

#include <string>

#include "platform/async/future.hpp"
#include "platform/codec/bytes.hpp"

class QWidget;

namespace tamberlo {

// What the QR popup of the pay sheet shows.
struct PayQrPopupContent {
  Bytes png;
  std::string label;
  std::string name;
  double amount = 0;
  bool paotangBill = false;
  bool paotangImage = false;

  std::string title() const;
  std::string hint() const;
  std::string payee() const;
};

// The QR for the customer to scan, over the sheet; a tap outside closes it.
// Done once it has closed.
Future<void> showPayQrPopup(QWidget* context, PayQrPopupContent content);

}  // namespace tamberlo
