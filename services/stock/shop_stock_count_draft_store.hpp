#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/storage/serial_chain.hpp"
#include "platform/storage/preferences.hpp"
#include "services/cloud_sync/cloud_sync_services.hpp"
#include "services/cloud_sync/shop_cloud_sync.hpp"
#include "services/stock/stock_count_applied_marks.hpp"
#include "services/stock/stock_count_draft.hpp"

namespace tamberlo {

// The shop's stock count in progress, kept on the device and shared with the
// shop's other devices through one cloud document whose lines every push
// replaces; a pull merges by line time, the newer line winning and a tie
// going to the cloud. One shop's changes run one after another, so quick
// lines never overwrite each other; so do its pushes, each sending the draft
// as it is when it starts. Lines a save applied are marked, here and beside
// the cloud's lines, and every merge drops the lines a mark covers, so a
// count is applied once even when a clear does not reach every device.
// Each push reads the cloud's marks and writes them back with the device's
// in one transaction, so no write, however late, takes a mark away.
// Nothing here fails: problems leave a debug line.
class ShopStockCountDraftStore {
 public:
  ShopStockCountDraftStore(CloudSyncServices services, Preferences& preferences);

  static std::string keyOf(std::string_view storeId);

  // The local draft; empty for no shop, no record or a record that does not
  // read (one line of wrong types empties it).
  Future<StockCountDraft> load(std::string storeId);
  // Sets the product's line, or removes it when the line is empty; then pushes.
  Future<void> upsertLine(std::string storeId, StockCountDraftLine line);
  // Many lines as one change and one push.
  Future<void> upsertLines(std::string storeId, std::vector<StockCountDraftLine> lines);
  Future<void> saveAll(std::string storeId, StockCountDraft draft);
  // Removes the local record and pushes an empty draft.
  Future<void> clear(std::string storeId);
  // Marks the lines a save applied and drops the lines the marks cover,
  // keeping lines entered since; then pushes.
  Future<void> markApplied(std::string storeId, std::vector<StockCountDraftLine> applied);
  Future<StockCountAppliedMarks> appliedMarks(std::string storeId);
  static std::string appliedKeyOf(std::string_view storeId);
  Future<ShopCloudSyncResult> pullFromCloud(std::string storeId);
  Future<void> pushToCloud(std::string storeId);

  // The local lines, with each cloud line taking the place of a local one
  // that is not strictly newer.
  static StockCountDraft merge(const StockCountDraft& local, const StockCountDraft& cloud);

 private:
  StockCountDraft readLocal(const std::string& shop);
  // Kept in memory once read: every write filters by them.
  const StockCountAppliedMarks& marksOf(const std::string& shop);
  Future<void> writeMarks(std::string shop, StockCountAppliedMarks marks);
  StockCountDraft withoutApplied(const std::string& shop, StockCountDraft draft);
  nlohmann::ordered_json cloudDocument(const std::string& shop);
  // Removes the key when no line remains.
  Future<void> writeLocal(std::string shop, StockCountDraft draft);
  // Edits the stored draft in the shop's chain, then pushes; failures are
  // logged, never passed on.
  Future<void> change(std::string shop, std::function<StockCountDraft(StockCountDraft)> edit);
  Future<void> applyCloud(std::string shop, nlohmann::ordered_json cloud);
  // The push in the shop's push chain, a turn after the change that asked
  // for it: a thousand lines are written in one turn and sent in the next.
  Future<void> pushDocument(std::string shop);

  CloudSyncServices services_;
  Preferences& preferences_;
  // Gone with the store: a push waiting for its turn then sends nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  ShopCloudSync sync_;
  std::unordered_map<std::string, SerialChain> changes_;
  std::unordered_map<std::string, SerialChain> pushes_;
  std::unordered_map<std::string, StockCountAppliedMarks> marks_;
  struct LocalCopy {
    std::string text;
    StockCountDraft draft;
  };
  std::unordered_map<std::string, LocalCopy> localCopies_;
  struct WrittenLines {
    std::string text;
    std::shared_ptr<const nlohmann::ordered_json> lines;
  };
  std::unordered_map<std::string, WrittenLines> writtenLines_;
};

}  // namespace tamberlo
