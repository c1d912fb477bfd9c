/*
 * Decides whether a settings change may go ahead, reading the rights at the moment of the call.
 * The two allow functions return the verdict and, on refusal, try to show a notice through the
 * context widget's notice host; without a host the refusal is silent.
 */
#include "features/admin/parts/setting_access_rules.hpp"

#include <QString>
#include <QWidget>

#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"

namespace tamberlo {
namespace {

void showSettingNotice(const QWidget* context, const QString& text) {
  if (auto messenger = PosNotice::maybeOf(context)) messenger->showSnackBar(SnackBar::plain(text));
}

}  // namespace

bool isCurrentShopOwner(const StaffAccess& access, const std::optional<StoreSession>& session) {
  if (!access.isShopOwner.value()) return false;
  // Without a session to compare, the owner flag alone decides.
  if (!session) return true;
  const auto& current = access.session.value();
  // Refuses when somebody else has signed in since the caller took its session, even if that
  // person is an owner too.
  return current && current->sameActor(*session);
}

bool allowShopOwnerSetting(const StaffAccess& access, const QWidget* context,
                           const std::optional<StoreSession>& session) {
  if (isCurrentShopOwner(access, session)) return true;
  // A page no longer shown says nothing.
  if (context && context->isVisible()) showSettingNotice(context, "เจ้าของร้านเท่านั้นที่ตั้งค่าข้อมูลร้านและบัญชีได้");
  return false;
}

bool allowStaffSetting(const StaffAccess& access, const QWidget* context, StaffPermission permission) {
  if (access.may(permission)) return true;
  showSettingNotice(context, QString("ไม่มีสิทธิ์") + QString::fromUtf8(label(permission)));
  return false;
}

}  // namespace tamberlo
