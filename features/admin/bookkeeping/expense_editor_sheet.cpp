/*
 * Lets staff fill in or change one expense and hands the result to a save callback. Text stays in
 * the input widgets until save() reads it, while the day, category and pay method live in members
 * that showChoices() mirrors on the label and chips. save() checks the input, builds a draft,
 * awaits the callback and closes the editor only on success. The date dialog and the save can both
 * outlast the sheet, so each checks alive_ before going on.
 */
#include "features/admin/bookkeeping/expense_editor_sheet.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "core/error_text.hpp"
#include "domain/models/common/record_text.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/period/period_picker_dialogs.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

// Chips appear in this order, and a category left out of the table cannot be chosen in the editor.
constexpr ExpenseCategory kExpenseCategories[] = {
    ExpenseCategory::rent,     ExpenseCategory::utilities, ExpenseCategory::wages,  ExpenseCategory::transport,
    ExpenseCategory::supplies, ExpenseCategory::marketing, ExpenseCategory::repair, ExpenseCategory::other};
constexpr ExpensePayMethod kExpensePayMethods[] = {ExpensePayMethod::cash, ExpensePayMethod::transfer,
                                                   ExpensePayMethod::card, ExpensePayMethod::other};

QString dayShort(const DateTime& time) {
  // The calendar day depends on the zone: 18:30 UTC on 1 March 2024 reads 2/3/2024 at UTC+7. Day
  // and month are not padded.
  const DateTime local = time.toLocal();
  return QString("%1/%2/%3").arg(local.day()).arg(local.month()).arg(local.year());
}

QLabel* editorCaption(const QString& text) { return posWrappedLabel(text, 13, pos_colors::kSlate, 600); }

}  // namespace

// Whole amounts lose their decimals and others get two: 1500 gives "1500" and 99.5 gives "99.50".
// Format 'f' avoids exponents, so the text fits the amount field's validator and can be parsed
// again by save().
QString ExpenseEditorSheet::amountText(double amount) {
  return amount == std::floor(amount) ? QString::number(amount, 'f', 0) : QString::number(amount, 'f', 2);
}

ExpenseEditorSheet::ExpenseEditorSheet(std::optional<ShopExpense> existing, std::string staffName, const Clock& clock,
                                       std::function<Future<void>(ExpenseDraft)> save, QWidget* parent)
    : QWidget(parent), existing_(std::move(existing)), clock_(clock), save_(std::move(save)) {
  setObjectName("ExpenseEditorSheet");
  // A new expense starts as paid now, in cash, under the category other; an existing one keeps its
  // own values.
  spentAt_ = existing_ ? existing_->spentAt : clock_.now();
  category_ = existing_ ? existing_->category : ExpenseCategory::other;
  payMethod_ = existing_ ? existing_->payMethod : ExpensePayMethod::cash;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 12, 16, 16);
  column->setSpacing(8);
  column->addWidget(posWrappedLabel(existing_ ? "แก้ไขค่าใช้จ่าย" : "เพิ่มค่าใช้จ่าย", 20, pos_colors::kInk, 800));

  column->addWidget(editorCaption("หัวข้อ / รายการ"));
  title_ = new QLineEdit(qs(existing_ ? existing_->title : ""));
  title_->setObjectName("expense-title");
  column->addWidget(title_);
  column->addWidget(editorCaption("จำนวนเงิน (บาท)"));
  amount_ = new QLineEdit(existing_ ? amountText(existing_->amount) : QString());
  amount_->setObjectName("expense-amount");
  // Limits characters, not form: "1.2.3" can be typed, and only save() refuses it.
  amount_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), amount_));
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  column->addWidget(amount_);
  connect(title_, &QLineEdit::returnPressed, amount_, [this] { amount_->setFocus(); });

  column->addWidget(editorCaption("วันที่จ่าย"));
  auto* dayRow = new QHBoxLayout;
  day_ = posWrappedLabel("", 15, pos_colors::kInk, 700);
  day_->setObjectName("expense-day");
  dayRow->addWidget(day_, 1);
  auto* pick = makePosButton(PosButtonKind::outlined, "เลือกวัน");
  pick->setObjectName("expense-pick-day");
  connect(pick, &QPushButton::clicked, this, [this] {
    const DateTime now = clock_.now().toLocal();
    // The limit is tomorrow in local time. Adding to a day number carries over month and year
    // ends, so 31 January gives 1 February.
    const CivilDate last = civilFromDays(daysFromCivil(now.year(), now.month(), now.day()) + 1);
    const DateTime at = spentAt_.toLocal();
    const std::weak_ptr<bool> alive = alive_;
    showFormDialog<CivilDate>(this, [at, last] {
      return makeDatePickerDialog({at.year(), at.month(), at.day()}, last, {2020, 1, 1},
                                  {.title = "เลือกวันที่จ่าย", .confirm = "ตกลง"});
    }).onComplete([this, alive](const Future<std::optional<CivilDate>>& chosen) {
      // A dismissed or failed dialog leaves the day as it was.
      if (alive.lock() && !chosen.hasError() && chosen.get()) pickDay(*chosen.get());
    });
  });
  dayRow->addWidget(pick);
  column->addLayout(dayRow);

  column->addWidget(editorCaption("หมวด"));
  auto* categories = new QWidget;
  auto* categoryWrap = new WrapLayout(categories);
  for (ExpenseCategory category : kExpenseCategories) {
    auto* chip = new PosChip(QString::fromUtf8(thaiLabel(category)));
    // The name carries the enum's number, so renumbering ExpenseCategory changes which chip a name
    // finds.
    chip->setObjectName(QString("expense-category-%1").arg(static_cast<int>(category)));
    // The click sets the member first; showChoices() then derives the marks from it, which clears
    // the chip chosen before.
    connect(chip, &PosChip::clicked, this, [this, category] {
      category_ = category;
      showChoices();
    });
    categoryWrap->addWidget(chip);
    categoryChips_.emplace_back(category, chip);
  }
  column->addWidget(categories);
  column->addWidget(editorCaption("ชำระด้วย"));
  auto* methods = new QWidget;
  auto* methodWrap = new WrapLayout(methods);
  for (ExpensePayMethod method : kExpensePayMethods) {
    auto* chip = new PosChip(QString::fromUtf8(thaiLabel(method)));
    chip->setObjectName(QString("expense-pay-%1").arg(static_cast<int>(method)));
    connect(chip, &PosChip::clicked, this, [this, method] {
      payMethod_ = method;
      showChoices();
    });
    methodWrap->addWidget(chip);
    payChips_.emplace_back(method, chip);
  }
  column->addWidget(methods);
  column->addWidget(editorCaption("หมายเหตุ"));
  note_ = new QPlainTextEdit(qs(existing_ ? existing_->note : ""));
  note_->setObjectName("expense-note");
  note_->setFixedHeight(72);
  column->addWidget(note_);
  column->addWidget(editorCaption("ผู้บันทึก"));
  // The staff name only fills in a new expense. Editing keeps the recorded person, whoever is at
  // the till.
  actor_ = new QLineEdit(qs(existing_ ? existing_->actor : staffName));
  actor_->setObjectName("expense-actor");
  column->addWidget(actor_);
  saveButton_ = makePosButton(PosButtonKind::filled, "บันทึก");
  saveButton_->setObjectName("expense-save");
  saveButton_->setMinimumHeight(48);
  connect(saveButton_, &QPushButton::clicked, this, [this] { this->save(); });
  column->addWidget(saveButton_);
  column->addStretch();
  scroll->setWidget(content);
  outer->addWidget(scroll);
  showChoices();
}

// Pending callbacks see the end of the sheet by failing to lock alive_, which this destructor's
// member cleanup releases.
ExpenseEditorSheet::~ExpenseEditorSheet() { *alive_ = false; }

// The members are the truth and the widgets follow, so call this after each change to spentAt_,
// category_ or payMethod_.
void ExpenseEditorSheet::showChoices() {
  day_->setText(dayShort(spentAt_));
  for (auto& [category, chip] : categoryChips_) {
    chip->setCheckable(true);
    chip->setChecked(category == category_);
  }
  for (auto& [method, chip] : payChips_) {
    chip->setCheckable(true);
    chip->setChecked(method == payMethod_);
  }
}

// The day changes; the hour and minute of the time before stay.
void ExpenseEditorSheet::pickDay(const CivilDate& day) {
  const DateTime before = spentAt_.toLocal();
  // Only hour and minute are handed on: 14:35:20 moved to another day becomes 14:35 there.
  spentAt_ = DateTime::local(day.year, day.month, day.day, before.hour(), before.minute());
  showChoices();
}

// Silent when the widget has no messenger to show it.
void ExpenseEditorSheet::notice(const QString& text) const {
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain(text));
}

// Runs as a coroutine up to the save callback and resumes when that finishes. Nothing is disabled
// until the input has passed, so a refusal leaves the form ready for another try.
Future<void> ExpenseEditorSheet::save() {
  // A second call during a running save would store the draft twice.
  if (saving_) co_return;
  const std::string title = trimWhitespace(title_->text().toStdString());
  bool number = false;
  const double amount = amount_->text().trimmed().remove(',').toDouble(&number);
  if (title.empty()) {
    notice("ใส่หัวข้อรายการ");
    co_return;
  }
  // The negated comparison also refuses NaN, which amount <= 0 would let through.
  if (!number || !(amount > 0)) {
    notice("ใส่จำนวนเงินให้มากกว่า 0");
    co_return;
  }
  // Built before the await, so edits made while saving do not reach this draft.
  const ExpenseDraft draft{.title = title,
                           .amount = amount,
                           .spentAt = spentAt_,
                           .category = category_,
                           .payMethod = payMethod_,
                           .note = trimWhitespace(note_->toPlainText().toStdString()),
                           .actor = trimWhitespace(actor_->text().toStdString())};
  const std::weak_ptr<bool> alive = alive_;
  saving_ = true;
  saveButton_->setEnabled(false);
  saveButton_->setText("กำลังบันทึก…");
  std::optional<std::string> failure;
  try {
    co_await save_(draft);
  } catch (...) {
    // Kept as text so that success and failure share the steps below that give the button back.
    failure = errorText(std::current_exception());
  }
  // Must come before any member is touched, since the sheet may have been destroyed during the
  // save.
  if (!alive.lock()) co_return;
  saving_ = false;
  saveButton_->setEnabled(true);
  saveButton_->setText("บันทึก");
  if (failure) {
    notice(qs(*failure));  // the store's reason; the editor stays open
    co_return;
  }
  // Reached only after a successful save; without a navigator the sheet simply stays.
  if (auto* navigator = PosNavigator::of(this)) navigator->pop();
}

}  // namespace tamberlo
