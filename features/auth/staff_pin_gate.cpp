/*
 * Lets a member of the shop's staff be picked from a roster and confirmed by PIN, and hands that
 * member back to the calling page. showStaffPinGate prepares the roster one awaited step at a
 * time, then pushes the sheet as a dialog and waits for its result. Inside the sheet a tap, a
 * failed submit or a cloud retry changes selected_, error_ or retrying_ and calls rebuild, as does
 * a change of the store; rebuild draws the widgets from those fields and the store. A matching PIN
 * or a cancel leaves through closeWith instead.
 */
#include "features/auth/staff_pin_gate.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/error_text.hpp"
#include "domain/models/common/build_settings.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/auth/shop_auth_store.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

using namespace pos_colors;

// The cashier label sits after the switch, so a value outside the three cases gets it too instead
// of no text.
QString roleLabel(StaffRole role) {
  switch (role) {
    case StaffRole::owner:
      return "เจ้าของร้าน";
    case StaffRole::admin:
      return "ผู้จัดการ";
    case StaffRole::cashier:
      break;
  }
  return "แคชเชียร์";
}

// One tappable row of the roster.
class StaffRow : public QFrame {
 public:
  // The height is fixed to kRowHeight because rebuild computes the list's height from that
  // constant. A row is not altered once built: a new selection is shown by building new rows.
  StaffRow(const ShopStaff& staff, bool selected, std::function<void()> onTap) : onTap_(std::move(onTap)) {
    setObjectName(qs("staff_row_" + staff.id));
    setFixedHeight(StaffPinSheet::kRowHeight);
    setCursor(Qt::PointingHandCursor);
    PosBoxLook look = posNoticeLook(selected ? kBrandPale : kWhite, selected ? kBrand : kLine, 12);
    look.borderWidth = selected ? 2 : 1;
    setPosBoxLook(this, look);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    row->addWidget(
        new MaterialIconView(selected ? MaterialIcon("radio_button_checked") : MaterialIcon("radio_button_unchecked"),
                             color(selected ? kBrand : kSlate), 20));
    auto* name = new QLabel(qs(staff.name));
    PosTheme::thai(color(kInk), 15).withWeight(700).applyTo(name);
    row->addWidget(name, 1);
    auto* role = new QLabel(roleLabel(staff.role));
    PosTheme::thai(color(kSlate), 13).applyTo(role);
    row->addWidget(role);
  }

 protected:
  // The tap counts on release, so a press dragged off the row before letting go does nothing.
  // onTap_ leads through selectStaff to rebuild, which discards this very row while the handler
  // still runs; that holds because rebuild uses deleteLater and not delete.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

}  // namespace

// Members are initialised in the order of their declaration. listColumn_ is built on listHost_, so
// listHost_ has to stay declared before it.
StaffPinSheet::StaffPinSheet(StaffStore& staff, std::string shopCode, QWidget* parent)
    : AuthDialog(kMaxWidth, parent),
      staff_(staff),
      shopCode_(std::move(shopCode)),
      reload_(makePosButton(PosButtonKind::text, "ดึงรายชื่ออีกครั้ง")),
      list_(new QScrollArea),
      listHost_(new QWidget),
      pinLabel_(new QLabel("PIN")),
      listColumn_(new QVBoxLayout(listHost_)),
      pin_(makeDigitsField(6, true)),
      note_(new PosWrappedLabel),
      errorLabel_(new PosWrappedLabel),
      submit_(makePosButton(PosButtonKind::filled, "เข้าหน้าขาย")) {
  setObjectName("staff_pin_sheet");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 16);
  column->setSpacing(12);
  auto* title = new QLabel("เลือกพนักงาน");
  PosTheme::textStyle(PosTextRole::headlineSmall).withWeight(800).applyTo(title);
  column->addWidget(title);

  reload_->setObjectName("staff_pin_reload");
  reload_->setIcon(materialIcon("cloud_sync", pos_colors::color(pos_colors::kBrand), 18));
  connect(reload_, &QPushButton::clicked, this, [this] { retryCloud(); });
  column->addWidget(reload_, 0, Qt::AlignLeft);

  listColumn_->setContentsMargins(0, 0, 0, 0);
  listColumn_->setSpacing(8);
  list_->setObjectName("staff_pin_list");
  // The scroll area takes ownership of the host. The host needs its layout by this point, or its
  // rows would not become visible; listColumn_ was installed on it in the initialiser list.
  list_->setWidget(listHost_);
  list_->setWidgetResizable(true);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addWidget(list_);

  note_->setObjectName("staff_pin_note");
  note_->setWordWrap(true);
  note_->setAlignment(Qt::AlignCenter);
  PosTheme::thai(color(kSlate), 14).applyTo(note_);
  column->addWidget(note_);

  PosTheme::thai(color(kInk), 13).withWeight(600).applyTo(pinLabel_);
  column->addWidget(pinLabel_);
  pin_->setObjectName("staff_pin_field");
  pin_->setPlaceholderText("PIN");
  pin_->setAlignment(Qt::AlignCenter);
  connect(pin_, &QLineEdit::returnPressed, this, [this] { submit(); });
  column->addWidget(pin_);

  errorLabel_->setObjectName("staff_pin_error");
  errorLabel_->setWordWrap(true);
  PosTheme::thai(color(kError), 14).withWeight(700).applyTo(errorLabel_);
  column->addWidget(errorLabel_);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  QPushButton* cancel = makePosButton(PosButtonKind::text, "ยกเลิก");
  cancel->setObjectName("staff_pin_cancel");
  // Cancel closes with an empty optional, which the caller of the gate receives as no staff
  // member.
  connect(cancel, &QPushButton::clicked, this, [this] { closeWith(std::optional<ShopStaff>()); });
  actions->addWidget(cancel);
  submit_->setObjectName("staff_pin_submit");
  connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
  actions->addWidget(submit_);
  column->addLayout(actions);

  // The subscription ends with the dialog, so a later store change cannot call into a destroyed
  // sheet. The explicit rebuild makes the first draw without waiting for a change.
  bindToLifetime(this, staff_.listen([this] { rebuild(); }));
  rebuild();
}

QString StaffPinSheet::errorText() const { return error_.value_or(""); }

// Looks the member up again by id within this shop, so the selection is the store's current record
// and not the one the row was drawn from. The previous error goes, as it spoke of an earlier
// attempt; the typed PIN stays.
void StaffPinSheet::selectStaff(const std::string& staffId) {
  selected_ = staff_.byId(staffId, shopCode_);
  error_.reset();
  rebuild();
}

// Redraws everything that depends on state, so callers set their fields first and call this last.
// Rows are rebuilt from scratch, while the PIN field is kept and with it what has been typed.
void StaffPinSheet::rebuild() {
  // takeAt hands over the layout item but leaves its widget alive, so both are disposed of
  // separately. The trailing stretch is an item without a widget. deleteLater matters here, since
  // the call may come from a row's own mouse handler.
  while (QLayoutItem* item = listColumn_->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  const std::vector<ShopStaff> rows = staff_.activeForStore(shopCode_);
  for (const ShopStaff& row : rows) {
    // Compared by id, because selected_ is a copy and the rows are fetched anew on each rebuild.
    const bool selected = selected_ && selected_->id == row.id;
    // The tap handler outlives this loop and the local vector, so it captures its own copy of the
    // id.
    const std::string id = row.id;
    listColumn_->addWidget(new StaffRow(row, selected, [this, id] { selectStaff(id); }));
  }
  listColumn_->addStretch(1);
  const bool empty = rows.empty();
  const int count = static_cast<int>(rows.size());
  // Rows plus the gaps between them, capped by the next line. Three rows give 3 * 52 + 2 * 8 = 172
  // and fit; four give 208 + 24 = 232, so the list stays at 220 and scrolls. With no rows, max
  // keeps the gap count from becoming -1.
  const int rowsHeight = count * kRowHeight + std::max(0, count - 1) * listColumn_->spacing();
  list_->setFixedHeight(std::min(rowsHeight, kListMaxHeight));
  list_->setVisible(!empty);
  pinLabel_->setVisible(!empty);
  pin_->setVisible(!empty);
  note_->setVisible(empty);
  // An empty roster has two explanations: the last sync went well and the shop has no staff yet,
  // or the sync failed and the names could not be loaded. The text is set even while the note is
  // hidden.
  note_->setText(staff_.lastSyncResult().ok ? "ยังไม่มีพนักงานในร้านนี้\nให้เจ้าของร้านเข้าด้วยเบอร์ร้าน → หลังบ้าน → พนักงานร้าน → เพิ่ม\n"
                                              "แล้วออกจากระบบ แล้วล็อกอินใหม่บนเครื่องนี้"
                                            : "ยังโหลดรายชื่อพนักงานจากคลาวด์ไม่ได้บนเครื่องนี้\n"
                                              "กด “ดึงรายชื่ออีกครั้ง” หรืออัปเดตแอปแล้วล็อกอินใหม่");
  submit_->setEnabled(!empty);
  reload_->setEnabled(!retrying_);
  reload_->setText(retrying_ ? "กำลังดึง…" : "ดึงรายชื่ออีกครั้ง");
  errorLabel_->setText(error_.value_or(""));
  errorLabel_->setVisible(error_.has_value());
  // Showing or hiding the list, note and error line changes the dialog's height, so it is placed
  // anew.
  recenter();
}

// Checks run from cheapest to last: a selection, then the length, then the store. "123" stops at
// the length check, while "1234" goes on to verifyPin together with the selected id and shop code.
// A match returns at once, without redrawing a dialog that is closing; the other branches fall
// through to rebuild, which shows the error.
void StaffPinSheet::submit() {
  if (!selected_) {
    error_ = "เลือกพนักงานก่อน";
  } else if (const std::string pin = pin_->text().trimmed().toStdString(); pin.size() < 4) {
    error_ = "ใส่ PIN 4–6 หลัก";
  } else if (auto match = staff_.verifyPin(pin, selected_->id, shopCode_)) {
    closeWith(match);
    return;
  } else {
    error_ = "PIN ไม่ถูกต้อง";
  }
  rebuild();
}

// One retry runs at a time: retrying_ blocks a second call and, through rebuild, disables the
// button.
void StaffPinSheet::retryCloud() {
  if (retrying_) return;
  retrying_ = true;
  error_.reset();
  rebuild();
  // The dialog may be closed before the reload completes. alive_ expires with the dialog, so the
  // callback tests this weak copy before touching a member.
  std::weak_ptr<bool> alive = alive_;
  staff_.reloadForLogin(shopCode_).onComplete([this, alive](const Future<void>& done) {
    if (alive.expired()) return;
    if (done.hasError()) error_ = "ดึงรายชื่อไม่สำเร็จ: " + qs(tamberlo::errorText(done.exception()));
    retrying_ = false;
    rebuild();
  });
}

// The same normalised code serves the preparation steps and the sheet, so they address one shop.
Future<std::optional<ShopStaff>> showStaffPinGate(QWidget* page, std::string ownerName, StaffStore& staff,
                                                  std::string shopCode) {
  // The page can be destroyed during the awaits below; QPointer then turns null where a plain
  // pointer would dangle.
  QPointer<QWidget> caller(page);
  const std::string code = ShopAuthStore::normalizePhone(shopCode);
  Future<void> reload = staff.reloadForLogin(code);
  co_await reload;
  Future<ShopStaff> owner = staff.ensureOwner(ownerName, buildSettings().defaultOwnerPin, code);
  co_await owner;
  // The sync result is not examined here; the sheet asks the store for lastSyncResult when it has
  // no rows to show.
  Future<StaffCloudSyncResult> pull = staff.pullFromCloud(code);
  co_await pull;
  Future<bool> collapse = staff.collapseDuplicateOwners(code, ownerName);
  co_await collapse;
  // A page that was hidden or deleted meanwhile gets no dialog, since the user has moved on.
  if (!caller || !caller->isVisible()) co_return std::nullopt;
  PosNavigator* navigator = PosNavigator::rootOf(caller);
  if (!navigator) co_return std::nullopt;
  Future<std::optional<std::optional<ShopStaff>>> closed =
      navigator->pushFor<std::optional<ShopStaff>>(new StaffPinSheet(staff, code), RouteKind::dialog, false);
  const std::optional<std::optional<ShopStaff>> result = co_await closed;
  // The outer optional is empty when the route ended without a value, the inner one when the user
  // cancelled. Both become none for the caller.
  co_return result ? *result : std::nullopt;
}

}  // namespace tamberlo
