#pragma once

#include <functional>
#include <optional>
#include <string>

#include "services/staff/staff_save_service.hpp"

namespace tamberlo {

// The owner changing their own PIN, as the staff save started it.
struct OwnerPinChange {
  StoreSession session;
  ShopStaff staff;  // the owner row as the editor opened it
  std::string newPin;
  std::function<bool()> editorShown;
  std::function<Future<std::optional<PinChangeFactors>>()> askFactors;
};

// Whether the new PIN may be stored on this device, with the text to show
// when it may not (empty when the owner backed out).
struct OwnerPinAnswer {
  bool mayStore = false;
  std::string message;
};

// Runs before an owner's own new PIN is stored: for a shop on the cloud
// shop password the owner confirms the current factors and the cloud
// changes the PIN first, then the device records the verified session and
// the account as the cloud answered.
Future<OwnerPinAnswer> changeOwnerPinInCloud(StaffSaveService::Parts parts, OwnerPinChange change);

}  // namespace tamberlo
