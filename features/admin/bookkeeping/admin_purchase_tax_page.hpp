/*
 * Declares the page that lists, edits and exports purchase tax entries, and the services it
 * borrows. The displayed rows follow from four inputs: the entries holder, the report period, the
 * search text and sort_. Only the last two belong to the page, so a change made elsewhere has to
 * arrive through the listeners held in watches_.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/io/text_files.hpp"
#include "domain/models/accounting/purchase_tax_entry.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/state/subscription.hpp"
#include "platform/time/clock.hpp"
#include "services/tax/purchase_tax_filter.hpp"
#include "ui/frames/pos_workspace.hpp"

class QLabel;
class QLineEdit;
class QListView;
class QToolButton;

namespace tamberlo {

class PurchaseTaxListModel;
class PurchaseTaxStore;
class ReportDataHolders;
struct TillSharedState;

// Everything held by reference must outlive the page.
struct AdminPurchaseTaxPageServices {
  TillSharedState& shared;
  // The session shop's entries, and their store: a new one each session.
  StateHolder<std::vector<PurchaseTaxEntry>>& entries;
  // Called anew at each use and its result not kept as a member, so that a write goes to the
  // present session's store.
  std::function<PurchaseTaxStore&()> store;
  ReportDataHolders& reports;
  Scheduler& scheduler;
  const Clock& clock;
  TextFiles files;
  std::function<void()> leave;
};

// "ภาษีซื้อ": the shop's purchase tax invoices and credit notes of the
// report period, searched, sorted, totalled, edited and exported.
class AdminPurchaseTaxPage : public PosWorkspace {
  Q_OBJECT

 public:
  explicit AdminPurchaseTaxPage(AdminPurchaseTaxPageServices services, QWidget* parent = nullptr);
  ~AdminPurchaseTaxPage() override;

  // Without an argument it starts a new entry.
  void edit(std::optional<PurchaseTaxEntry> entry = std::nullopt);
  Future<void> exportCsv();
  void setSort(PurchaseTaxSort sort);
  std::vector<PurchaseTaxEntry> filtered() const;
  PurchaseTaxListModel* model() const { return model_; }
  QListView* list() const { return list_; }

 private:
  void rebuild();
  // True only after the store's upsert has finished; false for a missing session, a refused draft
  // or a failed write.
  Future<bool> saveDraft(PurchaseTaxEntry draft, std::optional<PurchaseTaxEntry> existing, std::string newId);
  void confirmDelete(const PurchaseTaxEntry& entry);
  void notice(const QString& text) const;
  std::vector<PurchaseTaxEntry> suppliersByTaxId(const std::string& typed, const std::string& excludedId) const;

  AdminPurchaseTaxPageServices s_;
  PurchaseTaxSort sort_ = PurchaseTaxSort::invoiceDate;
  QToolButton* sortButton_ = nullptr;
  QLabel* status_ = nullptr;
  QLineEdit* search_ = nullptr;
  QLabel* periodLine_ = nullptr;
  QLabel* totals_ = nullptr;
  QLabel* empty_ = nullptr;
  PurchaseTaxListModel* model_ = nullptr;
  QListView* list_ = nullptr;
  // The listeners capture this, so the subscriptions are held by the page itself.
  std::vector<Subscription> watches_;
  // Must stay the only owning pointer: a second shared copy would let lock() succeed after the
  // page is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
