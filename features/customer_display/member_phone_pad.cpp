/*
 * Collects a phone number from an on-screen keypad and hands it to the bridge once. Every key
 * arrives at press, which edits digits_ or confirms, and refresh then redraws the whole panel from
 * digits_, sent_ and the current height. Nothing here sets sent_ back to false, so a second number
 * needs a new panel. The prompt is separate from this state and can change at any time.
 */
#include "features/customer_display/member_phone_pad.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "domain/models/common/record_text.hpp"
#include "features/customer_display/display_keypad.hpp"
#include "services/bridge/local_customer_display_bridge.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_fonts.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

constexpr const char* kPhonePadPlaceholder = "0XX-XXX-XXXX";

}  // namespace

MemberPhonePad::MemberPhonePad(CustomerDisplayServices& services, const std::optional<std::string>& prompt,
                               QWidget* parent)
    : QWidget(parent), services_(services) {
  setObjectName("_MemberPhonePad");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  title_ = new PosWrappedLabel;
  title_->setObjectName("member_phone_title");
  title_->setAlignment(Qt::AlignCenter);
  setPosTextColor(title_, pos_colors::kWhite);
  column->addWidget(title_);
  number_ = new QLabel;
  number_->setObjectName("member_phone_number");
  number_->setAlignment(Qt::AlignCenter);
  number_->setMaximumWidth(420);
  number_->setMinimumHeight(64);
  column->addWidget(number_, 0, Qt::AlignHCenter);
  sentLine_ = new QLabel("ส่งเบอร์แล้ว — รอแคชเชียร์ยืนยัน");
  sentLine_->setObjectName("member_phone_sent");
  sentLine_->setAlignment(Qt::AlignCenter);
  sentLine_->setFont(posFont(18, 700));
  setPosTextColor(sentLine_, pos_colors::kWhite);
  column->addWidget(sentLine_);
  // The key texts are also the values press receives: it compares against "ลบ" and "ตกลง", so a
  // label changed here must be changed there too.
  keypad_ = new DisplayKeypad({{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"ลบ", "0", "ตกลง"}},
                              [this](const QString& key) { press(key); });
  keypad_->setStrong("ตกลง");
  keypad_->setMaximumWidth(360);
  column->addWidget(keypad_, 1, Qt::AlignHCenter);
  keypad_->setMinimumWidth(300);
  setPrompt(prompt);
  refresh();
}

void MemberPhonePad::setPrompt(const std::optional<std::string>& prompt) {
  // A missing or blank prompt falls back to the standard request for a phone number.
  const bool given = prompt && !trimWhitespace(*prompt).empty();
  const QString text = given ? qs(*prompt) : QString("พิมพ์เบอร์โทรศัพท์ของคุณ");
  // At most two lines.
  title_->setText(text.section('\n', 0, 1));
}

void MemberPhonePad::press(const QString& key) {
  if (key == "ตกลง") {
    confirm();
    return;
  }
  // After sending, the digits are frozen, so the number on screen stays the one that was sent.
  if (sent_) return;
  if (key == "ลบ") {
    if (!digits_.isEmpty()) digits_.chop(1);
  } else if (digits_.size() < kMaxDigits) {
    digits_ += key;
  }
  refresh();
}

void MemberPhonePad::confirm() {
  if (sent_) return;
  QString digits;
  // press appends any key text that is not one of its two commands, so only the digit characters
  // are kept for sending.
  for (QChar c : digits_) {
    if (c.isDigit()) digits += c;
  }
  // Eight digits or fewer leave the pad open for more typing and show no message; nine or ten are
  // sent.
  if (digits.size() < 9) return;
  // Marked as sent and redrawn before the bridge is called, so a confirm that arrives during the
  // call finds sent_ set and returns.
  sent_ = true;
  refresh();
  if (services_.bridge) services_.bridge->submitMemberPhone(digits.toStdString());
}

void MemberPhonePad::refresh() {
  // Heights from 1 to 499 use the smaller fonts. A height of 0 counts as not laid out yet and gets
  // the normal ones.
  const bool compact = height() > 0 && height() < 500;
  title_->setFont(posFont(compact ? 18 : 24, 800));
  number_->setText(digits_.isEmpty() ? kPhonePadPlaceholder : digits_);
  setPosBoxLook(number_, posPanelLook(pos_colors::kWhite, 14).withPadding({24, 8, 24, 8}));
  number_->setFont(posFont(compact ? 26 : 32, 800));
  setPosTextColor(number_, digits_.isEmpty() ? pos_colors::kFaint : pos_colors::kInk);
  sentLine_->setVisible(sent_);
  keypad_->setKeysEnabled(!sent_);
}

void MemberPhonePad::resizeEvent(QResizeEvent* event) {
  // The font sizes depend on the height, so each resize redraws the panel.
  QWidget::resizeEvent(event);
  refresh();
}

}  // namespace tamberlo
