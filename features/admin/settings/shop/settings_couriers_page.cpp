/*
 * Shows a store's delivery couriers as a list of cards and sends each change to the courier store.
 * An add, edit, on/off switch or delete ends in changeThenReload, which waits for the store and
 * then calls reload; that reads the list anew and has rebuild redraw the cards. The page never
 * alters single entries of couriers_, so the cards show what the store last returned. Waits hold a
 * weak copy of alive_ and check it before touching the page, which may be gone by then.
 */
#include "features/admin/settings/shop/settings_couriers_page.hpp"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "features/admin/parts/pop_or_leave.hpp"
#include "features/admin/settings/shop/courier_editor_page.hpp"
#include "features/hub/till_shared_state.hpp"
#include "services/settings/delivery_courier_store.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_record_tile.hpp"
#include "ui/controls/pos_spinner.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

QLabel* couriersText(const QString& text, int size, int weight, QRgb color = pos_colors::kInk) {
  auto* label = new PosWrappedLabel(text);
  label->setTextFormat(Qt::PlainText);
  PosTheme::thai(pos_colors::color(color), size, weight).applyTo(label);
  return label;
}

// The badge shows the first character of the name, or "?" for an empty name, as front() may not be
// called on an empty string.
QLabel* courierBadge(const DeliveryCourier& courier) {
  const QString name = qs(courier.name);
  auto* badge = couriersText(name.isEmpty() ? "?" : QString(name.front()), 16, 800, pos_colors::kWhite);
  badge->setAlignment(Qt::AlignCenter);
  badge->setFixedSize(40, 40);
  setPosBoxLook(badge, posPanelLook(courier.active ? pos_colors::kBrand : pos_colors::kFaint, 20));
  return badge;
}

}  // namespace

// The parts are joined at the end, so a missing phone leaves no stray separator: an active courier
// without a phone gets the commission part alone.
QString SettingsCouriersPage::subtitle(const DeliveryCourier& courier) {
  QStringList parts;
  if (!courier.phone.empty()) parts << qs(courier.phone);
  parts << "คอมมิชชั่น " + qs(courier.commissionLabel());
  if (!courier.active) parts << "ปิดใช้งาน";
  return parts.join(" · ");
}

// The back handler is made before s_ exists, as the base class is constructed first; that works
// because it reads s_ only when pressed.
SettingsCouriersPage::SettingsCouriersPage(SettingsCouriersPageServices services, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("พนักงานส่ง", {.onBack = [this] { popOrLeave(this, s_.leave); }}), new QWidget,
                   parent),
      s_(std::move(services)) {
  setObjectName("SettingsCouriersPage");
  auto* outer = new QVBoxLayout(body());
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* box = new QWidget;
  list_ = new QVBoxLayout(box);
  // Room below the last card for the floating button.
  list_->setContentsMargins(16, 12, 16, 96);
  list_->setSpacing(8);
  scroll->setWidget(box);
  outer->addWidget(scroll);
  auto* add = makePosButton(PosButtonKind::filled, "เพิ่มคนส่ง");
  add->setObjectName("couriers_add");
  add->setIcon(materialIcon("person", pos_colors::color(pos_colors::kWhite), 20));
  add->setMinimumHeight(48);
  connect(add, &QPushButton::clicked, this, [this] { edit(); });
  setFloatingActionButton(add);
  // loading_ starts true, so this first rebuild puts up the spinner that stays until reload brings
  // the list.
  rebuild();
  reload();
}

// Gives an empty id when there is no session; edit, toggleActive and confirmDelete check the
// session before they ask for it.
std::string SettingsCouriersPage::storeId() const {
  const auto& session = s_.shared.sessionProvider.value();
  return session ? session->storeId : std::string();
}

Future<void> SettingsCouriersPage::reload() {
  // The weak copy is taken before the wait, because afterwards alive_ itself may already be
  // destroyed with the page.
  std::weak_ptr<bool> alive = alive_;
  Future<std::vector<DeliveryCourier>> loaded = s_.couriers.load(storeId());
  std::vector<DeliveryCourier> couriers = co_await loaded;
  if (!alive.lock()) co_return;
  couriers_ = std::move(couriers);
  // Nothing sets loading_ back to true, so later reloads leave the old cards up until the new list
  // is in.
  loading_ = false;
  rebuild();
}

void SettingsCouriersPage::rebuild() {
  // Deleting a layout item does not delete its widget, so both are released. deleteLater keeps a
  // card alive until control is back in the event loop, as one of its own menu actions may have
  // led here. Spacing and stretch items have no widget.
  while (QLayoutItem* item = list_->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  if (loading_) {
    list_->addWidget(new PosSpinner(s_.scheduler, 28, 3), 0, Qt::AlignHCenter);
  } else if (couriers_.empty()) {
    auto* icon = new QLabel;
    icon->setPixmap(materialIcon("person", pos_colors::color(pos_colors::kSlate), 56).pixmap(56, 56));
    list_->addSpacing(48);
    list_->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = couriersText("ยังไม่มีพนักงานส่ง", 17, 800);
    title->setObjectName("couriers_empty");
    title->setAlignment(Qt::AlignCenter);
    list_->addWidget(title);
    auto* hint = couriersText("เพิ่มชื่อคนส่งและกำหนดค่าคอมมิชชั่น\nตอนคิดค่าส่งจะเลือกคนส่งบันทึกลงบิลได้", 14, 400, pos_colors::kSlate);
    hint->setAlignment(Qt::AlignCenter);
    list_->addWidget(hint);
  } else {
    for (const DeliveryCourier& courier : couriers_) list_->addWidget(courierCard(courier));
  }
  list_->addStretch(1);
}

QWidget* SettingsCouriersPage::courierCard(const DeliveryCourier& courier) {
  QLabel* name = PosRecordTile::titleText(qs(courier.name));
  // Struck through as rich text: the tile sets its texts' fonts again when it fits them.
  if (!courier.active) {
    name->setTextFormat(Qt::RichText);
    // In rich text an unescaped < in a name could start a tag and swallow what follows.
    name->setText("<s>" + qs(courier.name).toHtmlEscaped() + "</s>");
    setPosTextColor(name, pos_colors::kSlate);
  }
  auto* menuButton = new QToolButton;
  menuButton->setObjectName(qs("courier_menu_" + courier.id));
  menuButton->setIcon(materialIcon(MaterialIcon("more_vert"), pos_colors::color(pos_colors::kInk), 22));
  menuButton->setAutoRaise(true);
  menuButton->setPopupMode(QToolButton::InstantPopup);
  setPosMenuButton(menuButton);
  // setMenu does not take ownership, so the button is made the menu's parent and deletes it along
  // with the card.
  auto* menu = new QMenu(menuButton);
  // The actions hold their own copy of the courier, since a reload replaces couriers_ while an old
  // card may still await deletion.
  menu->addAction("แก้ไข", this, [this, courier] { edit(courier); });
  menu->addAction(courier.active ? "ปิดใช้งาน" : "เปิดใช้งาน", this, [this, courier] { toggleActive(courier); });
  menu->addAction("ลบ", this, [this, courier] { confirmDelete(courier); });
  menuButton->setMenu(menu);
  auto* tile = new PosRecordTile(
      {.leading = courierBadge(courier),
       .title = name,
       .subtitle = PosRecordTile::subtitleText(subtitle(courier)),
       .trailing = menuButton,
       .onTap = [this, courier] { edit(courier); },
       .tileColor = courier.active ? std::nullopt : std::optional(pos_colors::color(pos_colors::kRosePale))});
  tile->setObjectName(qs("courier_row_" + courier.id));
  return tile;
}

void SettingsCouriersPage::changeThenReload(Future<std::vector<DeliveryCourier>> change) {
  std::weak_ptr<bool> alive = alive_;
  // The change's own result is not looked at: the list is read again even when the change failed,
  // so the cards match the store.
  change.onComplete([this, alive](const Future<std::vector<DeliveryCourier>>&) {
    if (alive.lock()) reload();
  });
}

void SettingsCouriersPage::edit(std::optional<DeliveryCourier> existing) {
  if (!s_.shared.sessionProvider.value()) return;
  // The store id is fixed before the editor opens, so the editor and the later save use the same
  // store even if the session changes meanwhile.
  const std::string shop = storeId();
  std::weak_ptr<bool> alive = alive_;
  pushPosPage<DeliveryCourier>(this, [this, shop, existing] {
    return new CourierEditorPage(s_.couriers, shop, existing);
  }).onComplete([this, alive, shop](const Future<std::optional<DeliveryCourier>>& answer) {
    if (!alive.lock() || answer.hasError() || !answer.get()) return;
    changeThenReload(s_.couriers.upsert(shop, *answer.get()));
  });
}

void SettingsCouriersPage::toggleActive(const DeliveryCourier& courier) {
  if (!s_.shared.sessionProvider.value()) return;
  changeThenReload(s_.couriers.upsert(storeId(), courier.copyWith({.active = !courier.active})));
}

void SettingsCouriersPage::confirmDelete(const DeliveryCourier& courier) {
  const QString text = "ลบ「" + qs(courier.name) + "」ออกจากรายชื่อ";
  std::weak_ptr<bool> alive = alive_;
  showFormDialog<bool>(this, [text] {
    auto* frame = new PosDialogFrame("ลบพนักงานส่ง?", couriersText(text, 15, 400));
    frame->setObjectName("courier_delete_dialog");
    frame->addButton("ยกเลิก", [] { return std::any(false); });
    setFilledButtonColor(frame->addButton("ลบ", [] { return std::any(true); }), pos_colors::color(pos_colors::kBrand));
    return frame;
  }).onComplete([this, alive, id = courier.id](const Future<std::optional<bool>>& answer) {
    // A dialog closed without a button gives no value, which counts as a no.
    if (!alive.lock() || answer.hasError() || !answer.get().value_or(false)) return;
    if (!s_.shared.sessionProvider.value()) return;
    changeThenReload(s_.couriers.remove(storeId(), id));
  });
}

}  // namespace tamberlo
