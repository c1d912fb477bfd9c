#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "domain/models/sale/cart_line.hpp"
#include "domain/models/sale/sale.hpp"

namespace tamberlo {

// Quantities to return now, by line id, in the order the user picked them.
// Each line id appears once.
using ReturnQuantities = std::vector<std::pair<std::string, double>>;

// The exact price of one return of part of a bill, in satang.
struct ReturnQuote {
  // One per requested line, in request order: negative quantity, the refund
  // per unit as price, no discount.
  std::vector<CartLine> lines;
  int64_t refundCents = 0;  // VAT included
  int64_t vatCents = 0;
  int64_t previousCreditNetCents = 0;  // credited by earlier returns, VAT excluded
  // The bill's cumulative returned quantities after this return.
  std::map<std::string, double> returnedQuantities;
};

// A line that can go back: goods, not a counter service ("svc_") or an
// internal line ("_", such as the delivery fee), with a positive quantity.
bool returnableLine(const CartLine& line);

// Prices the return of the requested quantities of a bill. The bill's
// discount, total and VAT are spread over its lines in satang, and each part
// takes the difference of rounded cumulative shares, so returning a line in
// several parts refunds exactly what returning it at once would. Throws
// ReturnError with the Thai reason when the bill or the request cannot be
// returned.
ReturnQuote quoteSaleReturn(const Sale& sale, const ReturnQuantities& requested);

}  // namespace tamberlo
