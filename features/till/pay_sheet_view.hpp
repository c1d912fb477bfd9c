#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/cart_state.hpp"
#include "domain/models/payment_channel.hpp"

namespace tamberlo {

// One committed tender of a split bill.
struct PayTenderLine {
  PaymentChannel channel;
  double amount = 0;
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

  bool splitActive() const { return committedCount > 0; }
  bool hasMember() const;
};

}  // namespace tamberlo
