/*
 * Declares a page that works on a store and a session it doesn't own and keeps its own widgets,
 * subscriptions and pull state. Its actions are public, so they can be started without a tap.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "domain/models/accounting/tax_buyer.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/state/subscription.hpp"
#include "ui/frames/pos_workspace.hpp"

class QToolButton;

namespace tamberlo {

class RecordBookColumn;
class Clock;
class TaxBuyerStore;
struct TillSharedState;
struct StoreSession;

// Held by reference, so the shared state, store, clock and scheduler have to live longer than the
// page.
struct AdminTaxBuyersPageServices {
  TillSharedState& shared;
  TaxBuyerStore& taxBuyers;
  const Clock& clock;
  Scheduler& scheduler;
  std::function<void()> leave;
};

// "ผู้ขอใบกำกับภาษี": the shop's tax-invoice buyers, searched, pulled from
// the cloud, added, edited and deleted.
class AdminTaxBuyersPage : public PosWorkspace {
  Q_OBJECT

 public:
  explicit AdminTaxBuyersPage(AdminTaxBuyersPageServices services, QWidget* parent = nullptr);
  // Kept out of the header because the unique_ptr member can delete RecordBookColumn only where
  // that type is complete.
  ~AdminTaxBuyersPage() override;

  // With silent the result isn't announced, but the button still shows the progress.
  Future<void> pull(bool silent = false);
  void edit(std::optional<TaxBuyer> existing = std::nullopt);
  void confirmDelete(const TaxBuyer& buyer);
  QToolButton* pullButton() const { return pull_; }
  bool pulling() const { return pulling_; }

 private:
  void rebuild();
  void setPulling(bool pulling);
  QWidget* buyerRow(const TaxBuyer& buyer);
  void notice(const QString& text) const;
  bool sameActor(const std::optional<StoreSession>& opened) const;

  AdminTaxBuyersPageServices s_;
  QToolButton* pull_ = nullptr;
  std::unique_ptr<RecordBookColumn> column_;
  bool pulling_ = false;
  std::vector<Subscription> watches_;
  // Callbacks take weak pointers to this, and those expire with the page. It stays the last member
  // so that it is destroyed before the others.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
