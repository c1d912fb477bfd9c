/*
 * Builds the form that closes a shift and keeps its figures live. Changes in the sale queue or the
 * shift store lead to a recompute, which redraws the summary and stores the expected cash; typing
 * a count then compares against that stored figure. Submitting passes the count, the note and a
 * fresh sales summary to the shift store, writes a notification, and pops with the closed shift.
 * Callbacks that may finish late share a flag telling them whether the widget still exists.
 */
#include "features/till/shift/shift_close_sheet.hpp"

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
#include "features/till/shift/cash_move_sheet.hpp"
#include "features/till/shift/shift_close_figures.hpp"
#include "features/till/shift/shift_sheet_parts.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/notifications/shop_notification_log.hpp"
#include "services/shift/shift_store.hpp"
#include "services/sync/sale_queue.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {

ShiftCloseSheet::ShiftCloseSheet(const ShiftFlowServices& services, CashShift shift, TillStationTimeline stations)
    : services_(services), shift_(std::move(shift)), stations_(std::move(stations)) {
  setObjectName("shift_close_sheet");
  QVBoxLayout* column = till_sheet::scrollingColumn(this);
  column->addWidget(till_sheet::header("ปิดกะ • สรุปยอด", "shift_close_close", [this] { till_sheet::close(this); }));
  column->addWidget(wrappedLabel(qs("เปิดโดย " + shift_.openedByName + " · " + shiftDateTime(shift_.openedAt)), 13, 400,
                                 pos_colors::kSlate));
  cashMove_ = makePosButton(PosButtonKind::outlined, "เบิกกะเงิน");
  cashMove_->setObjectName("shift_close_cash_move");
  cashMove_->setMinimumHeight(44);
  connect(cashMove_, &QPushButton::clicked, this, [this] { openCashMove(); });
  column->addWidget(cashMove_);
  figures_ = new QVBoxLayout;
  figures_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(figures_);
  column->addWidget(wrappedLabel("นับเงินในลิ้นชักจริง (บาท)", 12, 600, pos_colors::kSlate));
  counted_ = makeAmountField("shift_close_counted");
  connect(counted_, &QLineEdit::textChanged, this, [this] { showDifference(); });
  column->addWidget(counted_);
  difference_ = wrappedLabel("", 15, 800);
  difference_->setObjectName("shift_close_difference");
  // Hidden until a count reads, so an untouched form shows no difference.
  difference_->hide();
  column->addWidget(difference_);
  column->addWidget(wrappedLabel("หมายเหตุ (ถ้ามี)", 12, 600, pos_colors::kSlate));
  note_ = till_sheet::noteField("shift_close_note");
  column->addWidget(note_);
  submit_ = new TillBusyButton(services_.scheduler, "ปิดกะ");
  submit_->setObjectName("shift_close_submit");
  connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
  column->addWidget(submit_);
  column->addStretch(1);
  // A sale, a void or a cash move shows at once.
  bindToLifetime(this, services_.sales.listen([this] { recompute(); }));
  bindToLifetime(this, services_.shifts.listen([this] { recompute(); }));
  // Must follow the creation of the count field and the difference label, because the recompute
  // ends by reading one and writing the other.
  recompute();
}

// Pending callbacks hold their own pointer to this flag, so they can still read it after the
// widget is gone.
ShiftCloseSheet::~ShiftCloseSheet() { *alive_ = false; }

// Asks the store by id so that later cash moves are seen; the copy given at construction stands in
// when the store has no such shift.
CashShift ShiftCloseSheet::liveShift() const { return services_.shifts.byId(shift_.id).value_or(shift_); }

// The shift and its stations are the copies taken when the form opened, while the rows and the end
// time are read anew on each call.
ShiftSalesSummary ShiftCloseSheet::liveSummary() const {
  return summarizeOwnSales(shift_, services_.sales.rows(), stations_, services_.clock.now());
}

void ShiftCloseSheet::recompute() {
  const CashShift live = liveShift();
  const ShiftSalesSummary summary = liveSummary();
  // Kept in a field so that typing in the count field needs no new walk over the sales.
  expected_ = live.expectedCashWithLiveSales(summary.cashSales);
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(shift_sheet::summaryCard(shiftSummaryRows(live, summary, expected_)));
  if (!live.cashMoves.empty()) {
    column->addWidget(wrappedLabel("รายการเบิกกะเงิน", 13, 700, pos_colors::kSlate));
    for (const CashMove& move : live.cashMoves) {
      auto* line = new QHBoxLayout;
      line->addWidget(shift_sheet::toneLabel(cashMoveLine(move), 13, 500), 1);
      line->addWidget(shift_sheet::toneLabel(cashMoveAmount(move), 13, 800));
      column->addLayout(line);
    }
  }
  // The old box is null on the first run. Later it is deleted once control is back in the event
  // loop, so the pointer is moved to the new box right away.
  if (figuresBox_) figuresBox_->deleteLater();
  figuresBox_ = box;
  figures_->addWidget(box);
  // The expected cash may have changed under an already typed count, so its difference is worked
  // out again.
  showDifference();
}

void ShiftCloseSheet::showDifference() {
  const auto line = countedDifferenceLine(readTypedAmount(counted_->text().toStdString()), expected_);
  difference_->setVisible(line.has_value());
  if (!line) return;
  difference_->setText(qs(line->text));
  setPosTextColor(difference_, shift_sheet::toneColor(line->tone));
}

void ShiftCloseSheet::openCashMove() {
  // No cash move may start while a close is under way, as it would change the cash being settled.
  if (busy_) return;
  const CashShift live = liveShift();
  // Tested on the store's copy, since the shift may have been closed after this form opened.
  if (live.closedAt) return;
  auto alive = alive_;
  // The result is ignored: figures are redrawn whether the move was saved or cancelled, provided
  // this form still exists.
  pushPosForm<CashShift>(this, "เงินเข้าออก", new CashMoveSheet(services_, live)).then([this, alive](const auto&) {
    if (*alive) recompute();
  });
}

void ShiftCloseSheet::setBusy(bool busy) {
  busy_ = busy;
  submit_->setBusy(busy);
  cashMove_->setEnabled(!busy);
}

void ShiftCloseSheet::submit() {
  // Stops a second close while the first is pending.
  if (busy_) return;
  const auto session = services_.session.value();
  if (!session) return;
  const auto counted = readTypedAmount(counted_->text().toStdString());
  // A count that does not read ends here, before the form goes busy, so the user can correct it
  // and try again.
  if (!counted) {
    PosNotice::of(this)->showSnackBar({.text = "กรุณาใส่ยอดเงินนับในลิ้นชัก"});
    return;
  }
  setBusy(true);
  const std::string note = trimWhitespace(note_->toPlainText().toStdString());
  auto alive = alive_;
  // Bound to a local reference so that the success callback can log without reaching through a
  // form that may be gone.
  ShopNotificationLog& log = services_.log;
  // The summary is taken again here, so the close uses the sales up to this moment and not those
  // of the last redraw.
  services_.shifts.closeShift(shift_.id, *counted, note, session->staffId, session->staffName, liveSummary())
      .then([this, alive, counted = *counted, note, &log, actor = session->staffName](const CashShift& closed) {
        // Logged before the flag is tested: the shift is closed even if the form has already gone.
        log.logShopNotification("นับเงิน " + shiftMoney(counted) + " บาท" + (note.empty() ? "" : " · " + note), "ปิดกะ",
                                ShopNotificationType::shiftToggle, {.actor = actor, .amount = counted});
        // The opener shows the report once the form has gone.
        if (*alive) till_sheet::close(this, closed);
      })
      .onError([this, alive](std::exception_ptr error) {
        if (!*alive) return;
        PosNotice::of(this)->showSnackBar({.text = qs(errorText(error))});
        // Released on failure alone, for a retry; on success the form closes while still busy.
        setBusy(false);
      });
}

}  // namespace tamberlo
