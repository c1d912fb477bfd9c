/*
 * Builds the form that opens a shift with an opener, a start time and an opening float. The start
 * time begins as the moment the form was made and changes through a date dialog followed by a time
 * dialog. The opener list is rebuilt when the session or the staff changes, while the chosen name
 * is kept apart from the drop-down so that it survives. Submitting opens the shift in the store,
 * logs it, closes the form and shows a notice; late callbacks first check a shared flag before
 * touching the widget.
 */
#include "features/till/shift/shift_open_sheet.hpp"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/error_text.hpp"
#include "core/format/typed_amount.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/till/parts/amount_field.hpp"
#include "features/till/parts/till_busy_button.hpp"
#include "features/till/parts/till_sheet_parts.hpp"
#include "features/till/parts/till_wrapped_label.hpp"
#include "features/till/shift/shift_close_figures.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/notifications/shop_notification_log.hpp"
#include "services/reports/report_shop_time.hpp"
#include "services/shift/shift_store.hpp"
#include "services/staff/staff_store.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/fields/focus_when_shown.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/period/period_picker_dialogs.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo {
namespace {

// Stands as the opener while nobody is signed in.
constexpr const char* kNoSessionOpener = "ผู้ดูแลระบบ";

QLabel* fieldCaption(const QString& text) { return wrappedLabel(text, 12, 600, pos_colors::kSlate); }

}  // namespace

ShiftOpenSheet::ShiftOpenSheet(const ShiftFlowServices& services)
    : services_(services), openedAt_(services.clock.now()) {
  setObjectName("shift_open_sheet");
  const auto& session = services_.session.value();
  // Set before the first fill of the drop-down, which selects this name.
  staffName_ = session ? session->staffName : kNoSessionOpener;
  QVBoxLayout* column = till_sheet::scrollingColumn(this);
  column->addWidget(till_sheet::header("เปิดกะ • ใส่เงินตั้งต้น", "shift_open_close", [this] { till_sheet::close(this); }));
  column->addWidget(wrappedLabel("เงินในลิ้นชักของกะนี้", 13, 400, pos_colors::kSlate));
  column->addWidget(fieldCaption("คนเปิดกะ"));
  opener_ = new QComboBox;
  opener_->setObjectName("shift_open_opener");
  opener_->setMinimumHeight(44);
  // This signal comes from a user's choice and not from changes made in code, so refilling the
  // list cannot overwrite the chosen name.
  connect(opener_, &QComboBox::activated, this,
          [this](int index) { staffName_ = opener_->itemText(index).toStdString(); });
  column->addWidget(opener_);
  column->addWidget(fieldCaption("เวลาเริ่มกะ"));
  time_ = new QPushButton;
  time_->setObjectName("shift_open_time");
  time_->setMinimumHeight(44);
  setPosButtonField(time_);
  connect(time_, &QPushButton::clicked, this, [this] { pickDateTime(); });
  column->addWidget(time_);
  column->addWidget(fieldCaption("เงินตั้งต้นในลิ้นชัก (บาท)"));
  cash_ = makeAmountField("shift_open_cash", "0");
  column->addWidget(cash_);
  column->addSpacing(6);
  submit_ = new TillBusyButton(services_.scheduler, "เปิดกะ");
  submit_->setObjectName("shift_open_submit");
  connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
  column->addWidget(submit_);
  column->addStretch(1);
  time_->setText(qs(shiftDateTime(openedAt_)));
  // The names follow the session and the shop's staff.
  bindToLifetime(this, services_.session.listen([this](const auto&) { refreshNames(); }));
  bindToLifetime(this, services_.staff.listen([this] { refreshNames(); }));
  refreshNames();
  focusWhenShown(cash_);
}

// Dialog and store callbacks keep their own pointer to the flag and find it false once the form is
// gone.
ShiftOpenSheet::~ShiftOpenSheet() { *alive_ = false; }

// Active staff come first, then the signed-in name, without blanks or repeats. A chosen name not
// among them goes to the front: staff A and B, session B and choice C give C, A, B.
std::vector<std::string> ShiftOpenSheet::openerNames() const {
  std::vector<std::string> names;
  auto add = [&names](const std::string& name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  const auto& session = services_.session.value();
  if (session) {
    for (const ShopStaff& staff : services_.staff.activeForStore(session->storeId)) add(staff.name);
    add(session->staffName);
  }
  // Without a session or any usable name, two stock names keep the drop-down from being empty.
  if (names.empty()) names = {kNoSessionOpener, "แคชเชียร์"};
  // Keeps a choice selectable after that person has left the staff list.
  if (std::find(names.begin(), names.end(), staffName_) == names.end()) names.insert(names.begin(), staffName_);
  return names;
}

void ShiftOpenSheet::refreshNames() {
  // Clearing and refilling would otherwise emit index changes for passing states of the list.
  const QSignalBlocker quiet(opener_);
  opener_->clear();
  for (const std::string& name : openerNames()) opener_->addItem(qs(name));
  opener_->setCurrentText(qs(staffName_));
}

// Offers shop days from a week back to a day ahead: on 10 March, 3 to 11 March. Cancelling either
// dialog leaves the start time as it was.
void ShiftOpenSheet::pickDateTime() {
  const DateTime now = services_.clock.now();
  const CivilDate first = reportShopDay(now.subtract(std::chrono::hours(24 * 7)));
  const CivilDate last = reportShopDay(now.add(std::chrono::hours(24)));
  const CivilDate initial = reportShopDay(openedAt_);
  // The time dialog starts from the hour and minute on the shop's clock, matching the shop days
  // used for the date.
  const DateTime shown = reportShopTime(openedAt_);
  const ClockTime initialTime{shown.hour(), shown.minute()};
  auto alive = alive_;
  showFormDialog<CivilDate>(this, [=] {
    return makeDatePickerDialog(initial, last, first);
  }).then([this, alive, initialTime](const std::optional<CivilDate>& date) {
    if (!date || !*alive) return;
    showFormDialog<ClockTime>(this, [initialTime] {
      return makeTimePickerDialog(initialTime);
    }).then([this, alive, day = *date](const std::optional<ClockTime>& time) {
      // Checked again because the form may have gone while the second dialog was open.
      if (!time || !*alive) return;
      // Counts from the start of the picked shop day, so 14:35 adds 14 hours and 35 minutes, or
      // 875 minutes. The result is then turned into local time.
      openedAt_ =
          shopDayStartUtc(day).add(std::chrono::hours(time->hour) + std::chrono::minutes(time->minute)).toLocal();
      time_->setText(qs(shiftDateTime(openedAt_)));
    });
  });
}

void ShiftOpenSheet::setBusy(bool busy) {
  busy_ = busy;
  submit_->setBusy(busy);
}

void ShiftOpenSheet::submit() {
  if (busy_) return;
  const auto session = services_.session.value();
  if (!session) return;
  // An amount that does not read opens the shift with a float of 0, unlike the closing count,
  // which is refused.
  const double cash = readTypedAmount(cash_->text().toStdString()).value_or(0);
  std::string name = trimWhitespace(staffName_);
  // A blank opener falls back to the signed-in name, so the check comes after trimming.
  if (name.empty()) name = session->staffName;
  setBusy(true);
  auto alive = alive_;
  ShopNotificationLog& log = services_.log;
  // The id is that of the signed-in staff member, while the name is the one chosen in the form.
  services_.shifts.openShift(openedAt_, session->staffId, name, session->storeId, cash)
      .then([this, alive, cash, name, &log](const CashShift&) {
        // Logged whether or not the form still exists, since the shift has been opened by now.
        log.logShopNotification("เงินตั้งต้น " + shiftMoney(cash) + " บาท", "เปิดกะ", ShopNotificationType::shiftToggle,
                                {.actor = name, .amount = cash});
        if (!*alive) return;
        // Fetched before closing, while the form still has its place in the page; it may be null,
        // hence the test below.
        auto messenger = PosNotice::maybeOf(this);
        till_sheet::close(this);
        if (messenger) messenger->showSnackBar({.text = qs("เปิดกะแล้ว · เงินตั้งต้น " + shiftMoney(cash))});
      })
      .onError([this, alive](std::exception_ptr error) {
        if (!*alive) return;
        PosNotice::of(this)->showSnackBar({.text = qs(errorText(error))});
        // Lets the user try again after a failure; a successful open leaves the form busy until it
        // closes.
        setBusy(false);
      });
}

}  // namespace tamberlo
