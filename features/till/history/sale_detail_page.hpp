#pragma once

#include <memory>
#include <string>

#include "domain/models/staff/staff_permission.hpp"
#include "features/till/history/sale_detail_host.hpp"
#include "features/till/history/sales_history_services.hpp"
#include "services/sync/sale_history_lock.hpp"
#include "ui/frames/pos_workspace.hpp"

class QScrollArea;

namespace tamberlo {

class PosChromeAppBar;

// One stored bill of the signed-in shop, read from the sale queue on every
// change: its figures and notes, the member, and the actions a past bill
// allows (reprint, bill management, member edits, tax invoice, documents).
class SaleDetailPage : public PosWorkspace {
  Q_OBJECT

 public:
  SaleDetailPage(SalesHistoryServices services, std::string saleId, std::string storeId, QWidget* parent = nullptr);
  ~SaleDetailPage() override;

  // The bill shown: none for another shop's, a fenced or a missing one.
  SaleRow sale() const;
  bool busy() const { return busy_; }

  Future<void> printReceipt();
  Future<void> editMember();
  Future<void> clearMember();
  Future<void> manageBill();
  Future<void> cancelBill();
  Future<void> taxInvoice();

 private:
  struct ReprintChoice;
  void rebuild();
  // A queue change rebuilds only when this bill's row changed.
  void onQueue();
  QWidget* buildBill(const Sale& sale);
  QWidget* buildMemberCard(const Sale& sale);
  QWidget* buildActions(const Sale& sale);
  QWidget* buildCreditNotes(const Sale& sale);
  void setBusy(bool busy);
  SaleDetailHost host();
  bool shown() const { return !alive_.expired(); }
  bool can(StaffPermission permission) const;
  Future<void> changeMember(std::optional<Member> member);

  SalesHistoryServices services_;
  std::string saleId_;
  std::string storeId_;
  bool busy_ = false;
  // Off until the turn after the page is made: only the title follows changes.
  bool filled_ = false;
  SaleRow shownRow_;
  PosChromeAppBar* appBar_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
  std::weak_ptr<bool> alive_ = life_;
};

}  // namespace tamberlo
