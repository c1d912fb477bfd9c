/*
 * Builds a form for adding or editing one staff account and sends its contents through the staff
 * save service. The constructor first settles role, active state and permissions, then buildForm
 * creates controls that show them. Role, permission and active changes go into members as they
 * happen, while name, code and PIN stay in their fields until save() reads them. Save is a
 * coroutine that locks the form while the request runs, then either unlocks it or closes the route
 * with true. The shared alive_ token tells it, after the wait, whether the page still exists.
 */
#include "features/admin/staff/staff_editor_page.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include "features/admin/staff/cloud_pin_change_dialog.hpp"
#include "services/staff/staff_store.hpp"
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

}  // namespace

// The base class is initialised before the members, so the title and the scheduler are read from
// the parameters before existing and services are moved away.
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
  // The button was created inside the base initialiser, which kept no pointer to it, so it is
  // looked up here for setBusy to use.
  appBarSave_ = findChild<PosAppBarSaveButton*>();
  setBackground(QColor(0xF5, 0xF6, 0xF8));
  role_ = existing_ ? existing_->role : StaffRole::cashier;
  active_ = existing_ ? existing_->active : true;
  // A record that carries no permissions of its own starts from the defaults of its role, as a new
  // account does. The role must be settled first.
  permissions_ = existing_ && existing_->permissions ? *existing_->permissions : defaultStaffPermissions(role_);
  auto* column = new QVBoxLayout(body());
  column->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // buildForm reads role_, active_ and permissions_, so it has to come after they are set.
  scroll->setWidget(buildForm());
  column->addWidget(scroll);
}

// Destroying this member afterwards makes the weak copies held by save() expire, which is how a
// save still in flight learns that the page is gone.
StaffEditorPage::~StaffEditorPage() { *alive_ = false; }

QWidget* StaffEditorPage::buildForm() {
  auto* form = new QWidget;
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(16, 16, 16, 24);
  column->setSpacing(10);
  // Anyone may name a new account, but an existing name can be edited just by the shop owner.
  // Ownership is read once, while the form is built. Read-only is separate from the enabled state,
  // so setBusy does not lift this restriction.
  const bool mayRename = !existing_ || s_.access.isShopOwner.value();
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
  // Tested on the stored record and not on role_, so the owner entry exists just for an account
  // that already is the owner. That account keeps its role because the box is disabled; no other
  // account can be raised to owner here.
  const bool ownerRow = existing_ && existing_->role == StaffRole::owner;
  if (ownerRow) roleBox_->addItem("เจ้าของร้าน", int(StaffRole::owner));
  roleBox_->addItem("ผู้จัดการ", int(StaffRole::admin));
  roleBox_->addItem("แคชเชียร์", int(StaffRole::cashier));
  roleBox_->setCurrentIndex(roleBox_->findData(int(role_)));
  roleBox_->setEnabled(!ownerRow);
  // activated fires on a user's choice and not on setCurrentIndex, so selecting the stored role
  // above does not reset the stored permissions to defaults.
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
    // clicked is emitted for user actions and not for setChecked, so syncTicks can redraw the
    // boxes without writing back into permissions_.
    connect(tick, &QCheckBox::clicked, this, [this, permission](bool on) {
      if (on)
        permissions_.insert(permission);
      else
        permissions_.erase(permission);
    });
    ticks_.emplace_back(permission, tick);
    column->addWidget(tick);
  }
  // Needs ownerNote_ and the complete ticks_ list, so it follows the loop.
  syncTicks();

  column->addSpacing(6);
  const QString pinLabel = existing_ ? "PIN ใหม่ (ว่างไว้ = ไม่เปลี่ยน)" : "PIN เข้าใช้งาน * (4–6 หลัก)";
  column->addWidget(editorText(pinLabel, 13, 600, pos_colors::kSlate));
  pinCtrl_ = editorField("staff_pin", pinLabel);
  pinCtrl_->setEchoMode(QLineEdit::Password);
  pinCtrl_->setMaxLength(6);
  // Empty text and any run of up to six digits are acceptable to the validator. That matters for
  // Enter, since returnPressed is held back while the input is not acceptable, and a blank PIN is
  // a valid choice when editing.
  pinCtrl_->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,6}"), pinCtrl_));
  pinCtrl_->setInputMethodHints(Qt::ImhDigitsOnly);
  connect(pinCtrl_, &QLineEdit::returnPressed, this, [this] { save(); });
  column->addWidget(pinCtrl_);
  column->addWidget(editorText("ใช้ตอนเลือกพนักงานหลังล็อกอินร้าน", 12, 400, pos_colors::kSlate));
  // A new account and the owner get no switch: active_ then keeps its starting value, and
  // activeBox_ stays null.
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

// For an owner every box shows ticked and locked, whatever permissions_ holds; the set itself is
// not changed. For other roles the boxes mirror the set and lock while a save runs.
void StaffEditorPage::syncTicks() {
  const bool owner = role_ == StaffRole::owner;
  ownerNote_->setVisible(owner);
  for (auto& [permission, tick] : ticks_) {
    tick->setChecked(owner || permissions_.contains(permission));
    tick->setEnabled(!owner && !busy_);
  }
}

// busy_ is stored first because syncTicks reads it at the end. An owner's role box stays disabled
// even when the form unlocks.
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

// The text is dropped when no messenger is found for this page.
void StaffEditorPage::notice(const QString& text) const {
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain(text));
}

Future<void> StaffEditorPage::save() {
  // The app bar button, the form button and Enter in the PIN field all lead here, so a second
  // trigger during a running save is ignored.
  if (busy_) co_return;
  std::weak_ptr<bool> alive = alive_;
  QPointer<QWidget> editor(this);
  // Locks the form before the request starts, so the user cannot edit or save again while the
  // coroutine is suspended.
  setBusy(true);
  Future<StaffSaveResult> saving =
      s_.staffSave.save({.storeId = storeId_,
                         .staffId = staffId_,
                         .existing = existing_,
                         .name = nameCtrl_->text().toStdString(),
                         .code = codeCtrl_->text().toStdString(),
                         .pin = pinCtrl_->text().toStdString(),
                         .role = role_,
                         .active = active_,
                         .permissions = permissions_,
                         .editorOpen = [alive] { return !alive.expired(); },
                         .editorShown = [editor] { return editor && editor->isVisible(); },
                         .askPinFactors = [editor] { return showCloudPinChangeDialog(editor); }});
  const StaffSaveResult result = co_await saving;
  // No member may be touched before this check, since the page may have been destroyed during the
  // wait.
  if (!alive.lock()) co_return;
  // A message can accompany success as well as failure, so it is shown before the outcome is
  // examined.
  if (!result.message.empty()) notice(QString::fromStdString(result.message));
  if (!result.ok()) {
    // A failed save keeps the page and what was typed, and unlocks it for another try.
    setBusy(false);
    co_return;
  }
  if (PosNavigator* navigator = PosNavigator::of(this)) {
    // pop removes the top route, so it runs just when that is this editor; otherwise another page
    // opened above it would be closed.
    if (navigator->top() == PosNavigator::routeOf(this)) navigator->pop(std::any(true));
  }
}

}  // namespace tamberlo
