#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tamberlo {

struct BuyerAddressParts {
  std::vector<std::string> lines;
  std::string branch;
  bool operator==(const BuyerAddressParts&) const = default;
};

// The non-blank lines of an address, trimmed.
std::vector<std::string> addressLines(std::string_view address);

// A buyer's branch is kept as the first line of the stored address: a
// first line (without brackets) of "สำนักงานใหญ่", or one starting with
// "สาขา" or "สำนักงาน", is the branch; the other lines are the address.
BuyerAddressParts splitBuyerAddressAndBranch(std::string_view address);

}  // namespace tamberlo
