/*
 * Records cash taken out of a shift or put into it, with an amount and an optional note.
 * setDirection() keeps the two choice buttons and the submit label in step with out_, and submit()
 * checks the input, stores the move and closes the sheet with the updated shift. The store answers
 * later, when the sheet may be gone, so the callbacks share the alive_ flag and test it before
 * they touch any widget.
 */
#include "features/till/shift/cash_move_sheet.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/error_text.hpp"
#include "core/format/typed_amount.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/till/parts/amount_field.hpp"
#include "features/till/parts/till_busy_button.hpp"
#include "features/till/parts/till_sheet_parts.hpp"
#include "features/till/parts/till_wrapped_label.hpp"
#include "features/till/shift/shift_close_figures.hpp"
#include "services/notifications/shop_notification_log.hpp"
#include "services/shift/shift_store.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/fields/focus_when_shown.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {

CashMoveSheet::CashMoveSheet(const ShiftFlowServices& services, CashShift shift)
    : services_(services), shift_(std::move(shift)) {
  setObjectName("cash_move_sheet");
  QVBoxLayout* column = till_sheet::scrollingColumn(this);
  column->addWidget(till_sheet::header("เบิกกะเงิน", "cash_move_close", [this] { till_sheet::close(this); }));
  column->addWidget(wrappedLabel("เบิกออกหรือใส่เงินเข้ากะที่เปิดอยู่", 13, 400, pos_colors::kSlate));
  auto* choice = new QHBoxLayout;
  choice->setSpacing(0);
  outButton_ = makePosButton(PosButtonKind::filled, "เบิกออก");
  outButton_->setObjectName("cash_move_out");
  inButton_ = makePosButton(PosButtonKind::outlined, "ใส่เข้า");
  inButton_->setObjectName("cash_move_in");
  // The equal stretch of 1 gives both choices half of the row each.
  for (QPushButton* button : {outButton_, inButton_}) {
    button->setMinimumHeight(44);
    choice->addWidget(button, 1);
  }
  connect(outButton_, &QPushButton::clicked, this, [this] { setDirection(true); });
  connect(inButton_, &QPushButton::clicked, this, [this] { setDirection(false); });
  column->addLayout(choice);
  column->addWidget(wrappedLabel("จำนวนเงิน (บาท)", 12, 600, pos_colors::kSlate));
  amount_ = makeAmountField("cash_move_amount");
  column->addWidget(amount_);
  column->addWidget(wrappedLabel("หมายเหตุ (ถ้ามี)", 12, 600, pos_colors::kSlate));
  note_ = till_sheet::noteField("cash_move_note");
  column->addWidget(note_);
  submit_ = new TillBusyButton(services_.scheduler, "บันทึกเบิกออก");
  submit_->setObjectName("cash_move_submit");
  connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
  column->addWidget(submit_);
  column->addStretch(1);
  // Has to follow the creation of both choice buttons and submit_, since setDirection() changes
  // all three.
  setDirection(true);
  focusWhenShown(amount_);
}

// Pending callbacks hold their own share of this flag, so they can still read it after the sheet
// is destroyed.
CashMoveSheet::~CashMoveSheet() { *alive_ = false; }

// Sets the direction and everything that shows it in one place. It does not touch the typed amount
// or note, so switching sides keeps them.
void CashMoveSheet::setDirection(bool out) {
  out_ = out;
  setPosButtonKind(outButton_, out ? PosButtonKind::filled : PosButtonKind::outlined);
  setPosButtonKind(inButton_, out ? PosButtonKind::outlined : PosButtonKind::filled);
  // The chosen side is filled: its arrow turns white with its label.
  const QColor ink = pos_colors::color(pos_colors::kInk);
  outButton_->setIcon(materialIcon(MaterialIcon("arrow_upward"), out ? QColor(Qt::white) : ink, 18));
  inButton_->setIcon(materialIcon(MaterialIcon("arrow_downward"), out ? ink : QColor(Qt::white), 18));
  submit_->setLabel(out ? "บันทึกเบิกออก" : "บันทึกใส่เข้า");
}

// busy_ is what submit() tests against a second press; the button merely shows it.
void CashMoveSheet::setBusy(bool busy) {
  busy_ = busy;
  submit_->setBusy(busy);
}

// Leaves quietly when a save is running or nobody is signed in, because the move is stored under
// the staff member's id and name.
void CashMoveSheet::submit() {
  if (busy_) return;
  const auto session = services_.session.value();
  if (!session) return;
  // Text that cannot be read as an amount becomes 0 and gets the same notice as an empty field.
  const double amount = readTypedAmount(amount_->text().toStdString()).value_or(0);
  // Written as a negation so that a value that is not a number is refused along with zero and
  // negative ones.
  if (!(amount > 0)) {
    PosNotice::of(this)->showSnackBar({.text = "กรุณาใส่จำนวนเงิน"});
    return;
  }
  // Set after the checks, so that a refused entry leaves the button ready for another try.
  setBusy(true);
  // Copied because the direction buttons are not disabled during the save; the log and the notice
  // must name the direction that was stored.
  const bool out = out_;
  // A note of spaces alone becomes empty, and the log text then drops its " · " part.
  const std::string note = trimWhitespace(note_->toPlainText().toStdString());
  auto alive = alive_;
  // Captured as a reference of its own so that the callback can log without going through this,
  // which may be gone by then.
  ShopNotificationLog& log = services_.log;
  services_.shifts.addCashMove(shift_.id, out, amount, note, session->staffId, session->staffName)
      .then([this, alive, out, amount, note, &log, actor = session->staffName](const CashShift& stored) {
        // Logged before the alive check: the move is stored by now, so it belongs in the log even
        // if the sheet was closed meanwhile.
        log.logShopNotification(shiftMoney(amount) + " บาท" + (note.empty() ? "" : " · " + note),
                                out ? "เบิกกะเงินออก" : "ใส่เงินเข้ากะ", ShopNotificationType::shiftToggle,
                                {.actor = actor, .amount = amount});
        if (!*alive) return;
        // Looked up before the close, while the sheet still has its place in the window. It may be
        // null, and then the notice is skipped.
        auto messenger = PosNotice::maybeOf(this);
        till_sheet::close(this, stored);
        if (messenger) {
          messenger->showSnackBar({.text = qs((out ? "เบิกออก " : "ใส่เข้า ") + shiftMoney(amount) + " บาท")});
        }
      })
      .onError([this, alive](std::exception_ptr error) {
        // After a failure the sheet stays open with its input, and clearing busy lets the user
        // send it again.
        if (!*alive) return;
        PosNotice::of(this)->showSnackBar({.text = qs(errorText(error))});
        setBusy(false);
      });
}

}  // namespace tamberlo
