#include "features/admin/staff/staff_editor_page.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/error_text.hpp"
#include "features/hub/till_providers.hpp"
#include "services/auth/shop_phone.hpp"
#include "ui/app_bar/pos_app_bar_save_button.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

QLabel* editorText(const QString& text, int size, int weight, QRgb color) {
  auto* label = new PosWrappedLabel(text);
  label->setTextFormat(Qt::PlainText);
  PosTheme::thai(pos_colors::color(color), size, weight).applyTo(label);
  return label;
}

QLineEdit* editorField(const char* key, const QString& placeholder) {
  auto* field = new QLineEdit;
  field->setObjectName(key);
  field->setPlaceholderText(placeholder);
  field->setMinimumHeight(44);
  field->setFont(PosTheme::thai(std::nullopt, 15).font());
  return field;
}

bool pinLengthOk(const std::string& pin) { return pin.size() >= 4 && pin.size() <= 6; }

}  // namespace

StaffEditorPage::StaffEditorPage(AdminStaffPageServices services, std::optional<ShopStaff> existing,
                                 std::string storeId, std::string staffId, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar(existing ? "แก้ไขพนักงาน" : "เพิ่มพนักงาน",
                                       {.actions = {new PosAppBarSaveButton(services.scheduler, [this] { save(); })}}),
                   new QWidget, parent),
      s_(std::move(services)),
      existing_(std::move(existing)),
      storeId_(std::move(storeId)),
      staffId_(std::move(staffId)) {
  setObjectName("StaffEditorPage");
  appBarSave_ = findChild<PosAppBarSaveButton*>();
  setBackground(QColor(0xF5, 0xF6, 0xF8));
  role_ = existing_ ? existing_->role : StaffRole::cashier;
  active_ = existing_ ? existing_->active : true;
  permissions_ = existing_ && existing_->permissions ? *existing_->permissions : defaultStaffPermissions(role_);
  auto* column = new QVBoxLayout(body());
  column->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(buildForm());
  column->addWidget(scroll);
}

StaffEditorPage::~StaffEditorPage() { *alive_ = false; }

QWidget* StaffEditorPage::buildForm() {
  auto* form = new QWidget;
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(16, 16, 16, 24);
  column->setSpacing(10);
  const bool mayRename = !existing_ || s_.hub.isShopOwnerProvider().value();
  nameCtrl_ = editorField("staff_name", "ชื่อพนักงาน *");
  nameCtrl_->setText(existing_ ? QString::fromStdString(existing_->name) : QString());
  nameCtrl_->setReadOnly(!mayRename);
  column->addWidget(editorText("ชื่อพนักงาน *", 13, 600, pos_colors::kSlate));
  column->addWidget(nameCtrl_);
  if (!mayRename)
    column->addWidget(editorText("เจ้าของร้านเท่านั้นที่เปลี่ยนชื่อพนักงานได้", 12, 400, pos_colors::kSlate));
  else
    nameCtrl_->setFocus();
  codeCtrl_ = editorField("staff_code", "รหัสพนักงาน (ไม่บังคับ)");
  codeCtrl_->setText(existing_ ? QString::fromStdString(existing_->code) : QString());
  column->addWidget(editorText("รหัสพนักงาน (ไม่บังคับ)", 13, 600, pos_colors::kSlate));
  column->addWidget(codeCtrl_);

  column->addWidget(editorText("ตำแหน่ง", 13, 600, pos_colors::kSlate));
  roleBox_ = new QComboBox;
  roleBox_->setObjectName("staff_role");
  roleBox_->setMinimumHeight(44);
  const bool ownerRow = existing_ && existing_->role == StaffRole::owner;
  if (ownerRow) roleBox_->addItem("เจ้าของร้าน", int(StaffRole::owner));
  roleBox_->addItem("ผู้จัดการ", int(StaffRole::admin));
  roleBox_->addItem("แคชเชียร์", int(StaffRole::cashier));
  roleBox_->setCurrentIndex(roleBox_->findData(int(role_)));
  roleBox_->setEnabled(!ownerRow);
  connect(roleBox_, &QComboBox::activated, this,
          [this](int index) { setRole(StaffRole(roleBox_->itemData(index).toInt())); });
  column->addWidget(roleBox_);

  column->addSpacing(6);
  column->addWidget(editorText("สิทธิ์การใช้งานรายพนักงาน", 15, 800, pos_colors::kInk));
  ownerNote_ = editorText("เจ้าของร้านใช้ได้ทุกสิทธิ์", 12, 400, pos_colors::kSlate);
  column->addWidget(ownerNote_);
  for (StaffPermission permission : allStaffPermissions()) {
    auto* tick = new QCheckBox(QString::fromUtf8(label(permission)));
    tick->setObjectName(QString("staff_permission_") + toName(permission));
    tick->setFont(PosTheme::thai(std::nullopt, 14).font());
    connect(tick, &QCheckBox::clicked, this, [this, permission](bool on) {
      if (on)
        permissions_.insert(permission);
      else
        permissions_.erase(permission);
    });
    ticks_.emplace_back(permission, tick);
    column->addWidget(tick);
  }
  syncTicks();

  column->addSpacing(6);
  const QString pinLabel = existing_ ? "PIN ใหม่ (ว่างไว้ = ไม่เปลี่ยน)" : "PIN เข้าใช้งาน * (4–6 หลัก)";
  column->addWidget(editorText(pinLabel, 13, 600, pos_colors::kSlate));
  pinCtrl_ = editorField("staff_pin", pinLabel);
  pinCtrl_->setEchoMode(QLineEdit::Password);
  pinCtrl_->setMaxLength(6);
  pinCtrl_->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,6}"), pinCtrl_));
  pinCtrl_->setInputMethodHints(Qt::ImhDigitsOnly);
  connect(pinCtrl_, &QLineEdit::returnPressed, this, [this] { save(); });
  column->addWidget(pinCtrl_);
  column->addWidget(editorText("ใช้ตอนเลือกพนักงานหลังล็อกอินร้าน", 12, 400, pos_colors::kSlate));
  if (existing_ && !ownerRow) {
    activeBox_ = new QCheckBox("เปิดใช้งาน");
    activeBox_->setObjectName("staff_active");
    activeBox_->setChecked(active_);
    connect(activeBox_, &QCheckBox::toggled, this, [this](bool on) { active_ = on; });
    column->addWidget(activeBox_);
  }
  column->addSpacing(8);
  saveButton_ = makePosButton(PosButtonKind::filled, "บันทึก");
  saveButton_->setObjectName("staff_save");
  saveButton_->setMinimumHeight(48);
  connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
  column->addWidget(saveButton_);
  column->addStretch();
  return form;
}

void StaffEditorPage::setRole(StaffRole role) {
  role_ = role;
  // A new role starts from its own defaults, whatever was ticked.
  permissions_ = defaultStaffPermissions(role);
  syncTicks();
}

void StaffEditorPage::syncTicks() {
  const bool owner = role_ == StaffRole::owner;
  ownerNote_->setVisible(owner);
  for (auto& [permission, tick] : ticks_) {
    tick->setChecked(owner || permissions_.contains(permission));
    tick->setEnabled(!owner && !busy_);
  }
}

void StaffEditorPage::setBusy(bool busy) {
  busy_ = busy;
  const bool ownerRow = existing_ && existing_->role == StaffRole::owner;
  nameCtrl_->setEnabled(!busy);
  codeCtrl_->setEnabled(!busy);
  pinCtrl_->setEnabled(!busy);
  roleBox_->setEnabled(!busy && !ownerRow);
  if (activeBox_) activeBox_->setEnabled(!busy);
  saveButton_->setEnabled(!busy);
  appBarSave_->setBusy(busy);
  saveButton_->setText(busy ? "กำลังบันทึก…" : "บันทึก");
  syncTicks();
}

void StaffEditorPage::notice(const QString& text) const {
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain(text));
}

// The first check of the save that fails, with its notice text.
std::optional<QString> StaffEditorPage::refusal(const std::optional<StoreSession>& session) const {
  if (!session) return "หมดเวลาเข้าสู่ระบบ — เข้าใหม่แล้วลองอีกครั้ง";
  if (session->staffId != staffId_ || normalizePhone(session->storeId) != normalizePhone(storeId_)) {
    return "ผู้ใช้หรือร้านเปลี่ยนแล้ว กรุณาเปิดหน้าพนักงานใหม่";
  }
  const StaffPermissionSet mine = s_.hub.staffPermissionsProvider().value();
  if (!mine.contains(StaffPermission::staff)) return "ไม่มีสิทธิ์จัดการพนักงาน";
  if (existing_) {
    const auto current = s_.hub.staffStoreProvider().byId(existing_->id, existing_->storeId);
    if (!current || *current != *existing_ || normalizePhone(current->storeId) != normalizePhone(session->storeId)) {
      return "ข้อมูลพนักงานเปลี่ยนแล้ว กรุณาเปิดรายการใหม่";
    }
    if (current->role == StaffRole::owner && current->id != session->staffId) {
      return "เฉพาะเจ้าของบัญชีนี้แก้ไขข้อมูลเจ้าของร้านได้";
    }
  }
  if (role_ != StaffRole::owner) {
    for (StaffPermission permission : permissions_) {
      if (!mine.contains(permission)) return "มอบสิทธิ์ได้เฉพาะสิทธิ์ที่คุณมีอยู่";
    }
  }
  if (QString::fromStdString(session->storeId).trimmed().isEmpty()) return "ไม่พบรหัสร้าน — ออกแล้วเข้าสู่ระบบใหม่";
  const QString name = nameCtrl_->text().trimmed();
  const bool owner = s_.hub.isShopOwnerProvider().value();
  const QString stored = existing_ ? QString::fromStdString(existing_->name).trimmed() : QString();
  if (existing_ && name != stored && !owner) return "เจ้าของร้านเท่านั้นที่เปลี่ยนชื่อพนักงานได้";
  const std::string pin = pinCtrl_->text().trimmed().toStdString();
  if ((existing_ && !owner ? stored : name).isEmpty()) return "กรุณาระบุชื่อพนักงาน";
  if (!existing_ && !pinLengthOk(pin)) return "PIN ต้องมี 4–6 หลัก";
  if (existing_ && !pin.empty() && !pinLengthOk(pin)) return "PIN ใหม่ต้องมี 4–6 หลัก";
  return std::nullopt;
}

Future<void> StaffEditorPage::save() {
  if (busy_) co_return;
  const std::optional<StoreSession> session = s_.hub.sessionProvider.value();
  if (auto refused = refusal(session)) {
    notice(*refused);
    co_return;
  }
  std::weak_ptr<bool> alive = alive_;
  TillProviders& hub = s_.hub;
  const AdminStaffPageServices s = s_;
  const bool owner = hub.isShopOwnerProvider().value();
  // A non-owner editing keeps the stored name.
  const std::string name = existing_ && !owner ? existing_->name : nameCtrl_->text().trimmed().toStdString();
  const std::string code = codeCtrl_->text().trimmed().toStdString();
  const std::string pin = pinCtrl_->text().trimmed().toStdString();
  const std::optional<ShopStaff> existing = existing_;
  const StaffRole role = role_;
  const bool active = active_;
  const StaffPermissionSet permissions = permissions_;
  setBusy(true);
  try {
    StaffStore& store = hub.staffStoreProvider();
    if (existing && existing->role == StaffRole::owner && !pin.empty()) {
      Future<bool> cloudPin =
          s.ownerPinBeforeSave ? s.ownerPinBeforeSave(*session, this, pin, *existing) : Future<bool>::value(true);
      const bool allowed = co_await cloudPin;
      if (!alive.lock()) co_return;
      const auto& now = hub.sessionProvider.value();
      if (!allowed || !now || now->staffId != session->staffId ||
          normalizePhone(now->storeId) != normalizePhone(session->storeId) ||
          store.byId(existing->id, existing->storeId) != existing) {
        setBusy(false);
        co_return;
      }
    }
    if (!existing) {
      Future<ShopStaff> created = store.create(code, name, permissions, pin, role, session->storeId);
      co_await created;
      if (!alive.lock()) co_return;
      notice("เพิ่มพนักงานแล้ว — ออกจากระบบแล้วล็อกอินด้วยเบอร์ร้าน แล้วเลือกชื่อพนักงาน + PIN");
    } else {
      const bool ownerRow = existing->role == StaffRole::owner;
      Future<ShopStaff> upserted = store.upsert(existing->copyWith({.name = name,
                                                                    .role = ownerRow ? StaffRole::owner : role,
                                                                    .permissions = permissions,
                                                                    .code = code,
                                                                    .active = ownerRow ? true : active}));
      co_await upserted;
      if (!pin.empty()) {
        Future<void> pinned = store.updatePin(existing->id, pin, existing->storeId);
        co_await pinned;
      }
      if (!alive.lock()) co_return;
      const auto now = hub.sessionProvider.value();
      if (now && normalizePhone(now->storeId) == normalizePhone(existing->storeId) && now->staffId == existing->id &&
          now->staffName != name) {
        const StoreSession renamed = now->copyWith({.staffName = name});
        hub.sessionProvider.set(renamed);
        if (s.saveShopSession) {
          Future<void> saved = s.saveShopSession(renamed);
          co_await saved;
        }
        if (!alive.lock()) co_return;
      }
      notice("บันทึกแล้ว");
    }
    if (PosNavigator* navigator = PosNavigator::of(this)) {
      if (navigator->top() == PosNavigator::routeOf(this)) navigator->pop(std::any(true));
    }
  } catch (...) {
    if (!alive.lock()) co_return;
    setBusy(false);
    notice(QString::fromStdString(errorText(std::current_exception())));
  }
}

}  // namespace tamberlo
