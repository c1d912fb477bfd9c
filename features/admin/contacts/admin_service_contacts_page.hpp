/*
 * Declares a page that borrows its state, store, clock and scheduler by reference and owns just
 * its widgets, subscriptions and lifetime marker. The public actions are the ones its buttons and
 * rows trigger, so other code can start them too.
 */
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "domain/models/counter_services/service_contact.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/state/subscription.hpp"
#include "ui/frames/pos_workspace.hpp"

class QToolButton;

namespace tamberlo {

class RecordBookColumn;
class Clock;
class ServiceContactStore;
struct TillSharedState;

// The references are not owned: what they refer to must outlive the page. leave becomes the back
// action of the app bar.
struct AdminServiceContactsPageServices {
  TillSharedState& shared;
  ServiceContactStore& contacts;
  const Clock& clock;
  Scheduler& scheduler;
  std::function<void()> leave;
};

// "สมุดผู้ติดต่อบริการ": the shop's counter-service contacts, searched, pulled
// from the cloud, added, edited and deleted.
class AdminServiceContactsPage : public PosWorkspace {
  Q_OBJECT

 public:
  explicit AdminServiceContactsPage(AdminServiceContactsPageServices services, QWidget* parent = nullptr);
  // Defined in the .cpp, where RecordBookColumn is a complete type, as unique_ptr needs that to
  // delete it.
  ~AdminServiceContactsPage() override;

  // silent suppresses the notice about the result; an exception still reaches the returned future.
  Future<void> pull(bool silent = false);
  void edit(std::optional<ServiceContact> existing = std::nullopt);
  void confirmDelete(const ServiceContact& contact);
  QToolButton* pullButton() const { return pull_; }
  bool busy() const { return busy_; }

 private:
  void rebuild();
  void setBusy(bool busy);
  QWidget* contactRow(const ServiceContact& contact);
  void notice(const QString& text) const;
  bool sameSignIn(const std::optional<struct StoreSession>& opened) const;

  AdminServiceContactsPageServices s_;
  QToolButton* pull_ = nullptr;
  std::unique_ptr<RecordBookColumn> column_;
  bool busy_ = false;
  std::vector<Subscription> watches_;
  // The one owner of the flag, while callbacks hold weak pointers to it. As the last member it is
  // destroyed first, so their lock() fails before the other members go.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
