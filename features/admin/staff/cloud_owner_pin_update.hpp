#pragma once

#include <QWidget>
#include <string>

#include "domain/models/staff/shop_staff.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/async/future.hpp"
#include "services/auth/session_persistence.hpp"
#include "services/auth/shop_auth_store.hpp"
#include "services/auth/shop_password_auth_service.hpp"

namespace tamberlo {

class TillProviders;

// What the owner-PIN step reads and calls.
struct CloudOwnerPinServices {
  TillProviders& hub;
  ShopAuthStore& accounts;
  ShopPasswordAuthService& passwords;
  SessionPersistence& sessions;
};

// Runs before an owner's own new PIN is stored: for a shop on the cloud
// shop password the owner confirms the current factors and the cloud
// changes the PIN first, since other devices sign in with it. True when
// the editor may store the new PIN on this device.
Future<bool> updateCloudOwnerPinBeforeStaffSave(CloudOwnerPinServices services, StoreSession session, QWidget* editor,
                                                std::string newPin, ShopStaff staff);

}  // namespace tamberlo
