/*
 * Shows the shop's payment channels as rows that can be switched, dragged and opened, and passes
 * every change on through callbacks. Reordering and switching work on a copy of the list, which
 * must pass the owner check before it goes to onChanged; new rows appear when setChannels delivers
 * a list. Opening a row leads to the terminal's own editor, a read-only owner view or the channel
 * editor, whose answer is applied by the save service. Session and ownership changes rebuild the
 * rows, since they decide demo mode and what may be edited.
 */
#include "features/admin/settings/payments/payment_channels_card.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/demo_shop.hpp"
#include "features/admin/parts/settings_form_parts.hpp"
#include "features/admin/settings/payments/payment_channel_icon_tile.hpp"
#include "features/admin/settings/payments/promptpay_settings_panel.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/payments/box_bill_payment_qr.hpp"
#include "services/payments/paotang_bill_payment_qr.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_record_tile.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/notices/demo_feature_notice.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr const char* kOwnerChannelNotice = PaymentChannelSaveService::kOwnerChannelsFixed;

// Either mark is enough: the fixed id or the kind.
bool isPromptPayChannel(const PaymentChannel& channel) {
  return channel.id == "promptpay" || channel.kind == PaymentChannelKind::promptPay;
}

// The handle a row is dragged by; the card places the drop.
class ChannelDragHandle : public QLabel {
 public:
  ChannelDragHandle(std::function<void(int globalY)> onDrop, QWidget* parent = nullptr)
      : QLabel(parent), onDrop_(std::move(onDrop)) {
    setFixedSize(32, 44);
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::OpenHandCursor);
    setPixmap(materialIconPixmap(MaterialIcon("drag_handle"), pos_colors::color(pos_colors::kSlate), 22));
  }

 protected:
  // Accepting the press makes the handle receive the matching release, and keeps the press from
  // reaching the row, which would take it as a tap that opens the editor.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    // The drop is reported in global coordinates because the card compares it with the rows'
    // global positions, not with the handle's own.
    if (onDrop_) onDrop_(event->globalPosition().toPoint().y());
  }

 private:
  std::function<void(int)> onDrop_;
};

// The owner's data of a merchant box as staff see it, following the stored
// settings.
class OwnerMerchantView : public QWidget {
 public:
  // The channel handed in serves for its id and as a fallback; the values shown come from the
  // stored settings, so a change made while the view is open appears at once.
  OwnerMerchantView(TillSharedState& shared, PaymentChannel channel) : shared_(shared), channel_(std::move(channel)) {
    setObjectName("owner_merchant_view");
    auto* layout = new QVBoxLayout(this);
    QLabel* notice = posWrappedLabel(kOwnerChannelNotice, 14, 0xFFB54708, 600);
    notice->setObjectName("merchant_owner_settings_notice");
    layout->addWidget(notice);
    lines_ = posWrappedLabel("", 14, pos_colors::kInk);
    lines_->setObjectName("merchant_owner_lines");
    lines_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lines_);
    auto* close = makePosButton(PosButtonKind::text, "ปิด");
    close->setObjectName("merchant_owner_close");
    connect(close, &QPushButton::clicked, this, [this] {
      if (PosNavigator* navigator = PosNavigator::of(this)) navigator->pop();
    });
    layout->addWidget(close, 0, Qt::AlignRight);
    layout->addStretch(1);
    bindToLifetime(this, shared_.shopSettingsProvider.listen([this](const auto&) { refresh(); }));
    refresh();
  }

 private:
  void refresh() {
    const auto& stored = shared_.shopSettingsProvider.value().paymentChannels;
    auto found =
        std::find_if(stored.begin(), stored.end(), [this](const PaymentChannel& c) { return c.id == channel_.id; });
    // A channel that isn't in the stored settings is shown as off and without a payload, so the
    // handed-in copy can't pass for saved data. The empty payload then leads to the line saying
    // that nothing was saved yet.
    PaymentChannel shown = found != stored.end() ? *found : channel_.copyWith({.enabled = false, .qrPayload = ""});
    QStringList lines{shown.enabled ? "เปิดใช้งาน" : "ปิดใช้งาน"};
    const MerchantQrSubFields bill = BoxBillPaymentQr::read(shown.qrPayload);
    if (bill.empty()) {
      lines << "เจ้าของร้านยังไม่ได้บันทึกข้อมูล QR ให้ร้าน";
    } else {
      lines << "Biller ID: " + qs(bill.valueOf("01")) << "รหัสร้านค้า / อ้างอิง 1: " + qs(bill.valueOf("02"))
            << "รหัสสาขา / อ้างอิง 2: " + qs(bill.valueOf("03"));
      // The third reference is read from the same payload by a separate reader, and just for the
      // two kinds of channel that show it.
      if (shown.isPaotang() || shown.isLinePayBox()) {
        lines << "เลขอ้างอิง 3: " + qs(PaotangBillPaymentQr::readReference3(shown.qrPayload));
      }
    }
    lines_->setText(lines.join("\n"));
  }

  TillSharedState& shared_;
  PaymentChannel channel_;
  QLabel* lines_ = nullptr;
};

}  // namespace

PaymentChannelsCard::PaymentChannelsCard(PaymentSettingsServices& services, std::vector<PaymentChannel> channels,
                                         Callbacks callbacks, QWidget* parent)
    : QWidget(parent), services_(services), channels_(std::move(channels)), callbacks_(std::move(callbacks)) {
  setObjectName("payment_channels_card");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  demo_ = new DemoFeatureNotice("ช่องทางรับเงินจริง");
  outer->addWidget(demo_);
  QVBoxLayout* layout = nullptr;
  card_ = settingsCard(&layout, "payment_channels_frame");
  outer->addWidget(card_);
  auto* header = new QHBoxLayout;
  auto* badge = new PaymentChannelIconTile("cash", PaymentChannelIconTile::Shape::badge);
  header->addWidget(badge, 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->addWidget(posWrappedLabel("ช่องทางชำระเงิน", 17, pos_colors::kInk, 800));
  titles->addWidget(posWrappedLabel("กดแก้ไขเพื่อตั้งค่า QR หรือเครื่องรับเงินของแต่ละช่องทาง", 13, pos_colors::kSlate));
  header->addLayout(titles, 1);
  auto* add = makePosButton(PosButtonKind::text, "+ เพิ่ม");
  add->setObjectName("payment_channel_add");
  connect(add, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
  header->addWidget(add, 0, Qt::AlignTop);
  layout->addLayout(header);
  empty_ = posWrappedLabel("ยังไม่มีช่องทาง — กดเพิ่มได้เลย", 14, pos_colors::kSlate);
  layout->addWidget(empty_);
  rows_ = new QVBoxLayout;
  rows_->setSpacing(6);
  layout->addLayout(rows_);
  // The session decides whether the demo notice replaces the card, and ownership decides which
  // rows are editable, so a change of either needs a full rebuild. The widgets that rebuild
  // touches must exist by this point.
  bindToLifetime(this, services_.shared.sessionProvider.listen([this](const auto&) { rebuild(); }));
  bindToLifetime(this, services_.isShopOwner.listen([this](const auto&) { rebuild(); }));
  rebuild();
}

bool PaymentChannelsCard::isDemo() const {
  const auto& session = services_.shared.sessionProvider.value();
  return DemoShop::isDemo(session ? session->storeId : std::string());
}

// Channels that aren't owner-managed can be edited by staff too; the others need the shop owner.
bool PaymentChannelsCard::mayEdit(const PaymentChannel& channel) const {
  return !channel.isOwnerManaged() || services_.isShopOwner.value();
}

// Takes over the list as the new state. Reorder and switchChannel don't write channels_
// themselves, so an accepted change shows in the rows once it comes back through here.
void PaymentChannelsCard::setChannels(std::vector<PaymentChannel> channels) {
  channels_ = std::move(channels);
  rebuild();
}

// Joins the kind, an optional box QR note and the off mark. A disabled custom channel that is a
// TrueMoney box with a payload gets three parts: the "other" label, the TrueMoney QR note and the
// off mark.
QString PaymentChannelsCard::subtitleFor(const PaymentChannel& channel,
                                         const std::optional<std::string>& terminalLine) {
  QStringList parts;
  switch (channel.kind) {
    case PaymentChannelKind::cash:
      parts << "เงินสด";
      break;
    case PaymentChannelKind::promptPay:
      parts << "พร้อมเพย์";
      break;
    case PaymentChannelKind::edc:
      // A line reported by the terminal replaces the generic label.
      parts << (terminalLine ? qs(*terminalLine) : QString("EDC / SoftPOS"));
      break;
    case PaymentChannelKind::custom:
      parts << (channel.id == "transfer" ? "เงินโอน · อัพโหลด QR ได้"
                : channel.isPaotang()    ? "เป๋าตัง · สร้าง QR ตามยอดบิล"
                                         : "อื่นๆ");
      break;
  }
  // The transfer channel is left out because its first part already mentions the QR upload.
  if (channel.id != "transfer" && !channel.qrPayload.empty()) {
    if (channel.isTrueMoneyBox()) {
      parts << "QR กล่อง TrueMoney ตามยอดบิล";
    } else if (channel.isLinePayBox()) {
      parts << "QR กล่อง LINE Pay ตามยอดบิล";
    }
  }
  if (!channel.enabled) parts << "ปิดอยู่";
  return parts.join(" · ");
}

void PaymentChannelsCard::rebuild() {
  const bool demo = isDemo();
  demo_->setVisible(demo);
  card_->setVisible(!demo);
  // Deletion is deferred because a rebuild can be started by a row's own checkbox, through
  // switchChannel; deleting that row at once would destroy the sender while its signal is still
  // running.
  for (QWidget* widget : rowWidgets_) widget->deleteLater();
  rowWidgets_.clear();
  empty_->setVisible(channels_.empty());
  // The old rows are already gone here, so demo mode keeps none behind the hidden card.
  if (demo) return;
  for (int i = 0; i < static_cast<int>(channels_.size()); ++i) {
    QWidget* widget = row(i);
    rows_->addWidget(widget);
    rowWidgets_.push_back(widget);
  }
}

// Builds one row. The click handlers capture a copy of the channel, not the reference into
// channels_, so they stay valid when the list is replaced. The drag handle captures the index,
// which holds because setChannels rebuilds the rows together with the list.
QWidget* PaymentChannelsCard::row(int index) {
  const PaymentChannel& c = channels_[static_cast<size_t>(index)];
  const bool editable = mayEdit(c);
  const bool owner = services_.isShopOwner.value();
  auto* badge = new PaymentChannelIconTile(c.iconKey, PaymentChannelIconTile::Shape::badge);
  badge->setActive(c.enabled);
  QLabel* title = PosRecordTile::titleText(qs(c.name));
  title->setFont(PosTheme::thai(std::nullopt, std::nullopt, 700).font(title->font()));
  setPosTextColor(title, c.enabled ? pos_colors::color(pos_colors::kInk) : QColor(0, 0, 0, 115));
  const auto terminalLine = callbacks_.terminalSubtitle ? callbacks_.terminalSubtitle(c) : std::nullopt;
  QLabel* subtitle = PosRecordTile::subtitleText(subtitleFor(c, terminalLine));
  subtitle->setObjectName(qs("channel_subtitle_" + c.id));
  subtitle->setWordWrap(true);

  auto* actions = new QWidget;
  auto* actionRow = new QHBoxLayout(actions);
  actionRow->setContentsMargins(0, 0, 0, 0);
  actionRow->setSpacing(2);
  auto* toggle = new QCheckBox;
  toggle->setObjectName(qs("channel_switch_" + c.id));
  toggle->setChecked(c.enabled);
  toggle->setEnabled(editable);
  // The clicked signal comes from user action and not from setChecked, so setting the initial
  // state can't be mistaken for a switch.
  connect(toggle, &QCheckBox::clicked, this, [this, c](bool on) { switchChannel(c, on); });
  actionRow->addWidget(toggle);
  // The button calls edit in both cases; the icon and tooltip just tell staff beforehand that they
  // will get a view.
  QToolButton* open =
      settingsIconButton(editable ? MaterialIcon("edit") : MaterialIcon("info_outline"), editable ? "แก้ไข" : "ดูข้อมูล");
  open->setObjectName(qs("channel_edit_" + c.id));
  connect(open, &QToolButton::clicked, this, [this, c] { edit(c); });
  actionRow->addWidget(open);
  // Staff get a lock in place of the drag handle on an owner's merchant channel, so that row can't
  // be picked up. Other rows keep the handle, and allowDraft still judges the resulting order.
  if (c.isOwnerManagedMerchant() && !owner) {
    auto* lock = new QLabel;
    lock->setObjectName(qs("channel_lock_" + c.id));
    lock->setPixmap(materialIconPixmap("lock", QColor::fromRgba(pos_colors::kSlate), 20));
    lock->setFixedSize(32, 44);
    lock->setAlignment(Qt::AlignCenter);
    actionRow->addWidget(lock);
  } else {
    auto* handle = new ChannelDragHandle([this, index](int globalY) { dropRow(index, globalY); });
    handle->setObjectName(qs("channel_handle_" + c.id));
    actionRow->addWidget(handle);
  }
  auto* tile = new PosRecordTile(
      {.leading = badge, .title = title, .subtitle = subtitle, .trailing = actions, .onTap = [this, c] { edit(c); }});
  tile->setObjectName(qs("channel_row_" + c.id));
  return tile;
}

// Turns the drop height into a gap number by counting the rows whose centre lies above it. With
// centres at 100, 150 and 200, dropping row 0 at 160 gives gap 2. The gaps directly before and
// after the dragged row, index and index + 1, leave the order as it is and are ignored.
void PaymentChannelsCard::dropRow(int index, int globalY) {
  int position = 0;
  for (QWidget* widget : rowWidgets_) {
    const QRect area(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    if (area.center().y() < globalY) ++position;
  }
  if (position != index && position != index + 1) reorder(index, position);
}

void PaymentChannelsCard::reorder(int oldIndex, int newIndex) {
  std::vector<PaymentChannel> next = channels_;
  if (oldIndex < 0 || oldIndex >= static_cast<int>(next.size())) return;
  PaymentChannel moved = next[static_cast<size_t>(oldIndex)];
  next.erase(next.begin() + oldIndex);
  // The new index counts gaps in the list before the removal, so a move down loses one. Moving row
  // 0 to gap 2 of three rows inserts at 1, between the other two; gap 3 inserts at 2, the end.
  const int at = std::clamp(oldIndex < newIndex ? newIndex - 1 : newIndex, 0, static_cast<int>(next.size()));
  next.insert(next.begin() + at, std::move(moved));
  if (allowDraft(next)) callbacks_.onChanged(std::move(next));
}

// A channel that has a terminal line is switched by the terminal's callback and never reaches the
// list draft below.
void PaymentChannelsCard::switchChannel(const PaymentChannel& channel, bool enabled) {
  if (callbacks_.terminalSubtitle && callbacks_.terminalSubtitle(channel)) {
    callbacks_.onTerminalEnabled(channel, enabled);
    rebuild();  // the row shows the panel's report, not the tap
    return;
  }
  std::vector<PaymentChannel> next = channels_;
  for (PaymentChannel& entry : next) {
    if (entry.id == channel.id) entry.enabled = enabled;
  }
  if (allowDraft(next)) {
    callbacks_.onChanged(std::move(next));
  } else {
    // The tap has already flipped the checkbox, so a refused change needs a rebuild to show the
    // stored state again.
    rebuild();
  }
}

// The gate for reordering and switching. The owner may change anything; for others the draft must
// leave the owner's settings as they are in channels_, or a notice is shown and the caller has to
// drop the draft.
bool PaymentChannelsCard::allowDraft(const std::vector<PaymentChannel>& list) {
  if (services_.isShopOwner.value()) return true;
  if (PaymentChannel::ownerSettingsUnchanged(channels_, list)) return true;
  settingsNotice(this, kOwnerChannelNotice);
  return false;
}

Future<void> PaymentChannelsCard::showOwnerMerchant(PaymentChannel channel) {
  co_await pushPosForm<bool>(this, qs(channel.name) + " ของร้าน", new OwnerMerchantView(services_.shared, channel));
}

// Shows staff the PromptPay panel in a form with its own close button. The page isn't awaited, as
// no answer is used.
void PaymentChannelsCard::showOwnerPromptPay() {
  auto* form = new QWidget;
  auto* layout = new QVBoxLayout(form);
  layout->addWidget(new PromptPaySettingsPanel(services_.shared, services_.isShopOwner, services_.persistShopSettings));
  auto* close = makePosButton(PosButtonKind::text, "ปิด");
  close->setObjectName("promptpay_view_close");
  QObject::connect(close, &QPushButton::clicked, form, [form] {
    if (PosNavigator* navigator = PosNavigator::of(form)) navigator->pop();
  });
  layout->addWidget(close, 0, Qt::AlignRight);
  layout->addStretch(1);
  pushPosForm<bool>(this, "พร้อมเพย์ของร้าน", form);
}

// Picks what opens for a channel; none means a new one. The order of the checks matters: a
// terminal channel goes to its own editor before ownership is looked at, and the two staff views
// come before the editor so that staff don't reach it for those channels.
Future<void> PaymentChannelsCard::edit(std::optional<PaymentChannel> channel) {
  if (isDemo()) co_return;
  if (channel && callbacks_.terminalSubtitle && callbacks_.terminalSubtitle(*channel)) {
    callbacks_.onEditTerminal(*channel);
    co_return;
  }
  const bool owner = services_.isShopOwner.value();
  if (channel && channel->isOwnerManagedMerchant() && !owner) {
    co_await showOwnerMerchant(*channel);
    co_return;
  }
  if (channel && isPromptPayChannel(*channel) && !owner) {
    showOwnerPromptPay();
    co_return;
  }
  const auto& session = services_.shared.sessionProvider.value();
  // The store id and session are copied before the wait, since the session reference follows the
  // provider and may show another sign-in once the editor closes.
  const std::string openingStoreId = session ? session->storeId : std::string();
  const std::optional<StoreSession> opening = session;
  // The card can be destroyed while the editor is open, so it is checked through this pointer
  // before any member is used again.
  QPointer<PaymentChannelsCard> self(this);
  const auto answer = co_await openPaymentChannelEditor(this, services_, channels_, channel);
  if (!self || !answer) co_return;
  const auto& now = self->services_.shared.sessionProvider.value();
  // If the store changed in the meantime, the answer is dropped; otherwise values entered for one
  // store would be applied to another.
  if ((now ? now->storeId : std::string()) != openingStoreId) co_return;
  // Ownership is checked again for an owner-managed channel, because the rights that opened the
  // editor may no longer hold when it answers.
  if (channel && channel->isOwnerManaged() && !self->services_.checks.allowOwner(self, opening)) co_return;
  co_await self->apply(channel, *answer, openingStoreId);
}

// Hands the editor's answer to the save service with the current list and ownership. The
// parameters are taken by value so that they live in the coroutine through the wait.
Future<void> PaymentChannelsCard::apply(std::optional<PaymentChannel> channel, PaymentChannelEditorAnswer answer,
                                        std::string storeId) {
  QPointer<PaymentChannelsCard> self(this);
  const PaymentChannelAnswerResult result =
      co_await services_.channelSave.applyAnswer({.channels = channels_,
                                                  .original = std::move(channel),
                                                  .save = answer.save,
                                                  .edited = std::move(answer.channel),
                                                  .picture = std::move(answer.picture),
                                                  .storeId = std::move(storeId),
                                                  .owner = services_.isShopOwner.value(),
                                                  .handOn = [self](std::vector<PaymentChannel> next) {
                                                    // The service may hand on the new list after the
                                                    // card is gone; the list is then not passed to the
                                                    // callbacks.
                                                    if (self) self->callbacks_.onChanged(std::move(next));
                                                  }});
  // An empty notice means there is nothing to tell the user.
  if (self && !result.notice.empty()) settingsNotice(self, qs(result.notice));
}

}  // namespace tamberlo
