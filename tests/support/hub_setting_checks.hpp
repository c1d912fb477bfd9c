#pragma once

#include "features/admin/parts/setting_access_rules.hpp"
#include "features/hub/setting_checks.hpp"
#include "features/hub/till_providers.hpp"

namespace tamberlo::testing {

// The settings checks over a test's hub, as the program binds them.
inline SettingChecks hubSettingChecks(TillProviders& hub) {
  return {.isCurrentOwner = [&hub](const auto& session) { return isCurrentShopOwner(hub, session); },
          .allowOwner = [&hub](const QWidget* context,
                               const auto& session) { return allowShopOwnerSetting(hub, context, session); },
          .allowStaff = [&hub](const QWidget* context,
                               StaffPermission permission) { return allowStaffSetting(hub, context, permission); }};
}

}  // namespace tamberlo::testing
