/*
 * Shows one member's store credit with its history and lets staff set, add to or take from the
 * balance. The page keeps only the member's id and looks the member up in the provider whenever it
 * needs one. Provider changes run rebuild() for the figures and refreshHistory() for the events.
 * save() turns the typed amount and mode_ into a new balance, stores it through till_, logs a shop
 * notification and closes the page.
 */
#include "features/admin/members/member_credit_page.hpp"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>
#include <cmath>

#include "core/format/display_money.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/admin/members/member_history_list.hpp"
#include "features/admin/members/member_page_texts.hpp"
#include "platform/state/qt_subscription.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// The last label also takes in unknown sources, among them "manual", the word save() hands to
// adjustMemberCredit().
std::string creditSourceLabel(const std::string& source) {
  if (source == "import") return "นำเข้า";
  if (source == "sale") return "ขาย";
  if (source == "topup") return "เติมเงิน";
  if (source == "redeem") return "ใช้จ่าย";
  if (source == "adjust") return "ปรับยอด";
  return "แก้ไขเอง";
}

std::optional<double> readCredit(const QString& text) {
  QString cleaned = text.trimmed();
  cleaned.remove(',');
  bool ok = false;
  const double value = cleaned.toDouble(&ok);
  if (!ok || !std::isfinite(value) || value < 0) return std::nullopt;
  return value;
}

// A change from 100 to 80 has a difference of -20: it is negated before formatting and the minus
// put in front of the result. No change counts as not down. A missing or empty staff name or
// reason is left out together with its separator.
MemberHistoryList::Row creditHistoryRow(const MemberCreditEvent& event) {
  const double difference = event.after - event.before;
  const bool down = difference < 0;
  const std::string title =
      formatDisplayMoney(event.before) + " → " + formatDisplayMoney(event.after) + "  (" +
      signedDifference(down ? "-" + formatDisplayMoney(-difference) : formatDisplayMoney(difference), down) + ")";
  std::string subtitle = memberWhenText(event.createdAt) + " · " + creditSourceLabel(event.source);
  if (!event.staffName.value_or("").empty()) subtitle += " · " + *event.staffName;
  if (!event.reason.value_or("").empty()) subtitle += " · " + *event.reason;
  return {.id = event.id, .title = qs(title), .subtitle = qs(subtitle), .down = down};
}

}  // namespace

MemberCreditPage::MemberCreditPage(MemberPagesServices services, std::string memberId, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("เงินเซนต์"), new QScrollArea, parent),
      services_(std::move(services)),
      till_(services_.till),
      memberId_(std::move(memberId)) {
  setObjectName("member_credit_page");
  setBackground(QColor::fromRgba(pos_colors::kPage));
  appBar_ = findChild<PosChromeAppBar*>();
  // The cast holds because the constructor hands the base class a QScrollArea as the body.
  auto* scroll = static_cast<QScrollArea*>(body());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  setPosScrollTransparent(scroll);
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(16, 12, 16, 16);
  layout->setSpacing(10);
  scroll->setWidget(content);

  balance_ = posWrappedLabel("", 14, pos_colors::kSlate, 700);
  balance_->setObjectName("credit_balance");
  layout->addWidget(balance_);
  modes_ = new QButtonGroup(this);
  layout->addLayout(memberModeRow(modes_, "credit_mode_", {"กำหนด", "เติม", "หัก"}, mode_,
                                  [this](const std::string& mode) { setMode(mode); }));
  amountLabel_ = posWrappedLabel("", 13, pos_colors::kSlate);
  layout->addWidget(amountLabel_);
  amount_ = new QLineEdit;
  amount_->setObjectName("credit_amount");
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  layout->addWidget(amount_);
  layout->addWidget(posWrappedLabel("หมายเหตุ (ถ้ามี)", 13, pos_colors::kSlate));
  note_ = new QLineEdit;
  note_->setObjectName("credit_note");
  layout->addWidget(note_);
  saveButton_ = makePosButton(PosButtonKind::filled, "บันทึกเงินเซนต์");
  saveButton_->setIcon(materialIcon("save", Qt::white));
  saveButton_->setObjectName("credit_save");
  saveButton_->setMinimumHeight(48);
  connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
  layout->addWidget(saveButton_);
  auto* heading = new QHBoxLayout;
  heading->addWidget(posWrappedLabel("ประวัติเงินเซนต์", 16, pos_colors::kInk, 700), 1);
  historyCount_ = posWrappedLabel("", 13, pos_colors::kSlate);
  historyCount_->setObjectName("credit_history_count");
  heading->addWidget(historyCount_);
  layout->addLayout(heading);
  historyEmpty_ = posWrappedLabel("ยังไม่มีประวัติเงินเซนต์", 14, pos_colors::kSlate);
  historyEmpty_->setAlignment(Qt::AlignCenter);
  layout->addWidget(historyEmpty_);
  historyList_ = new MemberHistoryList;
  layout->addWidget(historyList_);
  layout->addStretch(1);

  // The amount is filled in once, here and not in rebuild(), so a provider change does not
  // overwrite what is being typed.
  const std::optional<Member> found = member();
  amount_->setText(found ? qs(formatDisplayMoney(found->creditBalance)) : "0");
  bindToLifetime(this, services_.shared.membersProvider.listen([this](const auto&) { rebuild(); }));
  bindToLifetime(this, services_.shared.memberCreditHistoryProvider.listen([this](const auto&) { refreshHistory(); }));
  refreshHistory();
  rebuild();
}

// Returns a copy of the member as it is now, or nothing once the id is no longer in the list;
// rebuild() then hides the balance and disables saving.
std::optional<Member> MemberCreditPage::member() const {
  for (const Member& m : services_.shared.membersProvider.value()) {
    if (m.id == memberId_) return m;
  }
  return std::nullopt;
}

void MemberCreditPage::rebuild() {
  const std::optional<Member> found = member();
  appBar_->titleLabel()->setText(found ? qs(memberDisplayName(*found)) : QString("เงินเซนต์"));
  balance_->setVisible(found.has_value());
  if (found) balance_->setText(qs(found->phone + " · ยอดปัจจุบัน " + formatDisplayMoney(found->creditBalance) + " บาท"));
  amountLabel_->setText(mode_ == "set" ? "ยอดเงินเซนต์ (บาท)"
                                       : QString("จำนวนที่") + (mode_ == "add" ? "เติม" : "หัก") + " (บาท)");
  saveButton_->setEnabled(found.has_value());
}

// The holder keeps its events newest first; only this member's are kept.
void MemberCreditPage::refreshHistory() {
  // The events are copied out of the holder, so showHistory() works on the page's own list.
  // Clearing first keeps a repeated refresh from doubling the rows.
  history_.clear();
  for (const auto& event : services_.shared.memberCreditHistoryProvider.value().eventsOf(memberId_)) {
    history_.push_back(*event);
  }
  showHistory();
}

void MemberCreditPage::showHistory() {
  std::vector<MemberHistoryList::Row> rows;
  rows.reserve(history_.size());
  for (const MemberCreditEvent& event : history_) rows.push_back(creditHistoryRow(event));
  historyList_->setRows(std::move(rows));
  historyCount_->setText(QString::number(history_.size()) + " รายการ");
  historyEmpty_->setVisible(history_.empty());
}

// The button is found by its object name, so mode must be the ending used there: "set", "add" or
// "sub". rebuild() then rewords the amount label.
void MemberCreditPage::setMode(const std::string& mode) {
  mode_ = mode;
  for (QAbstractButton* button : modes_->buttons()) {
    button->setChecked(button->objectName() == qs("credit_mode_" + mode));
  }
  rebuild();
}

void MemberCreditPage::save() {
  const std::optional<Member> found = member();
  if (!found) return;
  const std::optional<double> amount = readCredit(amount_->text());
  if (!amount) {
    memberPageNotice(this, "ใส่จำนวนเงินเซนต์ให้ถูกต้อง");
    return;
  }
  // In the set mode the amount is the new balance itself. From 100, adding 30 gives 130, and
  // taking 130 gives 0 and not -30, because a deduction stops at zero.
  double next = *amount;
  if (mode_ == "add") next = found->creditBalance + *amount;
  if (mode_ == "sub") next = std::max(0.0, found->creditBalance - *amount);
  const std::string note = trimWhitespace(note_->text().toStdString());
  const std::optional<Member> saved = adjustMemberCredit(till_, found->id, next, note, "manual");
  if (!saved) {
    memberPageNotice(this, "บันทึกไม่สำเร็จ");
    return;
  }
  // The log takes the real change of the balance, not the typed amount: taking 130 from 100 and
  // ending at 0 is logged as 100. A difference of 0 gets the top-up title.
  const double difference = saved->creditBalance - found->creditBalance;
  std::string body = memberDisplayName(*found);
  if (!note.empty()) body += " · " + note;
  body += " · คงเหลือ " + formatDisplayMoney(saved->creditBalance) + " บาท";
  services_.log.logShopNotification(body, difference >= 0 ? "เติมเงินเซนต์" : "ตัดเงินเซนต์", ShopNotificationType::creditPay,
                                    {.amount = std::abs(difference)});
  memberPageNotice(this, qs("บันทึกเงินเซนต์แล้ว · ยอด " + formatDisplayMoney(saved->creditBalance) + " บาท"));
  if (PosNavigator* navigator = PosNavigator::of(this)) navigator->pop(true);
}

// Pushes on the root navigator; without one the future is already done and no page is made. The
// page's answer is dropped, so a caller learns that it closed but not whether anything was saved.
Future<void> openMemberCreditSheet(QWidget* context, MemberPagesServices services, std::string memberId) {
  PosNavigator* root = PosNavigator::rootOf(context);
  if (!root) return Future<void>::done();
  return root->pushFor<bool>(new MemberCreditPage(std::move(services), std::move(memberId)))
      .then([](const std::optional<bool>&) {});
}

}  // namespace tamberlo
