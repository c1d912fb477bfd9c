/*
 * Moves buyer details between a sale and the tax invoice form. prefilledBuyerInfo splits the
 * sale's single address text into branch and address, and combinedBuyerAddress joins them again
 * when withBuyer writes the form back. Values on the sale take precedence over those in the shop's
 * book.
 */
#include "services/bills/buyer_info.hpp"

#include "domain/models/common/record_text.hpp"
#include "services/print/receipts/buyer_address.hpp"

namespace tamberlo {

namespace {

// Order is priority: buyer details are listed before the member's, and an empty text counts as
// absent.
std::string firstFilled(std::initializer_list<const OptionalText*> texts) {
  for (const OptionalText* text : texts) {
    if (*text && !text->value().empty()) return **text;
  }
  return {};
}

// The break goes before every line but the first, so "a" and "b" give "a\nb" with no trailing
// break.
std::string joinedLines(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined += (joined.empty() ? "" : "\n") + line;
  return joined;
}

}  // namespace

BuyerInfo prefilledBuyerInfo(const Sale& sale, const std::optional<TaxBuyer>& booked) {
  const std::string stored = sale.buyerAddress.value_or("");
  const BuyerAddressParts parts = splitBuyerAddressAndBranch(stored);
  BuyerInfo info;
  info.phone = trimWhitespace(firstFilled({&sale.buyerPhone, &sale.memberPhone}));
  info.branch = parts.branch;
  info.address = joinedLines(parts.lines);
  if (booked) {
    // Each field is filled on its own, so a sale with a phone but no branch keeps its phone and
    // takes the book's branch.
    if (info.phone.empty()) info.phone = trimWhitespace(booked->phone);
    if (info.branch.empty()) info.branch = trimWhitespace(booked->branch);
    if (info.address.empty()) info.address = trimWhitespace(booked->address);
  }
  info.name = firstFilled({&sale.buyerName, &sale.memberName});
  info.taxId = sale.buyerTaxId.value_or("");
  if (info.address.empty()) info.address = stored;
  return info;
}

std::string combinedBuyerAddress(const BuyerInfo& info) {
  std::vector<std::string> lines;
  for (const std::string& part : {trimWhitespace(info.branch), trimWhitespace(info.address)}) {
    if (!part.empty()) lines.push_back(part);
  }
  return joinedLines(lines);
}

Sale withBuyer(const Sale& sale, const BuyerInfo& info) {
  auto given = [](const std::string& text) -> std::optional<std::string> {
    const std::string trimmed = trimWhitespace(text);
    return trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed);
  };
  // Branch and address share one stored field, so submitting only a branch replaces the whole
  // former address with it.
  return sale.copyWith({.buyerName = given(info.name),
                        .buyerTaxId = given(info.taxId),
                        .buyerAddress = given(combinedBuyerAddress(info)),
                        .buyerPhone = given(info.phone)});
}

}  // namespace tamberlo
