/*
 * Builds the contents of the date, time, date range and month or year pickers, each wrapped in a
 * dialog frame with a cancel and a confirm button. The confirm button carries a callback that
 * packs the current choice into a std::any, so whoever opens the dialog must cast to the type that
 * picker returns. Most pickers read the choice straight from their widgets; the month and year
 * picker keeps it in a shared record that its lists update.
 */
#include "ui/period/period_picker_dialogs.hpp"

#include <QCalendarWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <memory>

#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

QDate toQDate(const CivilDate& d) { return QDate(d.year, d.month, d.day); }
CivilDate toCivil(const QDate& d) { return {d.year(), d.month(), d.day()}; }

QCalendarWidget* calendar(const QString& name, const CivilDate& first, const CivilDate& last, const CivilDate& shown) {
  auto* c = new QCalendarWidget;
  c->setObjectName(name);
  c->setLocale(QLocale(QLocale::Thai, QLocale::Thailand));
  // The limits go in before the selection because QCalendarWidget keeps the selected date within
  // its current range.
  c->setMinimumDate(toQDate(first));
  c->setMaximumDate(toQDate(last));
  c->setSelectedDate(toQDate(shown));
  c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  c->setGridVisible(false);
  c->setMinimumSize(300, 240);
  return c;
}

QLabel* fieldLabel(const QString& text) {
  auto* label = new QLabel(text);
  PosTheme::thai(QColor::fromRgba(0xFF526175), 13, 600).applyTo(label);
  return label;
}

}  // namespace

QWidget* makeDatePickerDialog(const CivilDate& initial, const CivilDate& lastDate, const CivilDate& firstDate,
                              const DatePickerTexts& texts) {
  // The helper takes first, last, shown, while this function takes initial, last, first. All are
  // CivilDate, so the compiler would not notice a swap.
  QCalendarWidget* c = calendar("pos_date_picker_calendar", firstDate, lastDate, initial);
  auto* frame = new PosDialogFrame(texts.title, c);
  frame->addButton(texts.cancel)->setObjectName("pos_picker_cancel");
  // The date is read when the callback runs, so it is the day selected then and not the initial
  // one.
  frame->addButton(texts.confirm, [c] { return std::any(toCivil(c->selectedDate())); })
      ->setObjectName("pos_picker_confirm");
  return frame;
}

QWidget* makeTimePickerDialog(const ClockTime& initial) {
  auto* time = new QTimeEdit(QTime(initial.hour, initial.minute));
  time->setObjectName("pos_time_picker");
  time->setDisplayFormat("HH:mm");
  time->setMinimumHeight(44);
  PosTheme::thai(QColor::fromRgba(0xFF172139), 20, 700).applyTo(time);
  auto* frame = new PosDialogFrame("เลือกเวลา", time);
  frame->addButton("ยกเลิก")->setObjectName("pos_picker_cancel");
  frame->addButton("เลือก",
                   [time] {
                     return std::any(ClockTime{time->time().hour(), time->time().minute()});
                   })
      ->setObjectName("pos_picker_confirm");
  return frame;
}

QWidget* makeDateRangePickerDialog(const PeriodSelection::Range& initial, const CivilDate& lastDate) {
  auto* content = new QWidget;
  auto* grid = new QGridLayout(content);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(16);
  QCalendarWidget* start = calendar("pos_range_start", PeriodSelection::kFirstDay, lastDate, initial.start);
  // The end calendar opens with the initial start as its minimum, so the rule kept by the handler
  // below holds from the beginning.
  QCalendarWidget* end = calendar("pos_range_end", initial.start, lastDate, initial.end);
  grid->addWidget(fieldLabel("วันที่เริ่มต้น"), 0, 0);
  grid->addWidget(fieldLabel("วันที่สิ้นสุด"), 0, 1);
  grid->addWidget(start, 1, 0);
  grid->addWidget(end, 1, 1);
  // The end can never lie before the start.
  QObject::connect(start, &QCalendarWidget::selectionChanged, end, [start, end] {
    // If the range is the 3rd to the 7th and the start moves to the 10th, the end's minimum and
    // selection both become the 10th, giving a one-day range. Moving the start back only lowers
    // the minimum and leaves the end's selection alone. Both calendars share lastDate as maximum,
    // so the minimum cannot pass it.
    end->setMinimumDate(start->selectedDate());
    if (end->selectedDate() < start->selectedDate()) end->setSelectedDate(start->selectedDate());
  });
  auto* frame = new PosDialogFrame("เลือกช่วงวันที่", content);
  frame->addButton("ยกเลิก")->setObjectName("pos_picker_cancel");
  frame
      ->addButton(
          "เลือก",
          [start, end] {
            return std::any(PeriodSelection::Range{toCivil(start->selectedDate()), toCivil(end->selectedDate())});
          })
      ->setObjectName("pos_picker_confirm");
  return frame;
}

QWidget* makeMonthYearDialog(const QString& keyPrefix, bool pickMonth, const CivilDate& anchor,
                             const CivilDate& lastDate) {
  struct Choice {
    int year;
    int month;
  };
  // Shared ownership keeps the record alive for the signal handlers and the confirm callback,
  // which run after this function has returned.
  auto choice = std::make_shared<Choice>(Choice{anchor.year, anchor.month});
  auto* content = new QWidget;
  content->setFixedWidth(280);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(fieldLabel("ปี"));
  auto* years = new QComboBox;
  years->setObjectName(keyPrefix + "_choose_year");
  for (int y : PeriodSelection::yearsOffered(lastDate)) years->addItem(QString::number(y), y);
  // The current entry is set before the handler is connected, so filling the list does not count
  // as a choice. If the anchor's year is not offered, findData gives -1 and the list shows no
  // selection, while the record keeps the anchor's year.
  years->setCurrentIndex(years->findData(choice->year));
  column->addWidget(years);

  QWidget* monthHolder = nullptr;
  // Stays empty when only a year is picked, which the year handler checks before calling it.
  std::function<void()> rebuildMonths;
  if (pickMonth) {
    column->addWidget(fieldLabel("เดือน"));
    monthHolder = new QWidget;
    auto* holderLayout = new QVBoxLayout(monthHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(monthHolder);
    // A new list, under a new name, for every year.
    rebuildMonths = [monthHolder, holderLayout, choice, keyPrefix, lastDate] {
      for (QComboBox* old : monthHolder->findChildren<QComboBox*>(QString(), Qt::FindDirectChildrenOnly)) {
        // deleteLater leaves the old list in place until control returns to the event loop; hiding
        // it at once keeps it from showing beside the new one.
        old->hide();
        old->deleteLater();
      }
      auto* months = new QComboBox(monthHolder);
      months->setObjectName(keyPrefix + "_choose_month_" + QString::number(choice->year));
      for (int m : PeriodSelection::monthsOffered(choice->year, lastDate)) {
        months->addItem(QString::fromUtf8(thaiMonthAbbreviation(m).data(), thaiMonthAbbreviation(m).size()), m);
      }
      // As with the years, selecting before connecting leaves the recorded month untouched.
      months->setCurrentIndex(months->findData(choice->month));
      QObject::connect(months, &QComboBox::currentIndexChanged, months,
                       [months, choice] { choice->month = months->currentData().toInt(); });
      holderLayout->addWidget(months);
    };
    // Fills the list for the anchor's year; later calls come from the year handler.
    rebuildMonths();
  }
  QObject::connect(years, &QComboBox::currentIndexChanged, years, [years, choice, lastDate, rebuildMonths] {
    choice->year = years->currentData().toInt();
    // The order matters: monthForYear needs the new year, and the rebuild reads both year and
    // month from the record. This step also runs when no month list is shown.
    choice->month = PeriodSelection::monthForYear(choice->year, choice->month, lastDate);
    if (rebuildMonths) rebuildMonths();
  });
  column->addStretch(1);

  auto* scroll = new QScrollArea;
  // The content is handed over only after its layout is filled, because QScrollArea needs the
  // layout in place before setWidget to size and show the widget properly.
  scroll->setWidget(content);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setMinimumSize(284, pickMonth ? 190 : 110);
  scroll->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
  auto* frame = new PosDialogFrame(pickMonth ? "เลือกเดือน" : "เลือกปี", scroll);
  frame->addButton("ยกเลิก")->setObjectName("pos_picker_cancel");
  frame->addButton("เลือก",
                   [choice] {
                     // The day is fixed at 1: an anchor of 17 May 2024, confirmed unchanged, gives
                     // 1 May 2024.
                     return std::any(CivilDate{choice->year, choice->month, 1});
                   })
      ->setObjectName("pos_picker_confirm");
  return frame;
}

}  // namespace tamberlo
