#include "services/catalog/trigram_index.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamberlo {
namespace {

std::vector<uint32_t> candidatesOf(const TrigramIndex& index, std::string_view needle) {
  std::vector<uint32_t> found;
  index.forEachCandidate(needle, [&](uint32_t slot) {
    found.push_back(slot);
    return true;
  });
  return found;
}

void rename(TrigramIndex& index, uint32_t slot, std::string_view from, std::string_view to) {
  std::string_view before[] = {from};
  std::string_view after[] = {to};
  index.replace(slot, before, after);
}

// A run a slot's texts lose is only marked in its list and swept later: a
// slot that takes the run back meanwhile must outlive the sweep, and the
// slots that left must be gone after it.
TEST(TrigramIndexTest, ARunTakenBackBeforeTheSweepStaysListedAndTheOthersGo) {
  constexpr uint32_t kSlots = 64;
  constexpr uint32_t kBack = 5;
  TrigramIndex index;
  for (uint32_t slot = 0; slot < kSlots; ++slot) {
    std::string_view texts[] = {"สินค้าเดิม"};
    index.add(slot, texts);
  }
  rename(index, kBack, "สินค้าเดิม", "ขนม");
  rename(index, kBack, "ขนม", "สินค้าเดิม");
  for (uint32_t slot = 0; slot < kSlots; ++slot) {
    if (slot != kBack) rename(index, slot, "สินค้าเดิม", "ขนม");
  }
  EXPECT_EQ(candidatesOf(index, "เดิม"), std::vector<uint32_t>{kBack});
  EXPECT_EQ(candidatesOf(index, "ขนม").size(), size_t(kSlots - 1));
}

}  // namespace
}  // namespace tamberlo
