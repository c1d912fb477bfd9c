#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "domain/models/shop/delivery_courier.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "ui/frames/pos_workspace.hpp"

class QVBoxLayout;

namespace tamberlo {

class DeliveryCourierStore;
struct TillSharedState;

struct SettingsCouriersPageServices {
  TillSharedState& shared;
  DeliveryCourierStore& couriers;
  Scheduler& scheduler;
  std::function<void()> leave;
};

// "พนักงานส่ง": the shop's delivery couriers, added, edited, switched on or
// off and deleted; the list is read again after every change.
class SettingsCouriersPage : public PosWorkspace {
  Q_OBJECT

 public:
  explicit SettingsCouriersPage(SettingsCouriersPageServices services, QWidget* parent = nullptr);

  // Phone (when any), "คอมมิชชั่น " + the commission, "ปิดใช้งาน" when off.
  static QString subtitle(const DeliveryCourier& courier);

  bool loading() const { return loading_; }
  const std::vector<DeliveryCourier>& couriers() const { return couriers_; }
  Future<void> reload();
  void edit(std::optional<DeliveryCourier> existing = std::nullopt);
  void toggleActive(const DeliveryCourier& courier);
  void confirmDelete(const DeliveryCourier& courier);

 private:
  std::string storeId() const;
  void rebuild();
  QWidget* courierCard(const DeliveryCourier& courier);
  // Runs a store change, then reloads.
  void changeThenReload(Future<std::vector<DeliveryCourier>> change);

  SettingsCouriersPageServices s_;
  std::vector<DeliveryCourier> couriers_;
  bool loading_ = true;
  QVBoxLayout* list_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
