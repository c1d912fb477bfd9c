#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/payments/payment_channel.hpp"
#include "domain/models/sale/cart_state.hpp"

namespace tamberlo {

// One committed tender of a split bill, in whole satang as its entry read.
struct PayTenderLine {
  PaymentChannel channel;
  int64_t satang = 0;

  double amount() const { return static_cast<double>(satang) / 100.0; }
};

// The figures of one build of the pay sheet, worked out from its state.
struct PaySheetView {
  bool phone = false;
  const CartState* cart = nullptr;
  double billTotal = 0;
  std::string receivedText;  // as the received box shows it
  std::vector<PaymentChannel> channels;
  PaymentChannel channel;
  std::optional<std::string> message;
  bool covered = false;
  bool busy = false;
  bool done = false;
  double paid = 0;
  double paidTotal = 0;
  double remaining = 0;
  double change = 0;
  bool hasInput = false;
  std::vector<PayTenderLine> tenderLines;  // the committed ones, then the entry's
  int committedCount = 0;
  std::string promptPayId;
  bool printQrOnSlip = false;
  bool qrReady = false;
  std::optional<std::string> memberName;
  std::optional<std::string> memberPhone;
  std::optional<int64_t> memberPoints;
  bool memberRecord = false;  // the cart's member is in the shop's list
  bool printingCard = false;

  bool splitActive() const { return committedCount > 0; }
  bool hasMember() const;
  // Name, phone and points, each only when present, joined with " · ".
  std::string memberLabel() const;
};

}  // namespace tamberlo
