#pragma once

#include <optional>
#include <string>

#include "domain/models/accounting/tax_buyer.hpp"
#include "domain/models/sale/sale.hpp"

namespace tamberlo {

enum class BuyerInvoiceAction { slip, a4, pdf };

// The buyer of a tax invoice as the form shows it and returns it: the five
// texts as typed and the chosen output.
struct BuyerInfo {
  std::string name;
  std::string taxId;
  std::string address;
  std::string branch;
  std::string phone;
  BuyerInvoiceAction action = BuyerInvoiceAction::slip;
  bool operator==(const BuyerInfo&) const = default;
};

// The form's starting values for a sale: its buyer, else its member, the
// stored address split into branch and lines, and, for a stored tax id in
// the shop's book, the book's phone, branch and address where still empty.
BuyerInfo prefilledBuyerInfo(const Sale& sale, const std::optional<TaxBuyer>& booked);

// The address a sale and a document carry: the trimmed branch, then the
// trimmed address, blank ones left out, one per line.
std::string combinedBuyerAddress(const BuyerInfo& info);

// The sale with the submitted buyer; a field blank after trimming keeps
// what the sale held.
Sale withBuyer(const Sale& sale, const BuyerInfo& info);

}  // namespace tamberlo
