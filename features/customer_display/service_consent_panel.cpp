/*
 * Shows a privacy notice with accept and decline buttons and passes the customer's answer to the
 * bridge. The notice is split into a title and a scrolling body on each refresh. A click goes
 * through reply, which records the answer, swaps the buttons for a line of text and then submits
 * it. The answer belongs to the notice on screen: a different notice clears it, while the same one
 * sent again does not.
 */
#include "features/customer_display/service_consent_panel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "features/customer_display/display_keypad.hpp"
#include "services/bridge/local_customer_display_bridge.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_fonts.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {

// The first line becomes the title and the rest the body: "A\nB\nC" gives "A" and "B\nC". A
// missing notice gives the standard title and no body.
ConsentNotice splitConsentNotice(const std::optional<std::string>& notice) {
  const QStringList lines = qs(notice.value_or("แจ้งความเป็นส่วนตัว")).split('\n');
  ConsentNotice split;
  // split returns at least one element even for empty text, so first() has something to read.
  split.title = lines.first().trimmed();
  // A blank first line gets the standard title, and the lines after it still form the body.
  if (split.title.isEmpty()) split.title = "แจ้งความเป็นส่วนตัว";
  if (lines.size() >= 2) split.body = lines.mid(1).join('\n').trimmed();
  return split;
}

ServiceConsentPanel::ServiceConsentPanel(CustomerDisplayServices& services, const std::optional<std::string>& notice,
                                         QWidget* parent)
    : QWidget(parent), services_(services), notice_(notice) {
  setObjectName("_ServiceConsentPanel");
  auto* column = new QVBoxLayout(this);
  column->setSpacing(14);
  column->addStretch();
  column->addWidget(new MaterialIconView("work", Qt::white, 56), 0, Qt::AlignHCenter);
  title_ = new PosWrappedLabel;
  title_->setObjectName("consent_title");
  title_->setAlignment(Qt::AlignCenter);
  title_->setFont(posFont(28, 800));
  setPosTextColor(title_, pos_colors::kWhite);
  column->addWidget(title_);
  body_ = new PosWrappedLabel;
  body_->setObjectName("consent_body");
  body_->setAlignment(Qt::AlignCenter);
  body_->setFont(posFont(18, 500));
  setPosTextColor(body_, pos_colors::kWhite);
  bodyBox_ = new QScrollArea;
  bodyBox_->setObjectName("consent_body_box");
  bodyBox_->setWidgetResizable(true);
  bodyBox_->setFrameShape(QFrame::NoFrame);
  setPosScrollTransparent(bodyBox_);
  // The scroll area takes ownership of the label; body_ stays only to set its text.
  bodyBox_->setWidget(body_);
  // The box grows no further than 520 × 220, so a long notice scrolls and cannot push the buttons
  // off the panel.
  bodyBox_->setMaximumSize(520, 220);
  bodyBox_->setMinimumWidth(320);
  column->addWidget(bodyBox_, 0, Qt::AlignHCenter);
  buttons_ = new QWidget;
  auto* row = new QHBoxLayout(buttons_);
  row->setSpacing(16);
  decline_ = new QPushButton("ไม่ยอมรับ");
  decline_->setObjectName("consent_decline");
  setPosDisplayKey(decline_, PosDisplayKey::outline, 20);
  accept_ = new QPushButton("ยอมรับ");
  accept_->setObjectName("consent_accept");
  setPosDisplayKey(accept_, PosDisplayKey::strong, 20);
  for (QPushButton* button : {decline_, accept_}) {
    button->setFixedSize(160, 56);
    // Without keyboard focus, a stray Space key cannot press a button and answer for the customer.
    button->setFocusPolicy(Qt::NoFocus);
    row->addWidget(button);
  }
  connect(accept_, &QPushButton::clicked, this, [this] { reply(true); });
  connect(decline_, &QPushButton::clicked, this, [this] { reply(false); });
  column->addWidget(buttons_, 0, Qt::AlignHCenter);
  answer_ = new QLabel;
  answer_->setObjectName("consent_answer");
  answer_->setAlignment(Qt::AlignCenter);
  answer_->setFont(posFont(20, 700));
  setPosTextColor(answer_, pos_colors::kWhite);
  column->addWidget(answer_);
  column->addStretch();
  refresh();
}

void ServiceConsentPanel::setNotice(const std::optional<std::string>& notice) {
  // Compared before notice_ is replaced. Repeating the same notice must not bring the buttons back
  // after an answer, while a changed one has to be asked afresh.
  if (notice != notice_) answered_ = false;
  notice_ = notice;
  refresh();
}

void ServiceConsentPanel::reply(bool accepted) {
  // Only the first answer to a notice counts; a second click before the next notice is ignored.
  if (answered_) return;
  answered_ = true;
  accepted_ = accepted;
  refresh();
  // Submitted last, when the answer is already stored and drawn, so anything the call sets off
  // finds the panel in its answered state.
  if (services_.bridge) services_.bridge->submitConsentReply(accepted);
}

void ServiceConsentPanel::refresh() {
  const ConsentNotice split = splitConsentNotice(notice_);
  title_->setText(split.title);
  body_->setText(split.body);
  // A notice of one line has no body, and the empty box would otherwise still take up room.
  bodyBox_->setVisible(!split.body.isEmpty());
  buttons_->setVisible(!answered_);
  answer_->setVisible(answered_);
  // Set even while hidden: before a reply, accepted_ may hold the answer to an earlier notice, and
  // the visibility above keeps that text off the screen.
  answer_->setText(accepted_ ? "ยอมรับแล้ว — รอขั้นตอนถัดไป" : "ไม่ยอมรับ — ยกเลิกรายการ");
}

}  // namespace tamberlo
