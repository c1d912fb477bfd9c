#pragma once

#include <string_view>
#include <vector>

#include "domain/models/sale/sale.hpp"

namespace tamberlo {

// What a sale took in by one tender, change deducted. The label refers to
// the sale's own label or a constant text, so it lives as long as the sale.
struct ReportPayment {
  PaymentMethod method = PaymentMethod::custom;
  std::string_view label;
  double amount = 0;  // baht
};

// The sale's tenders net of change: the excess over the total is taken from
// the cash payments first, then from the others last to first; a shortfall
// shows as "ไม่ระบุ". A credit note's payments stay as recorded.
std::vector<ReportPayment> reportSettledPayments(const Sale& sale);

// The report name of a tender; a custom or card label is used when it is
// not blank, untrimmed.
std::string_view reportPaymentLabel(const PaymentSplit& payment);

}  // namespace tamberlo
