/*
 * Cuts a stored address into clean lines and takes a leading branch line off them, looking for it
 * after blank lines are dropped.
 */
#include "services/print/receipts/buyer_address.hpp"

#include <algorithm>

#include "domain/models/common/record_text.hpp"

namespace tamberlo {

std::vector<std::string> addressLines(std::string_view address) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= address.size()) {
    // Clamping npos to the size matters: end + 1 would otherwise wrap to 0 and the loop would
    // start over.
    const size_t end = std::min(address.find_first_of("\r\n", start), address.size());
    std::string piece = trimWhitespace(address.substr(start, end - start));
    if (!piece.empty()) lines.push_back(std::move(piece));
    start = end + 1;
  }
  return lines;
}

BuyerAddressParts splitBuyerAddressAndBranch(std::string_view address) {
  std::vector<std::string> lines = addressLines(address);
  if (lines.empty()) return {};
  std::string first = lines.front();
  // Works on a copy, so an ordinary first line keeps its brackets; "(สาขา 2)" becomes the branch
  // "สาขา 2".
  std::erase_if(first, [](char c) { return c == '(' || c == ')'; });
  first = trimWhitespace(first);
  if (first == "สำนักงานใหญ่" || first.starts_with("สาขา") || first.starts_with("สำนักงาน")) {
    lines.erase(lines.begin());
    return {std::move(lines), std::move(first)};
  }
  return {std::move(lines), ""};
}

}  // namespace tamberlo
