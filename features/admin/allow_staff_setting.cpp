/*
 * Checks the permission set as it stands at the moment of the call. The notice is optional:
 * without a messenger for the context, a refusal still returns false.
 */
#include "features/admin/allow_staff_setting.hpp"

#include "features/till/till_providers.hpp"
#include "ui/pos_notice.hpp"
#include "ui/pos_notice_messenger.hpp"
#include "ui/qt_text.hpp"
#include "ui/snack_bar.hpp"

namespace tamberlo {

bool allowStaffSetting(TillProviders& hub, const QWidget* context, StaffPermission permission) {
  if (hub.staffPermissionsProvider().value().contains(permission)) return true;
  if (auto messenger = PosNotice::maybeOf(context)) {
    messenger->showSnackBar(SnackBar::plain(qs(std::string("ไม่มีสิทธิ์") + label(permission))));
  }
  return false;
}

}  // namespace tamberlo
