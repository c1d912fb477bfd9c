/*
 * Lets the user create a tax share link and then shows the result. openAccountingShareCreatePage()
 * puts the form on an editor page together with the form's two buttons. The date rows write into
 * four members that submit() later bundles with the texts and check boxes into one request for the
 * store. Success closes the page with the new share as its answer; failure leaves the form filled
 * in and usable again. showAccountingShareCreatedDialog() is separate and needs just the share.
 */
#include "features/admin/bookkeeping/accounting_share_create_page.hpp"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/error_text.hpp"
#include "core/format/share_dates.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/frames/pos_editor_page.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/pos_notice_messenger.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// Thirty days: 30 × 86400 seconds.
constexpr std::chrono::seconds kShareLifetime{2592000};

DateTime monthStart(const DateTime& now) { return DateTime::local(now.year(), now.month(), 1); }

// One second before the next month begins, which spares a table of month lengths. December rolls
// over: for December 2024 it takes 1 January 2025 and arrives at 31 December 2024, 23:59:59. The
// argument must already be local time, since its year and month are used as they are.
DateTime monthEnd(const DateTime& now) {
  const bool december = now.month() == 12;
  return DateTime::local(december ? now.year() + 1 : now.year(), december ? 1 : now.month() + 1, 1)
      .subtract(std::chrono::seconds(1));
}

DateTime atTime(const QDate& date, int hour, int minute, int second = 0) {
  return DateTime::local(date.year(), date.month(), date.day(), hour, minute, second);
}

QLabel* createFormLabel(const QString& text, int size, QRgb color, int weight = 400) {
  auto* label = new PosWrappedLabel(text);
  PosTheme::thai(QColor::fromRgba(color), size, weight).applyTo(label);
  return label;
}

}  // namespace

QString AccountingShareCreateForm::titleFor(bool supplement) {
  return supplement ? "เอกสารภาษีซื้อเพิ่มเติมของรอบเดิม" : "สร้างลิงก์แชร์ภาษี";
}

// A supplement takes its period from the earlier share, and an end that share lacks falls back to
// the current month. The buttons are created here but not laid out, because the surrounding page
// places them.
AccountingShareCreateForm::AccountingShareCreateForm(AccountingShareCreateContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)) {
  const DateTime now = context_.clock.now().toLocal();
  const auto& supplement = context_.supplementOf;
  periodFrom_ = supplement && supplement->periodFrom ? *supplement->periodFrom : monthStart(now);
  periodTo_ = supplement && supplement->periodTo ? *supplement->periodTo : monthEnd(now);
  sendAt_ = now;
  // The lifetime counts from now; moving the start of sending later does not move the expiry.
  expiresAt_ = now.add(kShareLifetime);
  // For a supplement the period and both check boxes are locked, with purchases on and sales off.
  // submit() still reads the locked boxes, so their state here is what gets sent.
  const bool isNew = !supplement;

  setMaximumWidth(420);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  layout->addWidget(createFormLabel("รหัสผ่านเปิดลิงก์ *", 14, pos_colors::kSlate));
  password_ = new QLineEdit;
  password_->setObjectName("sharePassword");
  password_->setEchoMode(QLineEdit::Password);
  password_->setMinimumHeight(44);
  layout->addWidget(password_);
  layout->addWidget(createFormLabel("ส่งให้สำนักงานบัญชีแยกจากลิงก์", 13, pos_colors::kSlate));
  sales_ = new QCheckBox("รวมภาษีขาย (CSV)");
  sales_->setChecked(isNew);
  sales_->setEnabled(isNew);
  purchases_ = new QCheckBox("รวมภาษีซื้อ (CSV)");
  purchases_->setChecked(true);
  purchases_->setEnabled(isNew);
  layout->addWidget(sales_);
  layout->addWidget(purchases_);
  // The start is set to midnight and the end below to 23:59:59, so a period from the 1st to the
  // 31st covers both days whole.
  layout->addWidget(dateRow(
      "ช่วงข้อมูลจาก", [this] { return qs(shareDateText(periodFrom_)); },
      [this] {
        pickDate(periodFrom_, [this](DateTime d) { periodFrom_ = DateTime::local(d.year(), d.month(), d.day()); });
      },
      isNew));
  layout->addWidget(dateRow(
      "ถึง", [this] { return qs(shareDateText(periodTo_)); },
      [this] {
        pickDate(periodTo_,
                 [this](DateTime d) { periodTo_ = DateTime::local(d.year(), d.month(), d.day(), 23, 59, 59); });
      },
      isNew));
  // The sending and expiry moments stay editable for a supplement as well, and they ask for a time
  // after the date.
  layout->addWidget(dateRow(
      "วันเริ่มส่งข้อมูล", [this] { return qs(shareDateTimeText(sendAt_)); },
      [this] {
        pickDate(
            sendAt_, [this](DateTime d) { sendAt_ = d; }, true);
      },
      true));
  layout->addWidget(dateRow(
      "วันหมดอายุลิงก์", [this] { return qs(shareDateTimeText(expiresAt_)); },
      [this] {
        pickDate(
            expiresAt_, [this](DateTime d) { expiresAt_ = d; }, true);
      },
      true));
  layout->addWidget(createFormLabel("หมายเหตุถึงบัญชี (ไม่บังคับ)", 14, pos_colors::kSlate));
  note_ = new QLineEdit;
  note_->setObjectName("shareNote");
  note_->setMinimumHeight(44);
  layout->addWidget(note_);

  cancel_ = makePosButton(PosButtonKind::text, "ยกเลิก");
  cancel_->setObjectName("shareCancel");
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (auto* navigator = PosNavigator::of(this)) navigator->maybePop();
  });
  create_ = makePosButton(PosButtonKind::filled, "สร้างลิงก์");
  create_->setObjectName("shareCreate");
  connect(create_, &QPushButton::clicked, this, [this] { submit(); });
}

// Builds a button that shows a value and opens its picker. The value comes through a callback, not
// as text, so that refresh() can read the member again after it has changed.
QWidget* AccountingShareCreateForm::dateRow(const QString& label, std::function<QString()> text,
                                            std::function<void()> tap, bool enabled) {
  auto* button = makePosButton(PosButtonKind::outlined, "");
  button->setObjectName(label);
  button->setMinimumHeight(44);
  button->setEnabled(enabled);
  setPosButtonAlignLeft(button, 12);
  auto refreshText = [button, label, text] { button->setText(label + "   " + text()); };
  refreshText();
  // Kept for refresh(); the stored function points at the button, which therefore has to live as
  // long as the form uses it.
  refreshRows_.push_back(refreshText);
  connect(button, &QPushButton::clicked, this, [tap] { tap(); });
  return button;
}

// Brings the row texts and both buttons into line with the members, so it has to follow a change
// of a date or of creating_.
void AccountingShareCreateForm::refresh() {
  for (const auto& row : refreshRows_) row();
  cancel_->setEnabled(!creating_);
  create_->setEnabled(!creating_);
  create_->setText(creating_ ? "กำลังสร้าง…" : "สร้างลิงก์");
}

// Asks for a date and, with withTime, for a time in a second dialog, then passes the result to
// receive. Cancelling either dialog leaves the old value whole: a date chosen before a cancelled
// time is dropped too.
void AccountingShareCreateForm::pickDate(DateTime current, std::function<void(DateTime)> receive, bool withTime) {
  const DateTime local = current.toLocal();
  const QDate start(local.year(), local.month(), local.day());
  // The calendar runs to 1 January of the third year ahead: in 2025 the last day offered is 1
  // January 2028.
  const int lastYear = context_.clock.now().toLocal().year() + 3;
  // Becomes null if the form is destroyed while a dialog is open. The receive callbacks capture
  // the form itself, so they may be called only after this has been checked.
  QPointer<AccountingShareCreateForm> self(this);
  showFormDialog<QDate>(this, [start, lastYear]() -> QWidget* {
    auto* calendar = new QCalendarWidget;
    calendar->setObjectName("shareCalendar");
    calendar->setDateRange(QDate(2020, 1, 1), QDate(lastYear, 1, 1));
    calendar->setSelectedDate(start);
    auto* frame = new PosDialogFrame("เลือกวันที่", calendar);
    frame->addButton("ยกเลิก");
    // The any must hold a QDate, the type the dialog is opened for.
    frame->addButton("ตกลง", [calendar] { return std::any(calendar->selectedDate()); });
    return frame;
  }).onComplete([self, receive, withTime, local](const Future<std::optional<QDate>>& picked) {
    if (!self || picked.hasError() || !picked.get()) return;
    const QDate date = *picked.get();
    if (!withTime) {
      // Midnight is just a carrier here; the receivers for the period set their own time of day.
      receive(atTime(date, 0, 0));
      self->refresh();
      return;
    }
    showFormDialog<QTime>(self, [local]() -> QWidget* {
      // Starts from the time the value already has, so changing the date alone needs one more
      // confirmation.
      auto* time = new QTimeEdit(QTime(local.hour(), local.minute()));
      time->setObjectName("shareTime");
      time->setDisplayFormat("HH:mm");
      auto* frame = new PosDialogFrame("เลือกเวลา", time);
      frame->addButton("ยกเลิก");
      frame->addButton("ตกลง", [time] { return std::any(time->time()); });
      return frame;
    }).onComplete([self, receive, date](const Future<std::optional<QTime>>& time) {
      if (!self || time.hasError() || !time.get()) return;
      // Seconds become zero: choosing 14:30 gives 14:30:00, even if the earlier value had seconds.
      receive(atTime(date, time.get()->hour(), time.get()->minute()));
      self->refresh();
    });
  });
}

// Sends one request at a time: creating_ turns away further calls, and refresh() disables both
// buttons until an answer arrives.
void AccountingShareCreateForm::submit() {
  if (creating_) return;
  creating_ = true;
  refresh();
  // The sales and purchases are fetched at this moment rather than when the form opened, so the
  // share reflects the data at submission.
  AccountingShareRequest request{.storeId = context_.storeId,
                                 .shopName = context_.shopName,
                                 .taxId = context_.taxId,
                                 .password = password_->text().toStdString(),
                                 .sendAt = sendAt_,
                                 .expiresAt = expiresAt_,
                                 .periodFrom = periodFrom_,
                                 .periodTo = periodTo_,
                                 .includeSalesTax = sales_->isChecked(),
                                 .includePurchaseTax = purchases_->isChecked(),
                                 .note = note_->text().toStdString(),
                                 .sales = context_.sales(),
                                 .purchases = context_.purchases(),
                                 .supplementOf = context_.supplementOf};
  QPointer<AccountingShareCreateForm> self(this);
  context_.store.create(std::move(request)).onComplete([self](const Future<AccountingShare>& created) {
    if (!self) return;
    if (!created.hasError()) {
      // creating_ stays set on this path, so the buttons remain disabled while the page closes.
      if (auto* navigator = PosNavigator::of(self)) navigator->pop(std::any(created.get()));
      return;
    }
    // Must be cleared before refresh(), which would otherwise leave the buttons disabled and rule
    // out another try.
    self->creating_ = false;
    self->refresh();
    if (auto messenger = PosNotice::maybeOf(self)) {
      messenger->showSnackBar(SnackBar::plain(qs(errorText(created.exception()))));
    }
  });
}

Future<std::optional<AccountingShare>> openAccountingShareCreatePage(QWidget* context,
                                                                     AccountingShareCreateContext create) {
  // Read before create is moved into the builder below; afterwards the optional could no longer be
  // relied on.
  const bool supplement = create.supplementOf.has_value();
  return pushPosPage<AccountingShare>(context, [create = std::move(create), supplement]() -> QWidget* {
    // The builder keeps its own copy of the context and the form receives another, so neither
    // depends on the caller's argument.
    auto* form = new AccountingShareCreateForm(create);
    return new PosEditorPage(AccountingShareCreateForm::titleFor(supplement), form,
                             {form->cancelButton(), form->createButton()}, true);
  });
}

Future<void> showAccountingShareCreatedDialog(QWidget* context, const AccountingShare& share) {
  // The link and the flag are copied out first, so the dialog does not refer to the caller's
  // share.
  const QString link = qs(AccountingShareStore::publicUrl(share.token));
  const bool published = share.cloudPublished;
  return showFormDialog<bool>(
             context,
             [link, published]() -> QWidget* {
               auto* content = new QWidget;
               auto* layout = new QVBoxLayout(content);
               layout->setContentsMargins(0, 0, 0, 0);
               // The advice depends on publication: a published share is passed on by link, an
               // unpublished one as a file. The link is shown in both cases.
               if (published) {
                 layout->addWidget(
                     createFormLabel("เผยแพร่คลาวด์สำเร็จ — ส่งลิงก์ + รหัสผ่านให้บัญชีได้เลย", 15, pos_colors::kInk));
               } else {
                 layout->addWidget(createFormLabel("ยังไม่เผยแพร่คลาวด์ — ส่ง “ไฟล์แชร์” + รหัสผ่าน", 15, pos_colors::kInk));
                 layout->addWidget(
                     createFormLabel("หรือเปิดลิงก์บนเครื่องนี้ / สร้างจากเว็บที่มี Firebase", 14, pos_colors::kSlate));
               }
               auto* url = createFormLabel(link, 14, pos_colors::kBrand);
               url->setObjectName("shareCreatedLink");
               url->setTextInteractionFlags(Qt::TextSelectableByMouse);
               layout->addWidget(url);
               auto* copy = makePosButton(PosButtonKind::text, "คัดลอกลิงก์");
               copy->setObjectName("shareCreatedCopy");
               // The button is also the connection's context, so the handler goes when the button
               // does.
               QObject::connect(copy, &QPushButton::clicked, copy,
                                [link] { QApplication::clipboard()->setText(link); });
               layout->addWidget(copy, 0, Qt::AlignLeft);
               auto* frame = new PosDialogFrame("สร้างลิงก์แล้ว", content);
               frame->addButton("ตกลง");
               return frame;
             })
      .then([](const std::optional<bool>&) {});
}

}  // namespace tamberlo
