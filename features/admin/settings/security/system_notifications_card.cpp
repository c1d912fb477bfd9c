/*
 * Shows one checkbox for the device's notification choice and stores a new choice when the user
 * clicks it. The constructor fills the box from the stored value; a later click runs setOptedIn,
 * which awaits the store and reports the outcome in a snack bar. The card may be destroyed during
 * that wait, so a weak copy of alive_ is tested before the card is used again.
 */
#include "features/admin/settings/security/system_notifications_card.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

QWidget* notificationSwitchBody(QCheckBox* box) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(box);
  column->addWidget(posWrappedLabel("ต้องอนุญาตเมื่อระบบถาม (Android 13+ / เบราว์เซอร์)", 12, pos_colors::kSlate));
  return body;
}

}  // namespace

SystemNotificationsCard::SystemNotificationsCard(ShopSecurityServices services, QWidget* parent)
    : SettingsSectionCard("แจ้งเตือนของระบบ",
                          "ส่งกิจกรรมร้าน (สต็อกใกล้หมด ใกล้หมดอายุ เพิ่มสินค้า ยกเลิกใบเสร็จ กะ เข้าออกงาน) "
                          "ไปที่แถบแจ้งเตือนของเครื่อง",
                          MaterialIcon("privacy_tip"),
                          notificationSwitchBody(new QCheckBox("แจ้งที่ notification ของเครื่อง")), parent),
      s_(services) {
  setObjectName("system_notifications_card");
  // The box was created inline in the initializer list, so this lookup relies on the base class
  // having placed the body under this card.
  switch_ = findChild<QCheckBox*>();
  switch_->setObjectName("system_notifications_switch");
  // On and disabled until the stored choice has been read.
  switch_->setChecked(true);
  switch_->setEnabled(false);
  switch_->setChecked(s_.notifications.isOptedIn());
  switch_->setEnabled(true);
  // clicked fires for user actions only, unlike toggled, so the setChecked calls above and in
  // setOptedIn do not store the value again.
  connect(switch_, &QCheckBox::clicked, this, [this](bool on) { setOptedIn(on); });
}

Future<void> SystemNotificationsCard::setOptedIn(bool value) {
  std::weak_ptr<bool> alive = alive_;
  switch_->setChecked(value);
  Future<bool> storing = s_.notifications.setOptedIn(value);
  bool stored = false;
  try {
    // An exception leaves stored false and so ends in the same failure message as a returned
    // false.
    stored = co_await storing;
  } catch (...) {
  }
  if (!alive.lock()) co_return;
  const QString text = !stored ? "บันทึกไม่สำเร็จ — ลองใหม่" : value ? "เปิดแจ้งเตือนของระบบแล้ว" : "ปิดแจ้งเตือนของระบบแล้ว";
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain(text));
}

}  // namespace tamberlo
