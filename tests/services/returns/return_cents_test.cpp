/*
 * Checks the two integer-money helpers under return pricing: allocateReturnCents, which splits a
 * total over weights without losing a unit, and moneyCents, which turns a decimal amount into
 * cents. Both report bad input as a ReturnError with a fixed Thai text, which the tests compare
 * exactly.
 */
#include "services/returns/return_cents.hpp"

#include <cmath>
#include <limits>
#include <numeric>

#include <gtest/gtest.h>

#include "services/returns/return_error.hpp"

namespace tamberlo {
namespace {

struct AllocationCase {
  const char* what;
  int64_t total;
  std::vector<int64_t> weights;
  std::vector<int64_t> shares;
};

class AllocateReturnCentsTest : public testing::TestWithParam<AllocationCase> {};

TEST_P(AllocateReturnCentsTest, SplitsByLargestRemainder) {
  const auto& c = GetParam();
  const auto shares = allocateReturnCents(c.total, c.weights);
  EXPECT_EQ(shares, c.shares);
  EXPECT_EQ(std::accumulate(shares.begin(), shares.end(), int64_t{0}), c.total);
}

// Shares are rounded down first, then leftover units go to the largest remainders. For 5 over {0,
// 3, 0, 3} the exact shares are 2.5 and 2.5; both become 2, and the tie gives the spare unit to
// the earlier line, so 3 and 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, AllocateReturnCentsTest,
    testing::Values(AllocationCase{"tie goes to the earlier line", 100, {1, 1, 1}, {34, 33, 33}},
                    AllocationCase{"largest remainder first", 1, {2, 1}, {1, 0}},
                    AllocationCase{"later line with larger remainder wins", 1, {1, 3}, {0, 1}},
                    AllocationCase{"all zero weights, zero total", 0, {0, 0}, {0, 0}},
                    AllocationCase{"zero weight never takes a leftover unit", 5, {0, 3, 0, 3}, {0, 3, 0, 2}},
                    AllocationCase{"exact split leaves nothing over", 600, {100, 200, 300}, {100, 200, 300}},
                    AllocationCase{"no weights, zero total", 0, {}, {}},
                    // weight × total passes the range of int64 here.
                    AllocationCase{"large bill does not overflow",
                                   4'000'000'000'000,
                                   {3'000'000'000'000, 1'000'000'000'000},
                                   {3'000'000'000'000, 1'000'000'000'000}}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so spaces and
      // commas are replaced.
      std::string name = info.param.what;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(AllocateReturnCentsRefusal, RefusesImpossibleInput) {
  // The weights 5, -1 and 6 add up to the total 10, so a check of the sum alone would let the
  // negative weight through.
  for (const auto& [total, weights] :
       std::vector<std::pair<int64_t, std::vector<int64_t>>>{{5, {0, 0, 0}}, {1, {}}, {-1, {1}}, {10, {5, -1, 6}}}) {
    try {
      allocateReturnCents(total, weights);
      ADD_FAILURE() << "accepted total " << total;
    } catch (const ReturnError& e) {
      EXPECT_STREQ(e.what(), "ข้อมูลยอดขายเดิมไม่ถูกต้อง");
    }
  }
}

TEST(MoneyCents, RoundsHalvesAwayFromZero) {
  EXPECT_EQ(moneyCents(12.345), 1235);  // 1234.5 after scaling
  EXPECT_EQ(moneyCents(-12.345), -1235);
  EXPECT_EQ(moneyCents(0.004), 0);
  EXPECT_EQ(moneyCents(300.01), 30001);
  EXPECT_EQ(moneyCents(0.0), 0);
}

TEST(MoneyCents, RefusesAmountsThatAreNotNumbers) {
  // 1e300 is finite, but scaled to cents it is far beyond int64.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), 1e300}) {
    try {
      moneyCents(bad);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const ReturnError& e) {
      EXPECT_STREQ(e.what(), "ยอดเงินไม่ถูกต้อง");
    }
  }
}

}  // namespace
}  // namespace tamberlo
