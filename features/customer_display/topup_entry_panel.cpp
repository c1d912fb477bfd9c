/*
 * Walks a customer through ordering a mobile top-up and hands the finished order to the bridge.
 * Key presses and button taps change the fields for network, phone, amount, step and sent flag,
 * and rebuild() then makes the visible page anew from those fields, so no widget holds input of
 * its own. Moving between steps keeps what was typed. Once submit() has set the sent flag, the
 * page from buildSent() takes the place of the steps.
 */
#include "features/customer_display/topup_entry_panel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/format/display_money.hpp"
#include "features/customer_display/display_keypad.hpp"
#include "services/bridge/local_customer_display_bridge.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_fonts.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

constexpr const char* kTopupNetworks[] = {"AIS", "DTAC", "True", "MyCat"};
constexpr int kTopupPresets[] = {20, 50, 100, 200, 300, 500, 1000};
// Indexed by the Step value, so the order here must follow the enum; topupStepDots() reads exactly
// three entries.
constexpr const char* kTopupStepLabels[] = {"เครือข่าย", "เบอร์", "ยอดเติม"};

QLabel* topupText(const QString& text, int size, int weight, const char* objectName = nullptr, double opacity = 1) {
  auto* label = new PosWrappedLabel(text);
  if (objectName) label->setObjectName(objectName);
  label->setAlignment(Qt::AlignCenter);
  label->setFont(posFont(size, weight));
  setPosTextColor(label, QColor(255, 255, 255, opacity));
  return label;
}

// The placeholder flag changes only the text colour; the caller picks between the hint and the
// typed value.
QLabel* topupBox(const QString& text, bool placeholder, const char* objectName) {
  auto* box = new QLabel(text);
  box->setObjectName(objectName);
  box->setAlignment(Qt::AlignCenter);
  box->setMinimumHeight(60);
  setPosBoxLook(box, posPanelLook(pos_colors::kWhite, 14));
  box->setFont(posFont(30, 800));
  setPosTextColor(box, placeholder ? pos_colors::kFaint : pos_colors::kInk);
  return box;
}

QPushButton* topupTextButton(const QString& text, const char* objectName) {
  auto* button = new QPushButton(text);
  button->setObjectName(objectName);
  button->setFlat(true);
  setPosDisplayKey(button, PosDisplayKey::link, 18);
  return button;
}

// The three step labels with chevrons between them, the current one bold.
QWidget* topupStepDots(int current) {
  auto* dots = new QWidget;
  dots->setObjectName("_TopupStepDots");
  auto* row = new QHBoxLayout(dots);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) row->addWidget(new MaterialIconView(MaterialIcon("chevron_right"), QColor(255, 255, 255, 140), 22));
    row->addWidget(topupText(kTopupStepLabels[i], 18, i == current ? 900 : 400, nullptr, i == current ? 1 : 0.55));
  }
  row->addStretch();
  return dots;
}

}  // namespace

TopupEntryPanel::TopupEntryPanel(CustomerDisplayServices& services, QWidget* parent)
    : QWidget(parent), services_(services) {
  setObjectName("_TopupEntryPanel");
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  // Builds the first page, while content_ is still null and there is nothing to remove.
  rebuild();
}

// An empty or unreadable amount counts as 0, which canSend() refuses; a typed "050" counts as 50.
double TopupEntryPanel::amountValue() const {
  bool ok = false;
  const double value = amount_.toDouble(&ok);
  return ok ? value : 0;
}

// Counts digits rather than characters, so a separator in phone_ would not help to reach the nine
// that canSend() asks for.
int TopupEntryPanel::phoneDigits() const {
  int digits = 0;
  for (QChar c : phone_) digits += c.isDigit() ? 1 : 0;
  return digits;
}

void TopupEntryPanel::chooseNetwork(const QString& network) {
  network_ = network;
  goTo(Step::phone);
}

// The key is compared with the keypad's own labels, so the strings here must match those in
// buildPhone().
void TopupEntryPanel::pressPhoneKey(const QString& key) {
  if (sent_) return;
  if (key == "ถัดไป") {
    // With eight digits the key does nothing; nine or ten move on to the amount.
    if (phoneDigits() >= 9) goTo(Step::amount);
    return;
  }
  if (key == "ลบ") {
    // Deleting from an empty number changes nothing, so the page is not rebuilt.
    if (phone_.isEmpty()) return;
    phone_.chop(1);
  } else if (phone_.size() < kMaxPhone) {
    phone_ += key;
  } else {
    return;
  }
  rebuild();
}

void TopupEntryPanel::pressAmountKey(const QString& key) {
  if (sent_) return;
  if (key == "ลบ") {
    if (amount_.isEmpty()) return;
    amount_.chop(1);
  } else if (amount_.size() < kMaxAmountTyped) {
    amount_ += key;
  } else {
    return;
  }
  rebuild();
}

// A preset replaces the typed amount instead of adding to it, and later keys extend it: 50
// followed by "0" gives 500.
void TopupEntryPanel::choosePreset(int baht) {
  if (sent_) return;
  amount_ = QString::number(baht);
  rebuild();
}

// Does not check the input itself: pressPhoneKey() tests the number before moving on, and submit()
// tests number and amount again through canSend().
void TopupEntryPanel::goTo(Step step) {
  step_ = step;
  rebuild();
}

bool TopupEntryPanel::canSend() const { return amountValue() > 0 && phoneDigits() >= 9; }

void TopupEntryPanel::submit() {
  if (sent_ || !canSend()) return;
  QString digits;
  for (QChar c : phone_) {
    if (c.isDigit()) digits += c;
  }
  // Set before the rebuild and the bridge call, so the new page shows the sent state and a
  // repeated submit() returns at the top.
  sent_ = true;
  rebuild();
  if (services_.bridge) {
    services_.bridge->submitTopupReply(network_.trimmed().toStdString(), digits.toStdString(), amountValue());
  }
}

void TopupEntryPanel::rebuild() {
  if (content_) {
    layout_->removeWidget(content_);
    // Hidden at once because the deletion below comes later, and the old page must not show beside
    // the new one.
    content_->hide();
    // Deletion waits for the event loop: rebuild() often runs inside a click from a button within
    // content_, and deleting it here would destroy the sender while its signal is still being
    // delivered.
    content_->deleteLater();
  }
  QWidget* inner = nullptr;
  if (sent_) {
    inner = buildSent();
  } else {
    inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setSpacing(12);
    column->addWidget(topupText("เติมเงินมือถือ", 26, 800, "topup_title"));
    column->addWidget(topupStepDots(static_cast<int>(step_)));
    QWidget* body = step_ == Step::network ? buildNetwork() : step_ == Step::phone ? buildPhone() : buildAmount();
    column->addWidget(body, 1, Qt::AlignHCenter);
  }
  inner->setAttribute(Qt::WA_TranslucentBackground);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the page grow to the size of the area, so its stretches and centring take effect; it
  // scrolls when its minimum size does not fit.
  scroll->setWidgetResizable(true);
  setPosScrollTransparent(scroll);
  // The scroll area owns the page from here on, so deleting content_ in the next rebuild frees
  // everything inside it.
  scroll->setWidget(inner);
  content_ = scroll;
  layout_->addWidget(content_);
}

QWidget* TopupEntryPanel::buildNetwork() {
  auto* box = new QWidget;
  box->setMaximumWidth(440);
  auto* column = new QVBoxLayout(box);
  column->addWidget(topupText("เลือกเครือข่าย", 20, 700));
  auto* grid = new QWidget;
  auto* wrap = new WrapLayout(grid);
  wrap->setRunAlignment(Qt::AlignHCenter);
  for (const char* network : kTopupNetworks) {
    auto* button = new QPushButton(network);
    button->setObjectName(QString("topup_network_") + network);
    button->setFixedSize(150, 56);
    button->setFocusPolicy(Qt::NoFocus);
    // network_ has a default, so one button is marked before the customer chooses; on coming back,
    // the earlier choice is marked.
    setPosDisplayKey(button, network_ == network ? PosDisplayKey::strong : PosDisplayKey::plain, 20);
    // The captured pointer is to a string literal, which outlives the button.
    connect(button, &QPushButton::clicked, this, [this, network] { chooseNetwork(network); });
    wrap->addWidget(button);
  }
  column->addWidget(grid);
  column->addStretch();
  return box;
}

QWidget* TopupEntryPanel::buildPhone() {
  auto* box = new QWidget;
  box->setFixedWidth(380);
  auto* column = new QVBoxLayout(box);
  column->setSpacing(10);
  column->addWidget(topupText("เบอร์ที่ต้องการเติม · " + network_, 20, 700, "topup_phone_heading"));
  // The hint is only shown and never stored: phone_ stays empty, so it cannot count as digits.
  column->addWidget(topupBox(phone_.isEmpty() ? "0XX-XXX-XXXX" : phone_, phone_.isEmpty(), "topup_phone_box"));
  auto* keypad = new DisplayKeypad({{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"ลบ", "0", "ถัดไป"}},
                                   [this](const QString& key) { pressPhoneKey(key); });
  keypad->setObjectName("topup_phone_keypad");
  keypad->setStrong("ถัดไป");
  keypad->setMinimumHeight(220);
  column->addWidget(keypad, 1);
  auto* back = topupTextButton("« เปลี่ยนเครือข่าย", "topup_change_network");
  connect(back, &QPushButton::clicked, this, [this] { goTo(Step::network); });
  column->addWidget(back);
  return box;
}

QWidget* TopupEntryPanel::buildAmount() {
  auto* box = new QWidget;
  box->setFixedWidth(420);
  auto* column = new QVBoxLayout(box);
  column->setSpacing(10);
  column->addWidget(topupText("ยอดเติม · " + network_ + " · " + phone_, 20, 700, "topup_amount_heading"));
  column->addWidget(topupBox(amount_.isEmpty() ? "0" : amount_, amount_.isEmpty(), "topup_amount_box"));
  auto* presets = new QWidget;
  auto* wrap = new WrapLayout(presets);
  wrap->setRunAlignment(Qt::AlignHCenter);
  for (int baht : kTopupPresets) {
    auto* button = new QPushButton(QString::number(baht));
    button->setObjectName(QString("topup_preset_%1").arg(baht));
    button->setFixedSize(90, 44);
    button->setFocusPolicy(Qt::NoFocus);
    setPosDisplayKey(button, PosDisplayKey::plain, 18);
    connect(button, &QPushButton::clicked, this, [this, baht] { choosePreset(baht); });
    wrap->addWidget(button);
  }
  column->addWidget(presets);
  auto* keypad = new DisplayKeypad({{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"ลบ", "0", "00"}},
                                   [this](const QString& key) { pressAmountKey(key); });
  keypad->setObjectName("topup_amount_keypad");
  keypad->setMinimumHeight(240);
  column->addWidget(keypad, 1);
  auto* send = new QPushButton("ส่งให้ร้าน");
  send->setObjectName("topup_send");
  send->setMinimumHeight(56);
  send->setFocusPolicy(Qt::NoFocus);
  // Worked out once per build; each accepted key or preset rebuilds the page, so the button
  // follows the amount.
  send->setEnabled(canSend());
  setPosDisplayKey(send, PosDisplayKey::strong, 22);
  connect(send, &QPushButton::clicked, this, [this] { submit(); });
  column->addWidget(send);
  auto* back = topupTextButton("« แก้เบอร์", "topup_edit_phone");
  connect(back, &QPushButton::clicked, this, [this] { goTo(Step::phone); });
  column->addWidget(back);
  return box;
}

// Reads the same fields the steps filled, so they must be kept after sending. The page has no
// button and offers no way back to the steps.
QWidget* TopupEntryPanel::buildSent() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->addStretch();
  column->addWidget(new MaterialIconView(MaterialIcon("check_circle"), Qt::white, 72), 0, Qt::AlignHCenter);
  column->addWidget(topupText("ส่งให้ร้านแล้ว", 28, 800, "topup_sent_title"));
  column->addWidget(topupText(network_ + " · " + phone_ + "\nเติม " + qs(formatDisplayMoney(amountValue())) + " บาท", 22,
                              600, "topup_sent_detail"));
  column->addStretch();
  return box;
}

}  // namespace tamberlo
