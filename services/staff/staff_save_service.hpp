#pragma once

#include <functional>
#include <optional>
#include <string>

#include "domain/models/staff/shop_staff.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/async/future.hpp"
#include "platform/state/state_holder.hpp"
#include "services/auth/session_persistence.hpp"
#include "services/auth/shop_auth_store.hpp"
#include "services/auth/shop_password_auth_service.hpp"
#include "services/staff/pin_change_factors.hpp"
#include "services/staff/staff_store.hpp"

namespace tamberlo {

// The staff editor's form as it is saved, with who opened it.
struct StaffSaveRequest {
  // The shop and staff member the editor was opened under.
  std::string storeId;
  std::string staffId;
  // The row as the editor opened it; none for a new one.
  std::optional<ShopStaff> existing;
  std::string name;  // as typed
  std::string code;
  std::string pin;
  StaffRole role = StaffRole::cashier;
  bool active = true;
  StaffPermissionSet permissions;
  // The editor is still open, and still shown.
  std::function<bool()> editorOpen;
  std::function<bool()> editorShown;
  // Asks the owner for the current factors of the cloud shop password; none
  // when cancelled.
  std::function<Future<std::optional<PinChangeFactors>>()> askPinFactors;
};

// What a staff save came to, with the Thai text to show (empty when there
// is nothing to say).
struct StaffSaveResult {
  enum class Outcome {
    saved,
    refused,  // a check of the form or of who saves it; nothing was stored
    stopped,  // the save went no further; nothing more was stored
    failed,
  };
  Outcome outcome = Outcome::saved;
  std::string message;

  bool ok() const { return outcome == Outcome::saved; }
};

// Saves one staff row from the editor: checks the form and who saves it,
// has the cloud change an owner's own new PIN first when the shop is on the
// cloud shop password (other devices sign in with it), stores the row and
// its PIN, and renames the signed-in session with it. Never fails; it holds
// what it needs itself, so the caller may go meanwhile.
class StaffSaveService {
 public:
  struct Parts {
    std::function<StaffStore&()> staff;
    StateHolder<std::optional<StoreSession>>& session;
    // The signed-in staff member's permissions, and whether they own the shop.
    std::function<StaffPermissionSet()> permissions;
    std::function<bool()> isShopOwner;
    // Stores the signed-in session on this device.
    std::function<Future<void>(StoreSession)> saveShopSession;
    ShopAuthStore& accounts;
    ShopPasswordAuthService& passwords;
    SessionPersistence& sessions;
  };

  explicit StaffSaveService(Parts parts) : parts_(std::move(parts)) {}

  Future<StaffSaveResult> save(StaffSaveRequest request) const;

 private:
  Parts parts_;
};

}  // namespace tamberlo
