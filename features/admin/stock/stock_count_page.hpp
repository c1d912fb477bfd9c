#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/io/text_files.hpp"
#include "features/admin/stock/stock_count_card.hpp"
#include "features/admin/stock/stock_count_sheet.hpp"
#include "platform/async/future.hpp"
#include "platform/async/timer_handle.hpp"
#include "services/stock/stock_count_service.hpp"
#include "ui/frames/pos_workspace.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tamberlo {

class Clock;
class LazyRowList;
class PosChip;
class Scheduler;
class StockLedger;
struct TillSharedState;

struct StockCountPageServices {
  TillSharedState& shared;
  StockLedger& ledger;
  // The shared draft and the count's save.
  StockCountService counts;
  Scheduler& scheduler;
  Clock& clock;
  TextFiles files;
  std::function<void()> back;
};

// Staff count the shop's stock product by product, correcting cost and price
// on the way; several devices count on one shared draft, and any of them
// saves the whole count. A save applies each draft line once: the lines it
// applied are marked, so a draft that comes back from another device or a
// clear that missed the cloud never moves the stock a second time.
class StockCountPage : public PosWorkspace {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "นับสต็อก";
  static constexpr const char* kDefaultStatus = "แชร์ร่างข้ามเครื่อง — คนละสินค้ากันนับได้";
  static constexpr std::chrono::milliseconds kWriteDelay{700};
  static constexpr std::chrono::milliseconds kRefreshEvery{12000};
  static constexpr size_t kSearchLimit = 250;

  explicit StockCountPage(StockCountPageServices services, QWidget* parent = nullptr);
  ~StockCountPage() override;

  void scanProduct(const std::string& code);
  void setScannedOnly(bool on);
  void setFilter(StockCountFilter filter);
  // The typed text of one field, as the field passes it on.
  void editField(const std::string& productId, StockCountCard::Field field, const std::string& text);
  Future<void> pullDraft(bool silent = false);
  void apply();
  void exportSheet();

  const StockCountSheet& sheet() const { return sheet_; }
  // The listed products, in list order.
  const std::vector<std::string>& listedIds() const { return *ids_; }
  LazyRowList* list() const { return list_; }
  // The card of a listed product in view, or none.
  StockCountCard* cardOf(const std::string& productId) const;
  QLineEdit* search() const { return search_; }
  QPushButton* saveButton() const { return save_; }
  QToolButton* pullButton() const { return pull_; }
  QString statusText() const;
  bool saving() const { return saving_; }
  // Whether the sorted full list is being built.
  bool sorting() const { return sorting_; }

 private:
  struct Parts;
  StockCountPage(StockCountPageServices services, Parts parts, QWidget* parent);
  static Parts buildParts(const StockCountPageServices& services);
  // The search row and the status box.
  void buildUpper(QVBoxLayout* layout);
  // The chips, list and save button, and the draft sharing.
  void buildLower(QVBoxLayout* layout);

  std::string storeId() const;
  std::string actor() const;
  void notice(const QString& text);
  void rebuild();
  using Ids = std::shared_ptr<const std::vector<std::string>>;
  Ids items();
  void showCards(Ids ids);
  QWidget* buildCard(int row);
  std::vector<std::string> sortedByName(std::vector<std::string> ids) const;
  Future<void> sortAllOffLoop();
  void updateChrome();
  void setStatus(const std::string& text);

  Future<void> bootstrapDraft();
  Future<void> runPull(bool silent);
  void applyDraft(const StockCountDraft& draft, const StockCountAppliedMarks& marks);
  void schedulePushLine(const std::string& productId);
  // The locally edited lines as the draft takes them, with the edit each
  // stands for.
  struct TypedLines {
    std::vector<StockCountDraftLine> lines;
    std::vector<std::pair<std::string, uint64_t>> serials;
  };
  TypedLines takeTypedLines();
  // The lines written leave the local edits, unless edited since.
  void markWritten(const TypedLines& typed);
  // Writes every locally edited line: at the timer and on close.
  Future<void> pushLines();
  void armRefresh();
  Future<void> runApply();
  Future<bool> confirmSave();

  StockCountPageServices services_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  StockCountSheet sheet_;
  QLineEdit* search_ = nullptr;
  QLabel* status_ = nullptr;
  PosChip* scannedChip_ = nullptr;
  std::vector<PosChip*> filterChips_;
  QStackedWidget* listStack_ = nullptr;
  QLabel* empty_ = nullptr;
  LazyRowList* list_ = nullptr;
  // The listed ids; the full list is the sorted one, shared, never copied.
  Ids ids_ = std::make_shared<const std::vector<std::string>>();
  QPushButton* save_ = nullptr;
  QToolButton* pull_;
  QToolButton* export_;

  bool scannedOnly_ = true;
  StockCountFilter filter_ = StockCountFilter::all;
  bool saving_ = false;
  bool savingConfirmed_ = false;
  std::string statusText_;

  // The full list by name, with the revision it was built from.
  std::shared_ptr<const std::vector<std::string>> sortedAll_;
  std::optional<int64_t> sortedRevision_;
  bool sorting_ = false;

  std::unordered_set<std::string> locallyEdited_;
  // Bumped at every edit, so a write finishing late keeps a newer edit local.
  std::unordered_map<std::string, uint64_t> editSerial_;
  uint64_t nextSerial_ = 0;
  TimerHandle writeTimer_;
  TimerHandle refreshTimer_;
  bool pullRunning_ = false;
  bool pullShown_ = false;
  Future<void> currentPull_ = Future<void>::done();
};

}  // namespace tamberlo
