#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tamberlo {

// A government co-payment split in satang: the government pays 60 %, the
// customer 40 %.
struct ThaiHelpSplit {
  int64_t customer = 0;
  int64_t government = 0;
  int64_t total = 0;

  bool operator==(const ThaiHelpSplit&) const = default;
};

// Baht typed as 1 to 9 digits with at most two decimals after an optional
// point ("12." is 12 baht), in satang; none for any other text.
std::optional<int64_t> parseSplitAmount(const std::string& text);

// The customer's part is two thirds of the government's, to the nearest
// satang. Throws std::invalid_argument for a negative amount.
ThaiHelpSplit calculateFromGovernment(int64_t satang);

// The satang amount in baht as "#,##0.##": 166667 → "1,666.67".
std::string formatThaiHelpBaht(int64_t satang);

// The customer display's four lines for a government amount in satang.
std::string thaiHelpDisplayMessage(int64_t governmentSatang);

}  // namespace tamberlo
