/*
 * Converts baht to whole satang and splits satang amounts so that rounding neither loses nor adds
 * any.
 */
#include "services/returns/return_cents.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "domain/models/common/money.hpp"
#include "services/returns/return_error.hpp"

namespace tamberlo {
namespace {

// Beyond this the satang no longer fit in int64; no till amount comes near.
constexpr double kMaxBaht = 9.0e16;

// weight × total overflows int64 for large bills, so products are kept wide.
using Wide = __int128;

}  // namespace

int64_t moneyCents(double baht) {
  if (!std::isfinite(baht) || std::fabs(baht) > kMaxBaht) throw ReturnError("ยอดเงินไม่ถูกต้อง");
  return bahtToSatang(baht);
}

std::vector<int64_t> allocateReturnCents(int64_t total, const std::vector<int64_t>& weights) {
  const bool negativeWeight = std::any_of(weights.begin(), weights.end(), [](int64_t w) { return w < 0; });
  const Wide sum = std::accumulate(weights.begin(), weights.end(), Wide{0});
  if (total < 0 || negativeWeight || (total >= 1 && sum == 0)) throw ReturnError("ข้อมูลยอดขายเดิมไม่ถูกต้อง");

  std::vector<int64_t> shares(weights.size(), 0);
  // Only a zero total gets here with a zero sum; returning now avoids dividing by zero.
  if (sum == 0) return shares;

  std::vector<Wide> remainders(weights.size());
  int64_t given = 0;
  for (size_t i = 0; i < weights.size(); ++i) {
    // The division rounds down: 100 over weights 1, 1, 1 gives 33 each with remainder 1, and the
    // one leftover satang makes the first share 34.
    const Wide product = Wide{weights[i]} * total;
    shares[i] = static_cast<int64_t>(product / sum);
    remainders[i] = product % sum;
    given += shares[i];
  }

  std::vector<size_t> order(weights.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return remainders[a] > remainders[b]; });
  // The remainders add up to leftover × sum and each is below sum, so leftover is smaller than the
  // count of weights and order[k] stays in range.
  const auto leftover = static_cast<size_t>(total - given);
  for (size_t k = 0; k < leftover; ++k) ++shares[order[k]];
  return shares;
}

}  // namespace tamberlo
