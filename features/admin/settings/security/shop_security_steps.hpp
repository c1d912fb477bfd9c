#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "domain/models/staff/store_session.hpp"
#include "features/hub/setting_checks.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/time/clock.hpp"
#include "services/auth/session_persistence.hpp"
#include "services/auth/shop_auth_store.hpp"
#include "services/auth/shop_password_auth_service.hpp"
#include "services/auth/shop_password_change_service.hpp"
#include "services/auth/shop_security_steps.hpp"
#include "services/auth/shop_totp_service.hpp"
#include "services/auth/social_auth_service.hpp"
#include "services/notifications/system_notification_service.hpp"
#include "services/staff/staff_store.hpp"

namespace tamberlo {

// What the security cards of the shop profile read and call.
struct ShopSecurityServices {
  TillSharedState& shared;
  StateHolder<bool>& isShopOwner;
  StaffStore& staff;
  SettingChecks checks;
  Scheduler& scheduler;
  const Clock& clock;
  ShopAuthStore& accounts;
  ShopPasswordAuthService& passwords;
  SessionPersistence& sessions;
  SocialAuthService& social;
  SystemNotificationService& notifications;
  ShopTotpService totp;
  ShopPasswordChangeService passwordChange;
};

// The owner test of a card or dialog opened under `session`: true while
// `shown` is still shown and the same owner of the same shop is signed in.
std::function<bool()> ownerTestFor(const SettingChecks& checks, QWidget* shown, StoreSession session);

// Whether `shown` is still on screen; a destroyed widget is not.
bool stillShown(const QPointer<QWidget>& shown);

// The store still holds the very account record `opened` (any change of the
// account replaces its record).
bool isSameAccountRecord(const ShopAuthStore& accounts, const ShopAuthAccount& opened);

// "สิทธิ์หรือผู้ใช้เปลี่ยนแล้ว": shown instead of a security dialog once the
// owner test fails.
QWidget* ownerAccessChangedDialog();

}  // namespace tamberlo

namespace tamberlo {

// Opens `dialog` over `page` and answers what it closes with (empty when
// dismissed). While it is open every change of the session, the owner flag
// or the accounts re-runs `ownerTest`; once that fails the dialog closes
// with nothing and ownerAccessChangedDialog takes its place.
Future<std::any> showSecurityDialog(ShopSecurityServices& s, QWidget* page, QWidget* dialog,
                                    std::function<bool()> ownerTest, bool dismissible);

}  // namespace tamberlo
