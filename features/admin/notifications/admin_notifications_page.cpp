/*
 * Shows one shop's notification log as a bar with unread count and actions, a row of type chips,
 * an unread line, and either a list of cards or an empty text. State flows one way: the store, the
 * session and the chosen chip feed rebuild(), which recomputes view_ and then refreshes the
 * widgets from it. Taps that mark as read or clear only write to the store, and the page relies on
 * its store listener to redraw. The list asks cardRow() for rows, which reads view_ and columns_
 * at that moment.
 */
#include "features/admin/notifications/admin_notifications_page.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <any>

#include "features/admin/notifications/notification_card.hpp"
#include "features/admin/parts/card_row_list.hpp"
#include "features/hub/till_shared_state.hpp"
#include "services/notifications/notification_store.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_choice_chip.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// Counts twice and must agree: the list's row height is the card height plus this gap (176 + 10 =
// 186), and cardRow() leaves the same gap as its bottom margin.
constexpr int kNotificationGap = 10;
constexpr int kNotificationMargin = 16;

const char* const kNoNotificationsText =
    "ยังไม่มีการแจ้งเตือน\nระบบจะบันทึกเมื่อเข้างาน/ออกงาน ยกเลิกใบเสร็จ\nเปิด/ปิดกะ ชำระเงินเซนต์ ปรับสต็อก\n"
    "สินค้าใกล้หมดสต็อก / ใกล้หมดอายุ / เพิ่มสินค้าใหม่\nและส่งไปที่แถบแจ้งเตือนของเครื่องด้วย";

QLabel* notificationsText(const QString& text, int size, int weight, QRgb color) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  PosTheme::thai(pos_colors::color(color), size, weight).applyTo(label);
  return label;
}

// With a 20 px minimum and a radius of 10 a single digit sits in a circle, and the side padding
// stretches it for longer numbers.
QLabel* unreadPill(QWidget* parent = nullptr) {
  auto* pill = new QLabel(parent);
  pill->setAlignment(Qt::AlignCenter);
  pill->setMinimumSize(20, 20);
  setPosBoxLook(pill, posPanelLook(pos_colors::kAlert, 10).withPadding({6, 0, 6, 0}));
  PosTheme::thai(pos_colors::color(pos_colors::kWhite), 12, 800).applyTo(pill);
  return pill;
}

// The bar's actions, found again by name once the page holds them.
PosChromeAppBar* notificationsAppBar(std::function<void()> back) {
  // Runs while the page's base class is being constructed, before the page's own members exist, so
  // the widgets are named here instead of being stored.
  QLabel* pill = unreadPill();
  pill->setObjectName("notifications_title_pill");
  QPushButton* readAll = makePosButton(PosButtonKind::text, "อ่านทั้งหมด");
  readAll->setObjectName("notifications_read_all");
  auto* clear = new QPushButton;
  clear->setObjectName("notifications_clear");
  clear->setToolTip("ล้างประวัติ");
  clear->setAccessibleName("ล้างประวัติ");
  clear->setIcon(materialIcon("delete", pos_colors::color(pos_colors::kInk)));
  clear->setIconSize(QSize(24, 24));
  clear->setFlat(true);
  clear->setFixedSize(44, 44);
  return new PosChromeAppBar("ประวัติแจ้งเตือน", {.onBack = std::move(back), .actions = {pill, readAll, clear}});
}

}  // namespace

// Bases are initialised before members, so services.back is copied for the bar before services is
// moved into s_.
AdminNotificationsPage::AdminNotificationsPage(AdminNotificationsPageServices services, QWidget* parent)
    : PosWorkspace(notificationsAppBar(services.back), new QWidget, parent), s_(std::move(services)) {
  setObjectName("AdminNotificationsPage");
  // These lookups are used without a null check, so the names must stay the same as in
  // notificationsAppBar().
  titlePill_ = findChild<QLabel*>("notifications_title_pill");
  readAll_ = findChild<QPushButton*>("notifications_read_all");
  connect(readAll_, &QPushButton::clicked, this, [this] { s_.notifications.markAllRead(shopId()); });
  auto* clear = findChild<QPushButton*>("notifications_clear");
  connect(clear, &QPushButton::clicked, this, [this] { confirmClear(); });
  clear_ = clear;

  auto* column = new QVBoxLayout(body());
  column->setContentsMargins(0, 10, 0, 0);
  column->setSpacing(8);
  auto* chipScroll = new QScrollArea;
  chipScroll->setFrameShape(QFrame::NoFrame);
  chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  chipScroll->setWidgetResizable(true);
  chipScroll->setFixedHeight(60);
  auto* chipRow = new QWidget;
  auto* chips = new QHBoxLayout(chipRow);
  chips->setContentsMargins(kNotificationMargin, 2, kNotificationMargin, 2);
  chips->setSpacing(8);
  // Starts at -1 for the chip without a type, so chip 0 means every type and type t sits at t + 1;
  // updateChips() depends on this shift.
  for (int i = -1; i < kShopNotificationTypeCount; ++i) {
    const std::optional<ShopNotificationType> type =
        i < 0 ? std::nullopt : std::optional(static_cast<ShopNotificationType>(i));
    QPushButton* chip = makePosChoiceChip(type ? notificationTypeLabel(*type) : "ทั้งหมด");
    chip->setObjectName(QString("notifications_chip_%1").arg(i + 1));
    connect(chip, &QPushButton::clicked, this, [this, type] { select(type); });
    chips->addWidget(chip);
    chips_.push_back(chip);
    // The pill is a child of the chip but in no layout; updateChips() places it by hand.
    chipPills_.push_back(unreadPill(chip));
    // No real value of count * 2 + selection is negative, so -1 makes the first updateChips()
    // measure every chip.
    chipShown_.push_back(-1);
  }
  chips->addStretch();
  chipScroll->setWidget(chipRow);
  column->addWidget(chipScroll);
  unreadLine_ = notificationsText("", 14, 700, pos_colors::kBrand);
  unreadLine_->setObjectName("notifications_unread_line");
  unreadLine_->setContentsMargins(kNotificationMargin, 0, kNotificationMargin, 0);
  column->addWidget(unreadLine_);
  // rebuild() switches by index: the list must be added first (0) and the empty text second (1).
  stack_ = new QStackedWidget;
  list_ = new CardRowList(NotificationCard::kHeight + kNotificationGap, [this](int row) { return cardRow(row); });
  list_->setObjectName("notifications_list");
  stack_->addWidget(list_);
  auto* empty = notificationsText(kNoNotificationsText, 15, 600, pos_colors::kSlate);
  empty->setObjectName("notifications_empty");
  empty->setAlignment(Qt::AlignCenter);
  stack_->addWidget(empty);
  column->addWidget(stack_, 1);

  // rebuild() touches all the widgets made above, so the listeners are added only now; the direct
  // call then fills the page for the first time.
  watches_.push_back(s_.notifications.listen([this] { rebuild(); }));
  watches_.push_back(s_.shared.sessionProvider.listen([this](const auto&) { rebuild(); }));
  rebuild();
}

// Empty without a session, which notificationLogView() takes as no shop filter and confirmClear()
// as the whole log.
std::string AdminNotificationsPage::shopId() const {
  const auto& session = s_.shared.sessionProvider.value();
  return session ? session->storeId : std::string();
}

void AdminNotificationsPage::select(std::optional<ShopNotificationType> type) {
  selected_ = type;
  rebuild();
}

void AdminNotificationsPage::rebuild() {
  view_ = notificationLogView(s_.notifications.items(), shopId(), selected_);
  titlePill_->setText(QString::number(view_.unread));
  titlePill_->setVisible(view_.unread > 0);
  readAll_->setVisible(view_.unread > 0);
  // Depends on the shop's whole log, so the button stays even when the chosen type has nothing to
  // show.
  clear_->setVisible(!view_.shop.empty());
  updateChips();
  unreadLine_->setText(QString("ยังไม่อ่าน %1 รายการ").arg(view_.shownUnread));
  unreadLine_->setVisible(view_.shownUnread >= 1);
  stack_->setCurrentIndex(view_.shown.empty() ? 1 : 0);
  showCards();
}

void AdminNotificationsPage::updateChips() {
  for (size_t i = 0; i < chips_.size(); ++i) {
    const int count = i == 0 ? view_.unread : view_.unreadByType.at(i - 1);
    const bool selected = i == 0 ? !selected_ : selected_ && static_cast<size_t>(*selected_) == i - 1;
    QPushButton* chip = chips_[i];
    QLabel* pill = chipPills_[i];
    // Set on every pass, before the skip below: a click can toggle a checkable button by itself,
    // and this brings it back in line with selected_.
    chip->setChecked(selected);
    // A chip is measured again only when its count or selection moved.
    const int shown = count * 2 + (selected ? 1 : 0);
    // Packs both facts into one number: 3 unread gives 7 when selected and 6 when not.
    if (chipShown_[i] == shown) continue;
    chipShown_[i] = shown;
    const QString label =
        i == 0 ? QString("ทั้งหมด") : QString(notificationTypeLabel(static_cast<ShopNotificationType>(i - 1)));
    // The pill's text comes first because its width decides the padding: a 24 px pill gives 24 / 3
    // + 4 = 12 thin spaces.
    pill->setText(QString::number(count));
    pill->setVisible(count > 0);
    // Room at the chip's end for its pill.
    chip->setText(count > 0 ? label + QString(pill->sizeHint().width() / 3 + 4, QChar(0x2009)) : label);
    // Measured after the new text is set. The pill then ends 10 px before the chip's right edge:
    // in a 120 px chip a 24 px pill starts at 86.
    const QSize size = chip->sizeHint();
    chip->setFixedWidth(size.width());
    const QSize pillSize(std::max(20, pill->sizeHint().width()), 20);
    pill->setGeometry(size.width() - pillSize.width() - 10, (size.height() - pillSize.height()) / 2, pillSize.width(),
                      pillSize.height());
  }
}

void AdminNotificationsPage::showCards() {
  // Rounds up: 5 cards in 2 columns make (5 + 1) / 2 = 3 rows, and no cards make 0.
  const int rows = (static_cast<int>(view_.shown.size()) + columns_ - 1) / columns_;
  list_->showRows(rows);
}

QWidget* AdminNotificationsPage::cardRow(int row) {
  auto* line = new QWidget;
  auto* cards = new QHBoxLayout(line);
  cards->setContentsMargins(kNotificationMargin, 0, kNotificationMargin, kNotificationGap);
  cards->setSpacing(kNotificationGap);
  for (int col = 0; col < columns_; ++col) {
    const size_t index = static_cast<size_t>(row * columns_ + col);
    // Row 2 of two columns wants cards 4 and 5; with five cards the second is past the end, and a
    // stretch keeps the last card at half width.
    if (index >= view_.shown.size()) {
      cards->addStretch(1);
      continue;
    }
    const ShopNotification& n = view_.shown[index];
    // Copies the id and read state, because rebuild() replaces view_ and a reference into it would
    // dangle.
    auto onTap = [this, id = n.id, read = n.read] {
      if (!read) s_.notifications.markRead(id);
    };
    cards->addWidget(new NotificationCard(n, std::move(onTap)), 1);
  }
  return line;
}

void AdminNotificationsPage::resizeEvent(QResizeEvent* event) {
  PosWorkspace::resizeEvent(event);
  // 719 px gives one column and 720 two. Only a change of count remakes the rows; view_ does not
  // depend on the width and is not recomputed.
  const int columns = body()->width() >= kTwoColumnWidth ? 2 : 1;
  if (columns == columns_) return;
  columns_ = columns;
  showCards();
}

void AdminNotificationsPage::confirmClear() {
  // Becomes null if the page is destroyed while the dialog is open, and the answer is then
  // ignored.
  QPointer<AdminNotificationsPage> self(this);
  showFormDialog<bool>(this, [] {
    auto* text = notificationsText("ลบรายการทั้งหมดบนเครื่องนี้", 15, 400, pos_colors::kInk);
    auto* frame = new PosDialogFrame("ล้างประวัติแจ้งเตือน?", text);
    frame->setObjectName("notifications_clear_dialog");
    frame->addButton("ยกเลิก", [] { return std::any(false); });
    QPushButton* clear = frame->addButton("ล้าง", [] { return std::any(true); });
    setFilledButtonColor(clear, pos_colors::color(pos_colors::kBrand));
    return frame;
  }).onComplete([self](const Future<std::optional<bool>>& answer) {
    // The error check must precede get(). A dialog closed without an answer counts as a refusal.
    if (!self || answer.hasError() || !answer.get().value_or(false)) return;
    // Read when the answer arrives, so the session of that moment decides what is cleared.
    const std::string shop = self->shopId();
    NotificationStore& store = self->s_.notifications;
    if (shop.empty()) {
      store.clear();
    } else {
      store.clear(shop);
    }
  });
}

}  // namespace tamberlo
