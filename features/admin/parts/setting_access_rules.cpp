#include "features/admin/parts/setting_access_rules.hpp"

#include <QString>
#include <QWidget>

#include "features/hub/till_providers.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"

namespace tamberlo {
namespace {

void showSettingNotice(const QWidget* context, const QString& text) {
  if (auto messenger = PosNotice::maybeOf(context)) messenger->showSnackBar(SnackBar::plain(text));
}

}  // namespace

bool isCurrentShopOwner(TillProviders& hub, const std::optional<StoreSession>& session) {
  if (!hub.isShopOwnerProvider().value()) return false;
  if (!session) return true;
  const auto& current = hub.sessionProvider.value();
  return current && current->storeId == session->storeId && current->staffId == session->staffId;
}

bool allowShopOwnerSetting(TillProviders& hub, const QWidget* context, const std::optional<StoreSession>& session) {
  if (isCurrentShopOwner(hub, session)) return true;
  // A page no longer shown says nothing.
  if (context && context->isVisible()) showSettingNotice(context, "เจ้าของร้านเท่านั้นที่ตั้งค่าข้อมูลร้านและบัญชีได้");
  return false;
}

bool allowStaffSetting(TillProviders& hub, const QWidget* context, StaffPermission permission) {
  if (hub.staffPermissionsProvider().value().contains(permission)) return true;
  showSettingNotice(context, QString("ไม่มีสิทธิ์") + QString::fromUtf8(label(permission)));
  return false;
}

}  // namespace tamberlo
