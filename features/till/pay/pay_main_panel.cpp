/*
 * Lays out the payment side of the pay page: amounts, member controls, channel choice and notes in
 * a scroll area, and the cash keypad outside it. The constructor builds the parts for a phone or a
 * wide panel, show() copies a PaySheetView into them, and user input goes out through the
 * callbacks in actions_. The panel has no layout of its own: place() sets the geometry of the
 * scroll area and the keypad, and runs after each show(), on resize and when the body's content
 * asks for another height. Parts built for just one of the two forms are tested for null before
 * use.
 */
#include "features/till/pay/pay_main_panel.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/format/display_money.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/till/pay/pay_cash_keypad.hpp"
#include "features/till/pay/pay_channel_tabs.hpp"
#include "features/till/pay/pay_fit_text.hpp"
#include "features/till/pay/pay_member_wrap.hpp"
#include "features/till/pay/pay_panel_frame.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_text_style.hpp"

namespace tamberlo {
namespace {

constexpr QRgb kSetupFill = 0xFFFFF1F2;
constexpr QRgb kWarn = 0xFF9F1239;
constexpr QRgb kZero = 0xFF98A2B3;

// Word wrap makes the label's height depend on its width, which is why controlsHeight also asks
// the layout for its height at a given width.
QLabel* label(const QString& text, QColor color, int px, int weight, QWidget* parent = nullptr) {
  auto* l = new QLabel(text, parent);
  l->setWordWrap(true);
  PosTextStyle{.color = color, .pixelSize = px, .weight = weight}.applyTo(l);
  return l;
}

// A light red card that opens the payment settings when tapped.
class SetupCard : public QWidget {
 public:
  SetupCard(const QString& title, const QString& note, std::function<void()> onTap) : onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(label(title, pos_colors::color(kWarn), 14, 700, this));
    texts->addWidget(label(note, pos_colors::color(pos_colors::kSlate), 12, 400, this));
    row->addLayout(texts, 1);
    row->addWidget(new MaterialIconView(MaterialIcon("chevron_right"), pos_colors::color(kWarn), 22, this));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(pos_colors::color(kSetupFill));
    painter.drawRoundedRect(rect(), 12, 12);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Acts on release inside the card, so a finger that slides off before lifting opens nothing.
    // An empty callback is allowed.
    if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

QPushButton* sendButton(const QString& text, QWidget* parent) {
  auto* button = makePosButton(PosButtonKind::outlined, text, parent);
  button->setMinimumHeight(40);
  return button;
}

// Empties a layout, nested ones included, and leaves the layout itself ready for new rows.
void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // deleteLater keeps the widget until control is back in the event loop. Hiding it now keeps
      // it from showing among the new rows in the meantime, and the delay lets a signal handler of
      // that widget finish first.
      widget->hide();
      widget->deleteLater();
    } else if (QLayout* inner = item->layout()) {
      clearLayout(inner);
    }
    // takeAt hands over ownership of the item. For a nested layout the item is the layout itself,
    // so this deletes it too, after its content has been cleared.
    delete item;
  }
}

}  // namespace

PayMainPanel::PayMainPanel(bool phone, Scheduler&, PaySheetActions actions, QWidget* parent)
    : QWidget(parent), phone_(phone), actions_(std::move(actions)) {
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("mobile_pay_controls");
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  body_ = new QWidget;
  body_->setObjectName("pay_controls");
  // Lets eventFilter see the layout requests of the body, which tell that its content may need
  // another height.
  body_->installEventFilter(this);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  buildAmountArea(column);
  column->addSpacing(8);
  if (phone_) {
    channelBox_ = new QComboBox(body_);
    channelBox_->setObjectName("mobile_pay_channel");
    channelBox_->setPlaceholderText("ช่องทางชำระเงิน");
    channelBox_->setMinimumHeight(44);
    // `activated` is sent for a choice by the user and not when show() sets the index, so an
    // update does not select a channel again. The index points into boxChannels_, which show()
    // fills in the same order as the box.
    connect(channelBox_, &QComboBox::activated, this, [this](int index) {
      if (index >= 0 && index < static_cast<int>(boxChannels_.size())) actions_.selectChannel(boxChannels_[index]);
    });
    column->addWidget(label("ช่องทางชำระเงิน", pos_colors::color(pos_colors::kSlate), 12, 500, body_));
    column->addWidget(channelBox_);
  } else {
    tabs_ = new PayChannelTabs(actions_.selectChannel, body_);
    column->addWidget(tabs_);
  }
  notes_ = new QVBoxLayout;
  notes_->setContentsMargins(0, 6, 0, 0);
  notes_->setSpacing(6);
  column->addLayout(notes_);
  message_ = label("", pos_colors::color(kWarn), 14, 700, body_);
  message_->setObjectName("pay_message");
  message_->hide();
  column->addWidget(message_);
  column->addSpacing(6);
  // Takes up spare height, so the controls stay at the top when the scroll area is taller than
  // they are.
  column->addStretch(1);
  scroll_->setWidget(body_);
  scroll_->viewport()->setAutoFillBackground(false);
  body_->setAutoFillBackground(false);
  // A child of the panel and not of the body, so it stays in place while the controls scroll.
  keypad_ = new PayCashKeypad(actions_, this);
}

// Builds the due and received amounts and the member controls, then arranges them for the phone or
// the wide form. The pieces are shared by both forms; only their sizes and places differ.
void PayMainPanel::buildAmountArea(QVBoxLayout* column) {
  const QColor brand = pos_colors::color(pos_colors::kBrand);
  const QColor ink = pos_colors::color(pos_colors::kInk);
  auto* dueColumn = new QVBoxLayout;
  dueColumn->setSpacing(0);
  if (!phone_) dueColumn->addWidget(label("รับชำระเงิน", brand, 12, 600, body_));
  dueColumn->addWidget(label("ยอดที่ต้องชำระ", ink, phone_ ? 16 : 20, 600, body_));
  bill_ = new PayFitText(phone_ ? 28 : 40, 800, brand, Qt::AlignLeft, body_);
  bill_->setObjectName("pay_bill_total");
  dueColumn->addWidget(bill_);

  auto* receivedColumn = new QVBoxLayout;
  receivedColumn->setSpacing(2);
  receivedLabel_ = label("รับเงินมา", pos_colors::color(pos_colors::kSlate), 13, 600, body_);
  receivedLabel_->setAlignment(Qt::AlignRight);
  receivedColumn->addWidget(receivedLabel_);
  auto* box = new QWidget(body_);
  box->setObjectName("pay_received_box");
  setPosBoxLook(box, posNoticeLook(pos_colors::kTableHeading, pos_colors::kLine, 14));
  box->setMinimumHeight(phone_ ? 44 : 52);
  auto* boxRow = new QHBoxLayout(box);
  boxRow->setContentsMargins(12, 2, 4, 2);
  received_ = new PayFitText(phone_ ? 28 : 40, 800, pos_colors::color(kZero), Qt::AlignRight, box);
  received_->setObjectName("pay_received");
  boxRow->addWidget(received_, 1);
  auto* clear = makePosIconButton(materialIcon("close", pos_colors::color(pos_colors::kSlate), 20), "ล้างยอด", box);
  connect(clear, &QToolButton::clicked, this, [this] { actions_.clear(); });
  boxRow->addWidget(clear);
  receivedColumn->addWidget(box);

  // Put in no layout here: placeMemberControls picks the slot once the width is known.
  memberWrap_ = new PayMemberWrap(actions_, body_);
  memberIcons_ = new QWidget(body_);
  auto* icons = new QHBoxLayout(memberIcons_);
  icons->setContentsMargins(0, 0, 0, 0);
  icons->setSpacing(4);
  auto* memberIcon = makePosIconButton(materialIcon("person", ink, 22), "สมาชิก", memberIcons_);
  memberIcon->setObjectName("pay_member_icon");
  connect(memberIcon, &QToolButton::clicked, this, [this] { actions_.pickMember(); });
  auto* joinIcon = makePosIconButton(materialIcon("qr_code", ink, 22), "QR สมัครสมาชิก", memberIcons_);
  joinIcon->setObjectName("pay_member_join_icon");
  connect(joinIcon, &QToolButton::clicked, this, [this] { actions_.showMemberJoinQr(); });
  icons->addWidget(memberIcon);
  icons->addWidget(joinIcon);
  belowWrapSlot_ = new QVBoxLayout;
  belowWrapSlot_->setContentsMargins(0, 6, 0, 0);

  if (phone_) {
    auto* top = new QHBoxLayout;
    top->addLayout(dueColumn, 1);
    top->addWidget(memberIcons_, 0, Qt::AlignTop);
    column->addLayout(top);
    column->addLayout(belowWrapSlot_);
    column->addSpacing(6);
    column->addLayout(receivedColumn);
    changeLine_ = label("", brand, 14, 700, body_);
    changeLine_->setAlignment(Qt::AlignRight);
    changeLine_->setObjectName("pay_change_line");
    changeLine_->hide();
    column->addWidget(changeLine_);
    // The phone form ends here without rowWrapSlot_ and receivedHolder_, so placeMemberControls
    // tests both before use. The change line in turn exists on the phone alone.
    return;
  }
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  row->addLayout(dueColumn, 1);
  row->addSpacing(12);
  rowWrapSlot_ = new QHBoxLayout;
  row->addLayout(rowWrapSlot_, 2);
  row->addWidget(memberIcons_, 0, Qt::AlignBottom);
  row->addSpacing(16);
  receivedHolder_ = new QWidget(body_);
  receivedHolder_->setObjectName("pay_received_column");
  receivedHolder_->setLayout(receivedColumn);
  receivedColumn->setContentsMargins(0, 0, 0, 0);
  row->addWidget(receivedHolder_);
  column->addLayout(row);
  column->addLayout(belowWrapSlot_);
}

// Moves the member controls to fit the width of the amount area, which is the width of the
// controls column when the keypad stands beside it. It can be called repeatedly, since a widget
// already in its slot is not moved.
void PayMainPanel::placeMemberControls(int amountWidth) {
  const bool inRow = !phone_ && amountWidth >= 900;
  QLayout* slot = inRow ? static_cast<QLayout*>(rowWrapSlot_) : belowWrapSlot_;
  // Moving the widget without need would disturb the layout on each resize. When it does move, it
  // is first taken out of both slots, as a widget may sit in one layout only.
  if (slot->indexOf(memberWrap_) < 0) {
    if (rowWrapSlot_) rowWrapSlot_->removeWidget(memberWrap_);
    belowWrapSlot_->removeWidget(memberWrap_);
    if (inRow) {
      rowWrapSlot_->addWidget(memberWrap_, 1, Qt::AlignLeft | Qt::AlignBottom);
    } else {
      belowWrapSlot_->addWidget(memberWrap_);
    }
  }
  // In the row the wrap is shown with or without a member. Below the amounts it takes up height,
  // so it appears just when a member is attached, and the icons offer the member actions.
  memberWrap_->setVisible(inRow || memberAttached_);
  memberIcons_->setVisible(!inRow);
  memberWrap_->setNarrow(amountWidth < 560);
  // About 30 % of the width within limits: 400 gives 140, 700 gives 210 and 1200 gives 280.
  if (receivedHolder_) receivedHolder_->setFixedWidth(std::clamp(int(0.3 * amountWidth), 140, 280));
}

QString PayMainPanel::receivedText() const { return received_->text(); }
QString PayMainPanel::billText() const { return bill_->text(); }

// Brings all parts in line with the view. The order matters at the end: memberAttached_ has to be
// set, and texts, notes and message have to be in place, before place() measures the body.
void PayMainPanel::show(const PaySheetView& view) {
  bill_->setText(qs(formatDisplayMoney(view.billTotal)));
  receivedLabel_->setText(view.splitActive() ? "รับเงินช่องนี้" : "รับเงินมา");
  received_->setText(qs(view.receivedText));
  // Compares the text, not a number: exactly "0" is grey, while "0." or "0.00" is drawn in ink.
  received_->setColor(pos_colors::color(view.receivedText == "0" ? kZero : pos_colors::kInk));
  if (changeLine_) {
    // Without a payment the line is hidden. After one it shows the change if there is any, else
    // what is still due: 120 paid on a bill of 100 shows a change of 20.
    changeLine_->setVisible(view.paidTotal > 0);
    // The view's figures are whole satang: an exact split shows no change.
    changeLine_->setText(qs(view.change > 0 ? "เงินทอน " + formatDisplayMoney(view.change)
                                            : "คงเหลือ " + formatDisplayMoney(view.remaining)));
  }
  if (channelBox_) {
    // The list is rebuilt only when the channels differ. Clearing it drops the selection, which
    // the loop below restores. Signals are blocked in both places, so changes made by code do not
    // look like input.
    if (view.channels != boxChannels_) {
      const QSignalBlocker block(channelBox_);
      boxChannels_ = view.channels;
      channelBox_->clear();
      for (const auto& channel : boxChannels_) channelBox_->addItem(qs(channel.name));
    }
    for (size_t i = 0; i < boxChannels_.size(); ++i) {
      // Matched by id; if no channel has it, the box keeps the index it has.
      if (boxChannels_[i].id == view.channel.id) {
        const QSignalBlocker block(channelBox_);
        channelBox_->setCurrentIndex(static_cast<int>(i));
      }
    }
    channelBox_->setEnabled(!view.busy);
  }
  if (tabs_) tabs_->show(view.channels, view.channel.id);
  showNotes(view);
  message_->setVisible(view.message.has_value());
  message_->setText(qs(view.message.value_or("")));
  keypad_->show(view.covered, view.busy, view.paidTotal);
  memberAttached_ = view.hasMember();
  memberWrap_->show(view);
  if (headerCount_) headerCount_->setText(qs(std::to_string(view.cart->lines.size()) + " รายการ"));
  place();
}

// Rebuilds the rows under the channel choice: setup cards, the switch for printing a QR on the
// slip, and the send buttons. Which rows appear depends on the channel's kind and on whether its
// QR data is there.
void PayMainPanel::showNotes(const PaySheetView& view) {
  const PaymentChannel& channel = view.channel;
  // A channel that has a QR payload of its own and does not use an uploaded picture.
  const bool merchant = !channel.usesUploadedQr() && !channel.qrPayload.empty();
  // Sums up the input of the rows. With an equal key the rows stay as they are, for example when
  // just the received amount has changed, so a control in use is not replaced. Flipping the print
  // switch changes a "1" to "0" and rebuilds the rows with the other text. A new value that the
  // rows depend on belongs in the key as well.
  const std::string key = channel.id + "|" + channel.qrPayload + "|" + view.promptPayId + "|" +
                          (view.printQrOnSlip ? "1" : "0") + (view.qrReady ? "1" : "0");
  if (key == notesKey_) return;
  notesKey_ = key;
  clearLayout(notes_);
  // `view` is captured by reference, which is fine while this lambda is used within the call. The
  // handler connected inside outlives the call and therefore captures `this` alone.
  const auto printSwitch = [this, &view](QWidget* parent) {
    auto* toggle = new QCheckBox(parent);
    toggle->setObjectName("pay_print_qr_switch");
    // Set before the signal is connected, so building the row does not report a change by the
    // user.
    toggle->setChecked(view.printQrOnSlip);
    connect(toggle, &QCheckBox::toggled, this, [this](bool on) { actions_.setPrintQr(on); });
    return toggle;
  };
  if (channel.kind == PaymentChannelKind::edc) {
    auto* card = new SetupCard("ตั้งค่า EDC ในช่องทางชำระเงิน", "เปิด/ปิด · MID/TID · โหมดทดลอง", actions_.openSettings);
    card->setObjectName("pay_edc_setup");
    notes_->addWidget(card);
  }
  if (channel.kind == PaymentChannelKind::promptPay) {
    // An id of blanks counts as not set: the card leading to the settings takes the place of the
    // print and send row.
    if (trimWhitespace(view.promptPayId).empty()) {
      auto* card = new SetupCard("ตั้งค่าพร้อมเพย์ในช่องทางชำระเงิน", "กรอกเบอร์/เลขนิติ · ชื่อบัญชี", actions_.openSettings);
      card->setObjectName("pay_promptpay_setup");
      notes_->addWidget(card);
    } else {
      auto* row = new QWidget(body_);
      auto* box = new QHBoxLayout(row);
      box->setContentsMargins(0, 0, 0, 0);
      auto* texts = new QVBoxLayout;
      texts->setSpacing(0);
      texts->addWidget(label("พิมพ์ QR พร้อมเพย์ลงสลิป", pos_colors::color(pos_colors::kInk), 14, 600, row));
      texts->addWidget(label(view.printQrOnSlip ? "ใบเสร็จบิลนี้จะมี QR พร้อมเพย์" : "ใบเสร็จบิลนี้ไม่พิมพ์ QR",
                             pos_colors::color(pos_colors::kSlate), 12, 400, row));
      box->addLayout(texts, 1);
      box->addWidget(printSwitch(row));
      auto* send = sendButton("ส่ง", row);
      send->setObjectName("pay_send_promptpay");
      connect(send, &QPushButton::clicked, this, [this] { actions_.sendPromptPayQr(); });
      box->addWidget(send);
      notes_->addWidget(row);
    }
  }
  if (channel.usesUploadedQr() || merchant) {
    if (channel.isPaotang() && !merchant) {
      notes_->addWidget(label("ใช้ QR ต้นฉบับ · กรอกยอดในเป๋าตังตามยอดที่แสดง และตรวจเงินเข้าก่อนยืนยัน",
                              pos_colors::color(pos_colors::kSlate), 12, 400, body_));
    }
    auto* row = new QWidget(body_);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    const std::string name = channel.name;
    // With the QR ready the row offers the print switch; otherwise it says what has to be set up
    // first, and the send button below is shown but disabled.
    if (view.qrReady) {
      auto* texts = new QVBoxLayout;
      texts->setSpacing(0);
      texts->addWidget(label(qs(merchant ? "พิมพ์ QR " + name + " ลงสลิป" : "QR " + name + " (รูปอัปโหลด)"),
                             pos_colors::color(pos_colors::kInk), 14, 600, row));
      texts->addWidget(label(qs(view.printQrOnSlip ? "ใบเสร็จบิลนี้จะมี QR " + name : "ใบเสร็จบิลนี้ไม่พิมพ์ QR"),
                             pos_colors::color(pos_colors::kSlate), 12, 400, row));
      box->addLayout(texts, 1);
      box->addWidget(printSwitch(row));
    } else {
      box->addWidget(label(channel.isPaotang() ? "ตั้งค่า Biller ID รหัสร้านค้า และรหัสธุรกรรมถุงเงินในช่องทางชำระเงินก่อน"
                                               : "อัปโหลดรูป QR เงินโอนในช่องทางชำระเงินก่อน",
                           pos_colors::color(kWarn), 13, 600, row),
                     1);
    }
    // The short text goes with a merchant payload or a Paotang channel; other channels with an
    // uploaded picture get the longer one.
    auto* send = sendButton(merchant || channel.isPaotang() ? "ส่ง" : "ส่ง QR", row);
    send->setObjectName("pay_send_transfer_qr");
    send->setEnabled(view.qrReady);
    connect(send, &QPushButton::clicked, this, [this] { actions_.sendTransferQr(); });
    box->addWidget(send);
    notes_->addWidget(row);
  }
}

void PayMainPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

// A note row shown after place() (the layout shows a new child a turn
// later) asks for more room: the controls are placed again.
bool PayMainPanel::eventFilter(QObject* watched, QEvent* event) {
  // place() invalidates the body's layout, which itself leads to another layout request. Comparing
  // the heights ends that circle: once the scroll area has the right height, nothing is placed
  // again. Beside the keypad the controls have the full height anyway, so the request needs no
  // answer.
  if (watched == body_ && event->type() == QEvent::LayoutRequest && controls_.kind != PanelControls::beside &&
      controlsHeight(innerArea()) != scroll_->height()) {
    place();
  }
  return QWidget::eventFilter(watched, event);
}

QRect PayMainPanel::innerArea() const { return rect().adjusted(phone_ ? 10 : 14, 10, phone_ ? -10 : -14, -10); }

// The height for the controls when the keypad is below them. It reads controls_, so place() has to
// set that first.
int PayMainPanel::controlsHeight(const QRect& inner) const {
  const int wanted =
      std::max(body_->sizeHint().height(),
               body_->layout()->hasHeightForWidth() ? body_->layout()->totalHeightForWidth(inner.width()) : 0);
  // A column gets all it wants; otherwise controlsExtent is the upper limit and the rest scrolls:
  // 420 wanted with a limit of 300 gives 300.
  return controls_.kind == PanelControls::column ? wanted : std::min(wanted, controls_.controlsExtent);
}

// Chooses the arrangement for the current size, settles the member controls and then sets the
// geometry. The member controls come before the measuring because they change the body's height.
void PayMainPanel::place() {
  const QRect inner = innerArea();
  controls_ = PanelControlsLayout::of(phone_, inner.width(), inner.height());
  // controlsExtent is a width when the keypad is beside the controls, and a limit on their height
  // when it is below.
  placeMemberControls(controls_.kind == PanelControls::beside ? controls_.controlsExtent : inner.width());
  if (controls_.kind == PanelControls::beside) {
    scroll_->setGeometry(inner.left(), inner.top(), controls_.controlsExtent, inner.height());
    // With 1000 inside and an extent of 600, the keypad starts 612 from the left and is 388 wide,
    // after a gap of 12.
    keypad_->setGeometry(inner.left() + controls_.controlsExtent + 12, inner.top(),
                         inner.width() - controls_.controlsExtent - 12, inner.height());
    return;
  }
  // Drops cached sizes, as the member controls may just have been moved, shown or hidden.
  body_->layout()->invalidate();
  const int height = controlsHeight(inner);
  scroll_->setGeometry(inner.left(), inner.top(), inner.width(), height);
  const int gap = controls_.kind == PanelControls::column ? 0 : 8;
  const int keypadTop = inner.top() + height + gap;
  // In a column the keypad is at most 1200 wide and centred: an inner width of 1400 leaves 100 on
  // each side.
  const int keypadWidth = controls_.kind == PanelControls::column ? std::min(inner.width(), 1200) : inner.width();
  // QRect::bottom() is the last row inside the rectangle, hence the + 1. If the controls use up
  // the height, the keypad gets 0 and not a negative height.
  keypad_->setGeometry(inner.left() + (inner.width() - keypadWidth) / 2, keypadTop, keypadWidth,
                       std::max(0, inner.bottom() + 1 - keypadTop));
}

void PayMainPanel::paintEvent(QPaintEvent*) { paintPayPanelFrame(this); }

}  // namespace tamberlo
