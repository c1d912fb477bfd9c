#include "services/sync/sale_row_store.hpp"

#include <gtest/gtest.h>

#include "services/sync/sale_queue.hpp"
#include "services/sync/stored_sale.hpp"
#include "tests/support/sale_queue_world.hpp"

namespace tamberlo {
namespace {

// A row's text reads back as its sale and takes as many bytes whatever its
// flags, so a flag that turns on rewrites the row in place; a true inside a
// text is left as it is.
TEST(SaleRowStoreTest, ARowTakesTheSameBytesWhateverItsFlags) {
  Sale sale = testing::sampleSale("s1", "0812223333", R"(แก้ว "true" \"true)");
  sale.lines.front().name = R"(น้ำ true,"x":true)";
  struct Flags {
    bool cloudSynced;
    bool stockApplied;
    bool receiptPrinted;
  };
  const std::vector<Flags> cases = {{false, false, false}, {false, true, false}, {true, true, false},
                                    {false, true, true},   {true, true, true},   {true, false, false}};
  const size_t bytes = SaleRowStore::textOf(sale).size();
  for (const Flags& flags : cases) {
    SCOPED_TRACE(::testing::Message() << flags.cloudSynced << flags.stockApplied << flags.receiptPrinted);
    const Sale flagged = sale.copyWith(
        {.cloudSynced = flags.cloudSynced, .stockApplied = flags.stockApplied, .receiptPrinted = flags.receiptPrinted});
    const std::string text = SaleRowStore::textOf(flagged);
    EXPECT_EQ(text.size(), bytes);
    const SaleRow read = decodeStoredSale(text);
    ASSERT_TRUE(read);
    EXPECT_TRUE(MemorySaleQueue::sameReceipt(*read, flagged));
    EXPECT_EQ(read->soldBy, R"(แก้ว "true" \"true)");
    EXPECT_EQ(read->lines.front().name, R"(น้ำ true,"x":true)");
  }
}

}  // namespace
}  // namespace tamberlo
