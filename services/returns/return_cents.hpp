#pragma once

#include <cstdint>
#include <vector>

namespace tamberlo {

// Satang of a baht amount, halves away from zero. Throws ReturnError
// "ยอดเงินไม่ถูกต้อง" for an amount that is not a finite number of satang.
int64_t moneyCents(double baht);

// Splits total over the weights by the largest remainder: the shares add up
// to total, each proportional to its weight; the leftover satang go to the
// largest remainders, the earlier index first on a tie. Throws ReturnError
// "ข้อมูลยอดขายเดิมไม่ถูกต้อง" for a negative total or weight, or a positive
// total with nothing to weigh it by.
std::vector<int64_t> allocateReturnCents(int64_t total, const std::vector<int64_t>& weights);

}  // namespace tamberlo
