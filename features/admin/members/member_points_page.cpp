/*
 * Shows one member's points and history, and changes the balance with a reason and a date. The
 * constructor makes an empty shell, and fillContent later adds the widgets and listens to the
 * member and history providers, whose changes run refreshHistory and rebuild. A save checks the
 * number, writes it through till_, resets the form and may go on to print the new event. saving_
 * and printing_ are shared by these paths: while either is set, the save and print buttons are
 * disabled.
 */
#include "features/admin/members/member_points_page.hpp"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>

#include "domain/models/common/number_bounds.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/admin/members/member_history_list.hpp"
#include "features/admin/members/member_page_texts.hpp"
#include "platform/state/qt_subscription.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/fields/select_zero_on_tap.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/fill_after_push.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/period/period_picker_dialogs.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// Page width from which the two save buttons stand side by side: at 519 they are stacked, at 520
// they share a row.
constexpr int kPointsBarSideBySide = 520;

std::string pointsSourceLabel(const std::string& source) {
  if (source == "import") return "นำเข้าไฟล์";
  if (source == "sale") return "จากการขาย";
  if (source == "adjust") return "ปรับแต้ม";
  // Every other source ends here, including the "manual" that save() writes.
  return "แก้ไขเอง";
}

// A change from 120 to 100 reads "120 → 100  (-20)" with the down mark; an unchanged balance reads
// "(+0)" with the up mark. Staff name and reason are left out when empty.
MemberHistoryList::Row pointsHistoryRow(const MemberPointsEvent& event) {
  const int64_t difference = event.after - event.before;
  const std::string title = std::to_string(event.before) + " → " + std::to_string(event.after) + "  (" +
                            signedDifference(std::to_string(difference), difference < 0) + ")";
  std::string subtitle = memberWhenText(event.createdAt) + " · " + pointsSourceLabel(event.source);
  if (!event.staffName.value_or("").empty()) subtitle += " · " + *event.staffName;
  if (!event.reason.value_or("").empty()) subtitle += " · " + *event.reason;
  return {.id = event.id, .title = qs(title), .subtitle = qs(subtitle), .down = difference < 0};
}

// A whole number of at least 0 from the field, commas ignored.
std::optional<int64_t> readPoints(const QString& text) {
  // "1,250" gives 1250, while an empty field, "12.5" and "-5" give no value.
  QString cleaned = text.trimmed();
  cleaned.remove(',');
  bool ok = false;
  const qlonglong value = cleaned.toLongLong(&ok);
  if (!ok || value < 0) return std::nullopt;
  return value;
}

// Takes the day in local time, since the same moment can fall on another date in UTC.
CivilDate civilOf(const DateTime& at) {
  const DateTime local = at.toLocal();
  return {local.year(), local.month(), local.day()};
}

}  // namespace

// Builds only the app bar and an empty scroll area; the content comes through fillAfterPush. Until
// then the widget pointers set in fillContent are not usable, which resizeEvent has to allow for.
MemberPointsPage::MemberPointsPage(MemberPagesServices services, std::string memberId, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("แต้มสมาชิก"), new QScrollArea, parent),
      services_(std::move(services)),
      till_(services_.till),
      memberId_(std::move(memberId)),
      eventDate_(services_.clock.now()) {
  setObjectName("member_points_page");
  setBackground(QColor::fromRgba(pos_colors::kPage));
  appBar_ = findChild<PosChromeAppBar*>();
  auto* scroll = static_cast<QScrollArea*>(body());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  setPosScrollTransparent(scroll);
  holder_ = new QWidget;
  scroll->setWidget(holder_);
  fillAfterPush(holder_, services_.scheduler, [this] { fillContent(); });
}

// Makes all widgets first, then fills the fields, then subscribes, because rebuild and
// refreshHistory use nearly every widget made here. The order matters when adding one: it must
// exist before the listeners and the two calls at the end.
void MemberPointsPage::fillContent() {
  auto* outer = new QVBoxLayout(holder_);
  outer->setContentsMargins(16, 12, 16, 16);
  missing_ = posWrappedLabel("ไม่พบสมาชิก", 16, pos_colors::kSlate);
  missing_->setAlignment(Qt::AlignCenter);
  missing_->setObjectName("points_missing");
  // The notice for a missing member and content_ share this layout, and rebuild shows one or the
  // other.
  outer->addWidget(missing_);
  content_ = new QWidget;
  auto* layout = new QVBoxLayout(content_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  outer->addWidget(content_);
  outer->addStretch(1);

  phone_ = posWrappedLabel("", 14, pos_colors::kSlate);
  phone_->setAlignment(Qt::AlignHCenter);
  layout->addWidget(phone_);
  auto* card = new QFrame;
  card->setObjectName("points_balance_card");
  setPosBoxLook(card, posCardLook(14));
  auto* cardLayout = new QVBoxLayout(card);
  auto* caption = posWrappedLabel("แต้มปัจจุบัน", 14, pos_colors::kSlate);
  caption->setAlignment(Qt::AlignHCenter);
  cardLayout->addWidget(caption);
  balance_ = posWrappedLabel("0", 36, pos_colors::kBrand, 800);
  balance_->setAlignment(Qt::AlignHCenter);
  balance_->setObjectName("points_balance");
  cardLayout->addWidget(balance_);
  // The text is left empty here and written by rebuild, as are the phone and the event date.
  firstDate_ = makePosButton(PosButtonKind::text, "");
  firstDate_->setIcon(materialIcon("calendar_today", QColor::fromRgba(pos_colors::kSlate)));
  firstDate_->setObjectName("points_first_date");
  connect(firstDate_, &QPushButton::clicked, this, [this] { pickFirstTxnDate(); });
  cardLayout->addWidget(firstDate_, 0, Qt::AlignHCenter);
  layout->addWidget(card);

  layout->addWidget(posWrappedLabel("แก้ไขแต้ม", 16, pos_colors::kInk, 700));
  modes_ = new QButtonGroup(this);
  layout->addLayout(memberModeRow(modes_, "points_mode_", {"กำหนด", "เพิ่ม", "ลด"}, mode_,
                                  [this](const std::string& mode) { setMode(mode); }));
  pointsLabel_ = posWrappedLabel("แต้มใหม่", 13, pos_colors::kSlate);
  layout->addWidget(pointsLabel_);
  points_ = new QLineEdit;
  points_->setObjectName("points_amount");
  points_->setInputMethodHints(Qt::ImhDigitsOnly);
  selectZeroOnTap(points_);
  layout->addWidget(points_);
  layout->addWidget(posWrappedLabel("เหตุผล (ไม่บังคับ)", 13, pos_colors::kSlate));
  reason_ = new QLineEdit;
  reason_->setObjectName("points_reason");
  reason_->setPlaceholderText("เช่น ปรับยอดโปรโมชัน / ของแถม");
  layout->addWidget(reason_);
  eventDateButton_ = makePosButton(PosButtonKind::outlined, "");
  eventDateButton_->setIcon(materialIcon("calendar_today", QColor::fromRgba(pos_colors::kInk)));
  eventDateButton_->setObjectName("points_event_date");
  connect(eventDateButton_, &QPushButton::clicked, this, [this] { pickEventDate(); });
  layout->addWidget(eventDateButton_);

  auto* heading = new QHBoxLayout;
  heading->addWidget(posWrappedLabel("ประวัติการใช้ / แก้ไขแต้ม", 16, pos_colors::kInk, 700), 1);
  historyCount_ = posWrappedLabel("", 13, pos_colors::kSlate);
  historyCount_->setObjectName("points_history_count");
  heading->addWidget(historyCount_);
  layout->addLayout(heading);
  historyEmpty_ = posWrappedLabel("ยังไม่มีประวัติแต้ม\nบันทึกการแก้ไขด้านล่างเพื่อเริ่มต้น", 14, pos_colors::kSlate);
  historyEmpty_->setAlignment(Qt::AlignCenter);
  historyEmpty_->setObjectName("points_history_empty");
  layout->addWidget(historyEmpty_);
  // The list hands back only an event id, which printEventOf looks up again when the button is
  // tapped.
  historyList_ =
      new MemberHistoryList(MemberHistoryList::Action{.text = "พิมพ์",
                                                      .busyText = "…",
                                                      .tooltip = "พิมพ์สลิป",
                                                      .keyPrefix = "points_print_",
                                                      .onTap = [this](const std::string& id) { printEventOf(id); }});
  layout->addWidget(historyList_);

  bar_ = new QFrame;
  bar_->setObjectName("points_bar");
  setPosBarLook(bar_, pos_colors::kWhite, Qt::TopEdge);
  // The direction is chosen here as well as in resizeEvent, because a resize that came before the
  // bar existed was skipped.
  barLayout_ =
      new QBoxLayout(width() >= kPointsBarSideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, bar_);
  barLayout_->setContentsMargins(16, 10, 16, 10);
  saveButton_ = makePosButton(PosButtonKind::filled, "บันทึกแต้ม");
  saveButton_->setIcon(materialIcon("save", Qt::white));
  saveButton_->setObjectName("points_save");
  savePrintButton_ = makePosButton(PosButtonKind::filled, "บันทึกและพิมพ์");
  savePrintButton_->setObjectName("points_save_print");
  for (QPushButton* button : {saveButton_, savePrintButton_}) {
    button->setMinimumHeight(48);
    barLayout_->addWidget(button, 1);
  }
  connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
  connect(savePrintButton_, &QPushButton::clicked, this, [this] { save(true); });
  setBottomBar(bar_);

  const std::optional<Member> found = member();
  // Filled once and not in rebuild, so a change arriving from elsewhere does not overwrite a
  // number being typed.
  points_->setText(found ? QString::number(found->points) : "0");
  if (found) chosenFirstDate_ = found->firstTxnAt;
  bindToLifetime(this, services_.shared.membersProvider.listen([this](const auto&) { rebuild(); }));
  // The rows are read again only when the history changes; a change of the members runs rebuild
  // alone.
  bindToLifetime(this, services_.shared.memberPointsHistoryProvider.listen([this](const auto&) {
    refreshHistory();
    rebuild();
  }));
  refreshHistory();
  rebuild();
}

MemberPointsPage::~MemberPointsPage() = default;

// Looks the member up afresh and returns a copy. No value means the member is not in the list,
// which can also happen while the page is open.
std::optional<Member> MemberPointsPage::member() const {
  for (const Member& m : services_.shared.membersProvider.value()) {
    if (m.id == memberId_) return m;
  }
  return std::nullopt;
}

// Read once per change of the history, not per rebuild.
void MemberPointsPage::refreshHistory() {
  std::vector<MemberPointsEvent> mine;
  for (const auto& event : services_.shared.memberPointsHistoryProvider.value().eventsOf(memberId_)) {
    mine.push_back(*event);
  }
  // Newest first; events with the same moment keep the order in which the history gave them.
  std::stable_sort(mine.begin(), mine.end(),
                   [](const auto& a, const auto& b) { return a.createdAt.isAfter(b.createdAt); });
  // Another member's change leaves the rows as they are.
  if (mine == history_ && !history_.empty()) return;
  history_ = std::move(mine);
  showHistory();
}

void MemberPointsPage::showHistory() {
  historyCount_->setText(QString::number(history_.size()) + " รายการ");
  historyEmpty_->setVisible(history_.empty());
  std::vector<MemberHistoryList::Row> rows;
  rows.reserve(history_.size());
  for (const MemberPointsEvent& event : history_) rows.push_back(pointsHistoryRow(event));
  historyList_->setRows(std::move(rows));
}

// The member is looked up at the time of the tap, so the slip gets the current data; an unknown id
// or member prints nothing.
void MemberPointsPage::printEventOf(const std::string& eventId) {
  const std::optional<Member> found = member();
  if (!found) return;
  for (const MemberPointsEvent& event : history_) {
    if (event.id == eventId) return printEvent(*found, event);
  }
}

// Brings the texts and visibility in line with the current member, mode and dates. It leaves the
// input fields and the history rows alone, so it can run at any time without losing what was
// typed.
void MemberPointsPage::rebuild() {
  const std::optional<Member> found = member();
  appBar_->titleLabel()->setText(found ? qs(memberDisplayName(*found)) : QString("แต้มสมาชิก"));
  missing_->setVisible(!found);
  content_->setVisible(found.has_value());
  bar_->setVisible(found.has_value());
  if (!found) return;
  phone_->setText(qs(found->phone));
  balance_->setText(QString::number(found->points));
  // A date picked on this page wins over the stored one, so the choice is visible before it is
  // saved.
  const std::optional<DateTime> first = chosenFirstDate_ ? chosenFirstDate_ : found->firstTxnAt;
  firstDate_->setText(first ? qs("รายการแรก " + memberDayText(*first)) : QString("ยังไม่มีวันที่รายการแรก — แตะเพื่อเลือก"));
  pointsLabel_->setText(mode_ == "set" ? "แต้มใหม่" : "จำนวนแต้ม");
  eventDateButton_->setText(qs("วันที่ทำรายการนี้ " + memberDayText(eventDate_)));
  refreshEnabled();
}

// Saving and printing block each other, so both flags must be clear. Call this after changing
// either one.
void MemberPointsPage::refreshEnabled() {
  const bool idle = !saving_ && !printing_;
  saveButton_->setEnabled(idle);
  savePrintButton_->setEnabled(idle);
  historyList_->setActionsEnabled(idle);
}

// Also called from save(), not just by a click, so it sets the checked button itself; the buttons
// are matched by the name memberModeRow gave them.
void MemberPointsPage::setMode(const std::string& mode) {
  mode_ = mode;
  for (QAbstractButton* button : modes_->buttons()) {
    button->setChecked(button->objectName() == qs("points_mode_" + mode));
  }
  rebuild();
}

void MemberPointsPage::resizeEvent(QResizeEvent* event) {
  PosWorkspace::resizeEvent(event);
  // Resizes can arrive before fillContent has made the bar.
  if (barLayout_)
    barLayout_->setDirection(width() >= kPointsBarSideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// Validates first and writes last: a bad number or one out of bounds leaves with a notice and
// nothing changed. The member is read at this point, so adding and reducing start from the current
// balance.
void MemberPointsPage::save(bool printSlip) {
  if (saving_ || printing_) return;
  if (QWidget* focused = focusWidget()) focused->clearFocus();
  const std::optional<Member> found = member();
  if (!found) return;
  const std::optional<int64_t> number = readPoints(points_->text());
  if (!number) {
    memberPageNotice(this, "ใส่จำนวนแต้มให้ถูกต้อง");
    return;
  }
  // Bounded before adding, so the sum cannot leave an int64.
  const bool typedHolds = kPointsBound.holds(static_cast<double>(*number));
  // With a balance of 120 and 30 typed, "set" gives 30, "add" 150 and "sub" 90. Reducing by 200
  // stops at 0.
  int64_t next = *number;
  if (typedHolds && mode_ == "add") next = found->points + *number;
  if (typedHolds && mode_ == "sub") next = std::max<int64_t>(0, found->points - *number);
  // The result is checked again, since a balance and a typed number that are each within the bound
  // can add up to more.
  if (!typedHolds || !kPointsBound.holds(static_cast<double>(next))) {
    memberPageNotice(this, qs(kPointsBound.message()));
    return;
  }
  // Set before the write, so a rebuild that runs meanwhile keeps the buttons disabled.
  saving_ = true;
  refreshEnabled();
  const std::string typed = trimWhitespace(reason_->text().toStdString());
  const std::string reason = typed.empty() ? "แก้ไขโดยร้าน" : typed;
  // True only when a first date was picked and the member has none yet.
  const bool setFirst = chosenFirstDate_.has_value() && !found->firstTxnAt.has_value();
  const std::optional<Member> saved =
      adjustMemberPoints(till_, found->id, next, reason, "manual", eventDate_, setFirst);
  // The typed amount, reason and mode are kept here, so the user can try again without filling
  // them in anew.
  if (!saved) {
    memberPageNotice(this, "บันทึกไม่สำเร็จ — ลองเข้าสู่ระบบใหม่");
    saving_ = false;
    refreshEnabled();
    return;
  }
  std::optional<MemberPointsEvent> newEvent;
  // Takes the first event found for this member as the one just saved, which relies on the history
  // giving the member's newest event first.
  for (const MemberPointsEvent& event : services_.shared.memberPointsHistoryProvider.value()) {
    if (event.memberId == saved->id) {
      newEvent = event;
      break;
    }
  }
  Member stored = *saved;
  // A second write is made only when the picked first date is not the moment already stored.
  // stored ends up with that date and is what the slip prints.
  if (chosenFirstDate_ && !(saved->firstTxnAt && saved->firstTxnAt->isAtSameMomentAs(*chosenFirstDate_))) {
    stored.firstTxnAt = chosenFirstDate_;
    stored = upsertMember(till_, stored);
  }
  // Back to "set" with the new balance in the field: if "add" stayed on, pressing save again would
  // add the whole balance.
  setMode("set");
  points_->setText(QString::number(saved->points));
  reason_->clear();
  if (const std::optional<Member> listed = member(); listed && listed->firstTxnAt)
    chosenFirstDate_ = listed->firstTxnAt;
  // The next change is dated now again, not with the day picked for this one.
  eventDate_ = services_.clock.now();
  rebuild();
  memberPageNotice(this, "บันทึกแล้ว · แต้ม " + QString::number(saved->points));
  saving_ = false;
  refreshEnabled();
  // printEvent sets printing_ and so takes over keeping the buttons disabled.
  if (printSlip && newEvent) printEvent(stored, *newEvent, true);
}

// Prints one event, with the id in printing_ as both the lock and the row marked busy. A second
// call while one runs is ignored. savedNow only changes the failure text, which then says first
// that the points were saved.
void MemberPointsPage::printEvent(const Member& member, const MemberPointsEvent& event, bool savedNow) {
  if (printing_ || !services_.printPointsSlip) return;
  printing_ = event.id;
  historyList_->setBusy(printing_);
  refreshEnabled();
  // Printing can finish after the page has closed; the pointer is then null and finish does
  // nothing.
  QPointer<MemberPointsPage> self(this);
  auto finish = [self](const QString& text) {
    if (!self) return;
    if (!text.isEmpty()) memberPageNotice(self, text);
    self->printing_.reset();
    self->historyList_->setBusy(std::nullopt);
    self->refreshEnabled();
  };
  // An exception thrown before a future exists becomes a failed future, so both kinds of failure
  // reach finish and the buttons are enabled again.
  Future<bool> sent = [&] {
    try {
      return services_.printPointsSlip(event, member, memberSlipSettings(services_.shared));
    } catch (...) {
      return Future<bool>::error(std::current_exception());
    }
  }();
  sent.onComplete([finish, savedNow](const Future<bool>& done) {
    if (!done.hasError()) {
      // A result of false shows no notice, but still releases the buttons.
      finish(done.get() ? "ส่งสลิปรายการแต้มไปยังเครื่องพิมพ์แล้ว" : "");
      return;
    }
    finish(qs(std::string(savedNow ? "บันทึกแต้มแล้ว · " : "") + "พิมพ์สลิปไม่สำเร็จ: " + failureMessage(done.exception()) +
              " · พิมพ์ซ้ำได้จากประวัติ"));
  });
}

void MemberPointsPage::pickEventDate() {
  const DateTime now = services_.clock.now();
  const CivilDate today = civilOf(now);
  QPointer<MemberPointsPage> self(this);
  showFormDialog<CivilDate>(this, [this, today] {
    return makeDatePickerDialog(civilOf(eventDate_), today, {today.year - 20, 1, 1}, {.title = "วันที่ทำรายการนี้"});
  }).onComplete([self](const Future<std::optional<CivilDate>>& picked) {
    // A closed page, a failed dialog and a cancelled one all leave the date as it was.
    if (!self || picked.hasError() || !picked.get()) return;
    const CivilDate day = *picked.get();
    const DateTime previous = self->eventDate_.toLocal();
    // Only the day changes: an event at 14:35 moved to another date stays at 14:35, with the
    // seconds dropped.
    self->eventDate_ = DateTime::local(day.year, day.month, day.day, previous.hour(), previous.minute());
    self->rebuild();
  });
}

void MemberPointsPage::pickFirstTxnDate() {
  const CivilDate today = civilOf(services_.clock.now());
  // Opens on the date already chosen, or on today when there is none.
  const CivilDate initial = chosenFirstDate_ ? civilOf(*chosenFirstDate_) : today;
  QPointer<MemberPointsPage> self(this);
  showFormDialog<CivilDate>(this, [initial, today] {
    return makeDatePickerDialog(initial, today, {today.year - 20, 1, 1}, {.title = "วันที่ทำรายการแรก"});
  }).onComplete([self](const Future<std::optional<CivilDate>>& picked) {
    if (!self || picked.hasError() || !picked.get()) return;
    const CivilDate day = *picked.get();
    // Just a day is picked, so noon local time is stored with it.
    self->chosenFirstDate_ = DateTime::local(day.year, day.month, day.day, 12, 0);
    // The event being entered moves to the same day. Both dates stay on the page until save()
    // writes them.
    self->eventDate_ = *self->chosenFirstDate_;
    self->rebuild();
  });
}

Future<void> openMemberPointsSheet(QWidget* context, MemberPagesServices services, std::string memberId) {
  PosNavigator* root = PosNavigator::rootOf(context);
  // With no navigator the page is not created, and the caller gets a finished future instead of
  // one that never completes.
  if (!root) return Future<void>::done();
  // The page's own result is dropped; callers learn only that it has closed.
  return root->pushFor<bool>(new MemberPointsPage(std::move(services), std::move(memberId)))
      .then([](const std::optional<bool>&) {});
}

}  // namespace tamberlo
