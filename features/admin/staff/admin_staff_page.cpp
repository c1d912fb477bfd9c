/*
 * Shows the staff of the signed-in shop and opens the editor or the delete dialog for them.
 * Changes of the session, the staff store and the search text all lead to rebuild, which throws
 * the rows away and makes them again from the store, so the rows hold no state of their own.
 * Editing and deleting check the session and the staff permission before a page or dialog opens.
 * Their answers come later, so each callback first makes sure the page still exists.
 */
#include "features/admin/staff/admin_staff_page.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/error_text.hpp"
#include "features/admin/staff/staff_editor_page.hpp"
#include "services/shop_rules/shop_phone.hpp"
#include "services/staff/staff_store.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_record_tile.hpp"
#include "ui/controls/pos_spinner.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// Plain text format keeps a name that contains markup from being rendered as rich text.
QLabel* staffText(const QString& text, int size, int weight, QRgb color) {
  auto* label = new PosWrappedLabel(text);
  label->setTextFormat(Qt::PlainText);
  PosTheme::thai(pos_colors::color(color), size, weight).applyTo(label);
  return label;
}

QWidget* staffAvatar(const std::string& name) {
  const QString text = QString::fromStdString(name);
  // An empty name has no first character to take, so it shows "?" instead.
  auto* avatar = staffText(text.isEmpty() ? "?" : QString(text.front()), 16, 800, pos_colors::kBrand);
  avatar->setAlignment(Qt::AlignCenter);
  avatar->setFixedSize(40, 40);
  setPosBoxLook(avatar, posPanelLook(pos_colors::kBrandPale, 20));
  return avatar;
}

}  // namespace

QString staffRoleLabel(StaffRole role) {
  switch (role) {
    case StaffRole::owner:
      return "เจ้าของร้าน";
    case StaffRole::admin:
      return "ผู้จัดการ";
    case StaffRole::cashier:
      return "แคชเชียร์";
  }
  // Reached only by a value outside the enum; the label is then empty.
  return {};
}

std::vector<ShopStaff> filterStaffRows(const std::vector<ShopStaff>& rows, const QString& search) {
  const QString query = search.trimmed().toLower();
  // A blank query keeps the whole list.
  if (query.isEmpty()) return rows;
  std::vector<ShopStaff> kept;
  for (const ShopStaff& row : rows) {
    // Names and codes are lower-cased to match the query, so " a1 " finds the code "A12". The role
    // labels are Thai, which has no letter case, and are compared as they stand.
    if (QString::fromStdString(row.name).toLower().contains(query) ||
        QString::fromStdString(row.code).toLower().contains(query) || staffRoleLabel(row.role).contains(query)) {
      kept.push_back(row);
    }
  }
  return kept;
}

// Static because the base class takes the app bar and body in its constructor, before this page's
// members exist. The widgets needed later are handed on in Parts.
AdminStaffPage::Parts AdminStaffPage::buildParts(AdminStaffPageServices& services) {
  Parts parts{};
  parts.appBar = new PosChromeAppBar("พนักงานร้าน", {.onBack = services.leave});
  parts.body = new QWidget;
  auto* column = new QVBoxLayout(parts.body);
  column->setContentsMargins(16, 12, 16, 0);
  column->setSpacing(10);
  parts.search = new QLineEdit;
  parts.search->setObjectName("staff_search");
  parts.search->setPlaceholderText("ค้นหาชื่อ / รหัส / สิทธิ์");
  parts.search->setMinimumHeight(44);
  parts.search->setFont(PosTheme::thai(std::nullopt, 14).font());
  column->addWidget(parts.search);
  parts.count = staffText("", 13, 600, pos_colors::kSlate);
  parts.count->setObjectName("staff_count");
  column->addWidget(parts.count);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* listBox = new QWidget;
  parts.list = new QVBoxLayout(listBox);
  // The deep bottom margin lets the last row scroll clear of the floating add button, which is at
  // least 48 high.
  parts.list->setContentsMargins(0, 0, 0, 88);
  parts.list->setSpacing(8);
  scroll->setWidget(listBox);
  column->addWidget(scroll, 1);
  return parts;
}

// The services are copied and not moved here: buildParts reads the same object in this argument
// list, and the order in which arguments are evaluated is not fixed.
AdminStaffPage::AdminStaffPage(AdminStaffPageServices services, QWidget* parent)
    : AdminStaffPage(services, buildParts(services), parent) {}

AdminStaffPage::AdminStaffPage(AdminStaffPageServices services, Parts parts, QWidget* parent)
    : PosWorkspace(parts.appBar, parts.body, parent),
      s_(std::move(services)),
      search_(parts.search),
      count_(parts.count),
      list_(parts.list) {
  setObjectName("AdminStaffPage");
  auto* add = makePosButton(PosButtonKind::filled, "เพิ่มพนักงาน");
  add->setObjectName("staff_add");
  add->setMinimumHeight(48);
  connect(add, &QPushButton::clicked, this, [this] { edit(); });
  setFloatingActionButton(add);
  connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
  watches_.push_back(s_.access.session.listen([this](const auto&) { rebuild(); }));
  watches_.push_back(s_.staff.listen([this] { rebuild(); }));
  // Started before the first rebuild, which shows a spinner for as long as the store is not
  // loaded.
  bootStaff();
  rebuild();
}

AdminStaffPage::~AdminStaffPage() { *alive_ = false; }

void AdminStaffPage::bootStaff() {
  const auto& session = s_.access.session.value();
  StaffStore& store = s_.staff;
  // With a session the store reloads for that shop; without one it only hydrates.
  Future<void> load = session ? store.reloadForLogin(session->storeId) : store.hydrate();
  // The page holds the one strong pointer to this flag, so lock() fails once the page is destroyed
  // and `this` is not used.
  std::weak_ptr<bool> alive = alive_;
  load.onComplete([this, alive](const Future<void>&) {
    // The outcome is not looked at: a failed load leads to a rebuild as well.
    if (alive.lock()) rebuild();
  });
}

std::vector<ShopStaff> AdminStaffPage::filtered() const {
  const auto& session = s_.access.session.value();
  return filterStaffRows(s_.staff.forStore(session ? session->storeId : ""), search_->text());
}

void AdminStaffPage::rebuild() {
  while (QLayoutItem* item = list_->takeAt(0)) {
    // takeAt gives up the layout item but not its widget, so both need deleting. The widget goes
    // later because a rebuild can start from an event of that very row. The stretch at the end has
    // no widget.
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  const auto rows = filtered();
  count_->setText(QString("ทั้งหมด %1 คน · แคชเชียร์เข้าขายด้วย PIN").arg(rows.size()));
  // While the store is not loaded, an empty result may only mean that nothing has been read yet,
  // so the spinner stands in for the empty text. Rows already held are still listed below it.
  if (!s_.staff.loaded()) {
    list_->addWidget(new PosSpinner(s_.scheduler, 28, 3), 0, Qt::AlignHCenter);
  } else if (rows.empty()) {
    const auto& session = s_.access.session.value();
    const QString search = search_->text().trimmed();
    QString text = "ยังไม่มีพนักงาน";
    // A missing shop is named before anything else, since neither a search nor an empty list
    // explains it. The search text is mentioned only when there is one.
    if (!session || session->storeId.empty())
      text = "ไม่พบรหัสร้าน — ออกแล้วเข้าสู่ระบบใหม่";
    else if (!search.isEmpty())
      text = "ไม่พบพนักงานที่ตรงกับ「" + search + "」";
    auto* empty = staffText(text, 15, 600, pos_colors::kSlate);
    empty->setObjectName("staff_empty");
    empty->setAlignment(Qt::AlignCenter);
    list_->addWidget(empty);
  }
  for (const ShopStaff& row : rows) list_->addWidget(staffRow(row));
  // Takes up the spare height, so that a few rows stay at the top.
  list_->addStretch();
}

// The tap handlers keep a copy of the row, which stays valid when the store changes or the list is
// rebuilt. confirmDelete later compares that copy with the stored row.
QWidget* AdminStaffPage::staffRow(const ShopStaff& row) {
  QStringList parts{staffRoleLabel(row.role)};
  if (!row.code.empty()) parts << "รหัส " + QString::fromStdString(row.code);
  parts << (row.active ? "ใช้งาน" : "ปิดใช้งาน");
  auto* trailing = new MaterialIconView(row.active ? MaterialIcon("chevron_right") : MaterialIcon("block"),
                                        pos_colors::color(pos_colors::kSlate), 22);
  PosRecordTile::Options options{.leading = staffAvatar(row.name),
                                 .title = staffText(QString::fromStdString(row.name), 15, 800, pos_colors::kInk),
                                 .subtitle = PosRecordTile::subtitleText(parts.join(" · ")),
                                 .trailing = trailing,
                                 .onTap = [this, row] { edit(row); }};
  // An owner's tile gets no long press, so the gesture offers deletion for the other roles only.
  if (row.role != StaffRole::owner) options.onLongPress = [this, row] { confirmDelete(row); };
  auto* tile = new PosRecordTile(options);
  tile->setObjectName(QString::fromStdString("staff_row_" + row.id));
  return tile;
}

void AdminStaffPage::notice(const QString& text) const {
  // Without a messenger around the page the text is dropped.
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain(text));
}

void AdminStaffPage::edit(std::optional<ShopStaff> existing) {
  // A copy, since the editor is built with the shop and staff id of this moment.
  const auto session = s_.access.session.value();
  if (!session) return;
  if (!s_.access.may(StaffPermission::staff)) {
    notice("เฉพาะผู้จัดการ/เจ้าของร้านเท่านั้น");
    return;
  }
  // Permission alone is not enough for an owner's row: a manager who may edit staff still gets the
  // notice, while the owner whose id is in the session passes.
  if (existing && existing->role == StaffRole::owner && existing->id != session->staffId) {
    notice("เฉพาะเจ้าของบัญชีนี้แก้ไขข้อมูลเจ้าของร้านได้");
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  pushPosPage<bool>(this, [this, existing, session] {
    return new StaffEditorPage(s_, existing, session->storeId, session->staffId);
  }).onComplete([this, alive](const Future<std::optional<bool>>& saved) {
    if (!alive.lock() || saved.hasError() || !saved.get().value_or(false)) return;
    // A leftover search could hide the row just saved. Clearing a field that is already empty
    // sends no textChanged, hence the rebuild by hand.
    search_->clear();
    rebuild();
  });
}

void AdminStaffPage::confirmDelete(const ShopStaff& row) {
  const auto session = s_.access.session.value();
  // Shop ids are compared as normalized phone numbers, so two ways of writing one number count as
  // the same shop.
  if (!session || normalizePhone(row.storeId) != normalizePhone(session->storeId) ||
      !s_.access.may(StaffPermission::staff)) {
    return;
  }
  const QString name = QString::fromStdString(row.name);
  std::weak_ptr<bool> alive = alive_;
  showFormDialog<bool>(this, [name] {
    auto* frame = new PosDialogFrame("ลบพนักงาน?", staffText("ลบ «" + name + "» ออกจากร้าน", 15, 400, pos_colors::kInk));
    frame->setObjectName("staff_delete_dialog");
    frame->addButton("ยกเลิก", [] { return std::any(false); });
    QPushButton* yes = frame->addButton("ลบ", [] { return std::any(true); });
    setFilledButtonColor(yes, pos_colors::color(pos_colors::kBrand));
    return frame;
  }).onComplete([this, alive, row, session](const Future<std::optional<bool>>& answer) {
    // A dialog closed without an answer counts as a no.
    if (!alive.lock() || answer.hasError() || !answer.get().value_or(false)) return;
    // Nothing is deleted when the user, the shop or the row changed meanwhile.
    const auto& now = s_.access.session.value();
    StaffStore& store = s_.staff;
    // The whole row is compared and not just its id: if it was edited or removed while the dialog
    // was open, the user confirmed something else. The permission is asked again because it may
    // have been withdrawn too.
    if (!now || now->staffId != session->staffId || normalizePhone(now->storeId) != normalizePhone(session->storeId) ||
        store.byId(row.id, row.storeId) != std::optional(row) || !s_.access.may(StaffPermission::staff)) {
      return;
    }
    // Only a failure is reported here; the list itself follows the store through the listener set
    // in the constructor.
    store.remove(row.id, row.storeId).onComplete([this, alive](const Future<void>& done) {
      if (alive.lock() && done.hasError()) notice(QString::fromStdString(errorText(done.exception())));
    });
  });
}

}  // namespace tamberlo
