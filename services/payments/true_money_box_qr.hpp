#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tamberlo {

// The TrueMoney wallet box: a bill-payment QR with TrueMoney's biller id,
// the merchant code as reference 1 and the branch code as reference 2.
class TrueMoneyBoxQr {
 public:
  static constexpr const char* kBillerId = "010554614953130";

  // ("01" + the merchant code's 19 digits, "30" + the branch code's 19
  // digits) of a TrueMoney box QR, else nothing. Never fails.
  static std::optional<std::pair<std::string, std::string>> read(std::string_view text);
  // FormatError for a bad code or biller id.
  static std::string build(std::string_view billerId, std::string_view merchantCode, std::string_view branchCode);
};

}  // namespace tamberlo
