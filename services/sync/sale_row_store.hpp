#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/account_deletion_local_fence.hpp"
#include "platform/async/future.hpp"
#include "platform/storage/preferences.hpp"
#include "services/sync/sale_history_lock.hpp"
#include "services/sync/sale_key.hpp"

namespace tamberlo {

// The sale history as stored: one preference value per sale, the JSON text
// of Sale::toJson under the row prefix and the sale key's suffix. Each row is
// a shop record of its own for the write fence and the deleted-shop clean-up.
class SaleRowStore {
 public:
  SaleRowStore(Preferences& preferences, AccountDeletionLocalFence& fence) : preferences_(preferences), fence_(fence) {}

  static std::string keyFor(const SaleKey& key);
  // The stored text of a sale: Sale::toJson with a space after every true,
  // so that each flag takes as many bytes on as off. A row whose flag turns
  // on keeps its length, and the file rewrites it in place, only the pages
  // whose bytes changed; a row of another length leaves its overflow pages
  // to the free list and takes new ones, a few more pages in the commit.
  static std::string textOf(const Sale& sale);
  static bool isRow(std::string_view prefKey);

  // What storage holds under one sale key.
  struct Stored {
    bool present = false;  // some value is stored under the key
    SaleRow sale;          // null when absent or unreadable
    std::string text;      // as stored
    bool unreadable() const { return present && !sale; }
  };
  Stored read(const SaleKey& key) const;
  bool contains(const SaleKey& key) const { return preferences_.containsKey(keyFor(key)); }
  // Every row key, in store order.
  std::vector<std::string> keys() const;
  // The stored rows as texts, a page at a time, in store order (see
  // Preferences::stringsWithPrefix).
  Preferences::TextPage readPage(int64_t from, size_t limit) const;
  // The sales of the stored rows that read as a sale filed under their very
  // key, with that key. Touches nothing shared, so a worker thread may run it.
  struct Decoded {
    SaleKey key;
    SaleRow sale;
  };
  static std::vector<Decoded> decode(const std::vector<std::pair<std::string, std::string>>& rows);
  static std::optional<Decoded> decodeRow(std::string_view prefKey, std::string_view text);
  // The stored rows after the cursor `from` read on worker threads, in up to
  // `parts` scans (see Preferences::textScans); none when the store cannot
  // be read so.
  std::vector<Preferences::TextScan> scans(int64_t from, size_t parts) const;

  // Stores the rows in one transaction, each row passed through the write
  // fence. Answers per row whether the fence refused it (its shop is
  // fenced); fails with StateError(`failure`) when storage refuses the write.
  Future<std::vector<bool>> write(const std::vector<SaleRow>& rows, std::string failure = "บันทึกประวัติขายในเครื่องไม่สำเร็จ");
  // As write, but each row waits for the store's next write, whatever makes
  // it, or its close, and is stored only over the text it was read as (see
  // Preferences::stageOver); reads see it at once.
  struct Over {
    SaleRow row;
    std::string read;
  };
  Future<std::vector<bool>> stageOver(const std::vector<Over>& rows, std::string failure);
  bool remove(const SaleKey& key);

 private:
  Preferences& preferences_;
  AccountDeletionLocalFence& fence_;
};

}  // namespace tamberlo
