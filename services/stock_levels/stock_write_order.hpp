#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/storage/preferences.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// Local stock writes are ordered by a sequence that only grows on this
// device, not by the wall clock, which may be set back or stand still. A
// level row carries the sequence of its write; a write of a product patch's
// stock on this device leaves a mark with its sequence, the patch's stamp
// and the stock it set. Between a row and a patch its mark names, the later
// write stands. Rows and patches written before there were sequences, and
// patches a pull brought (no mark names them), go by the stamps.

// The mark a local write of a patch's stock leaves for its product.
struct StockEditMark {
  int64_t seq = 0;
  std::string updatedAt;
  double stock = 0;
};
using StockEditMarks = std::unordered_map<std::string, StockEditMark>;

// A product's level as the ledger last stored it, when, and the order of
// its write on this device.
struct StoredStockLevel {
  double level = 0;
  DateTime at;
  std::optional<int64_t> seq;
  // The product's patch stock as last written here, when there is a mark.
  std::optional<StockEditMark> mark;
};

// The next sequence, staged into the store's next write (whatever writes
// it), so that nothing it orders is ever stored without it; none when the
// store takes no writes.
std::optional<int64_t> nextStockWriteSequence(Preferences& preferences);

std::string stockEditMarksKey(std::string_view storeId);
// Every mark of the stored text; nothing from a text that does not read.
StockEditMarks decodeStockEditMarks(std::string_view text);
// A product whose patch stock a write sets: the patch's stamp and stock.
struct StockEdit {
  std::string productId;
  std::string updatedAt;
  double stock = 0;
};
// The stored marks text with the edits' marks set at `seq`.
std::string withStockEditMarks(std::string_view stored, int64_t seq, const std::vector<StockEdit>& edits);

// Whether the stored level stands over a patch with this stamp and stock:
// by the sequence where the row has one and the product's mark is of this
// very patch, else when the row is newer than the stamp (or the stamp does
// not read).
bool storedLevelStands(const StoredStockLevel& stored, const std::optional<std::string>& patchStamp,
                       std::optional<double> patchStock);

}  // namespace tamberlo
