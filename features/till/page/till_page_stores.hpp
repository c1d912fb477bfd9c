#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/router/customer_display_launch.hpp"
#include "domain/models/counter_services/service_request_record.hpp"
#include "domain/models/staff/staff_permission.hpp"
#include "platform/channel/method_channels.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/time/clock.hpp"

namespace tamberlo {

class DeviceShelfSizeStore;
class HeldBillsNotifier;
class LocalCustomerDisplayBridge;
class MemberStore;
class MemorySaleQueue;
class PosSoundService;
class ShiftStore;
class StockLedger;
class StockLevelStore;
class TillController;
class TillScheduler;

// The stores and devices the till page and the screens it builds reach.
// The references are read as the page is built; a function is read at its
// first use, so what it answers comes up then.
struct TillPageStores {
  TillController& cart;
  HeldBillsNotifier& heldBills;
  StateHolder<StaffPermissionSet>& permissions;
  // Read with the page: that loads the shop's members, which member scans
  // and the pay sheet need from the start.
  MemberStore& members;
  MemorySaleQueue& sales;
  MethodChannels& channels;
  const CustomerDisplayLauncher& displayLauncher;
  Clock& clock;
  // Throws std::logic_error without the record stores' cloud.
  std::function<ShiftStore&()> shifts;
  std::function<LocalCustomerDisplayBridge&()> display;
  std::function<PosSoundService&()> sound;
  std::function<TillScheduler&()> background;
  std::function<StockLedger&()> ledger;
  std::function<StockLevelStore&()> levels;
  // The shelf's card size store for each session.
  std::function<std::unique_ptr<DeviceShelfSizeStore>(std::optional<std::string> storeId)> shelfSizes;
  // Keeps a counter service's request among the shop's requests and contacts.
  std::function<void(const ServiceRequestRecord& request)> recordServiceRequest;
};

}  // namespace tamberlo
