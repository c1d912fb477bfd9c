/*
 * Builds the widgets that the shift forms share and closes a form through its navigator. The free
 * functions each assemble a small widget tree and hand back the part the caller goes on to fill or
 * place. Colours follow a line's tone through one mapping. ShiftBusyButton keeps its wording apart
 * from the text on show, so the wording survives a busy spell.
 */
#include "features/till/shift_sheet_parts.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "features/till/till_wrapped_label.hpp"
#include "ui/pos_buttons.hpp"
#include "ui/pos_colors.hpp"
#include "ui/pos_glyphs.hpp"
#include "ui/pos_navigator.hpp"
#include "ui/pos_spinner.hpp"
#include "ui/qt_text.hpp"

namespace tamberlo {
namespace shift_sheet {

// The layout handed back belongs to the inner content widget, not to the form, so rows added to it
// scroll. The form needs its object name before this call, because the content's name and style
// rule are built from it.
QVBoxLayout* scrollingColumn(QWidget* form) {
  auto* outer = new QVBoxLayout(form);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget;
  content->setObjectName(form->objectName() + "_content");
  // The rule is tied to the content's name so that the transparent background does not cascade to
  // the fields and buttons inside.
  content->setStyleSheet("#" + content->objectName() + " { background: transparent; }");
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(10);
  scroll->setWidget(content);
  outer->addWidget(scroll);
  return column;
}

QPlainTextEdit* noteField(const QString& objectName) {
  auto* note = new QPlainTextEdit;
  note->setObjectName(objectName);
  note->setPlaceholderText("หมายเหตุ (ถ้ามี)");
  // Room for two lines plus 32 pixels for frame and margins: a line spacing of 20 gives 72. The
  // font is measured once, here.
  note->setFixedHeight(2 * note->fontMetrics().lineSpacing() + 32);
  note->setTabChangesFocus(true);
  return note;
}

QWidget* header(const QString& title, const QString& objectName, std::function<void()> onClose) {
  auto* row = new QWidget;
  auto* box = new QHBoxLayout(row);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(wrappedLabel(title, 18, 800), 1);
  auto* close = makePosIconButton(glyphIcon(PosGlyph::close, pos_colors::color(pos_colors::kSlate), 20), "ปิด", row);
  close->setObjectName(objectName);
  // The row is the connection's context, so the callback cannot run after the header is destroyed.
  QObject::connect(close, &QToolButton::clicked, row, std::move(onClose));
  box->addWidget(close);
  return row;
}

QWidget* summaryCard(const std::vector<std::pair<std::string, std::string>>& rows) {
  auto* card = new QFrame;
  card->setObjectName("shift_summary_card");
  card->setStyleSheet("#shift_summary_card { border: 1px solid #DCE2EB; border-radius: 12px; background: #F7F9FC; }");
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(14, 6, 14, 6);
  column->setSpacing(0);
  for (size_t i = 0; i < rows.size(); ++i) {
    // The divider goes before each row but the first, so three rows get two dividers and an empty
    // list gets none.
    if (i > 0) {
      auto* divider = new QFrame;
      divider->setFixedHeight(1);
      divider->setStyleSheet("background: #DCE2EB;");
      column->addWidget(divider);
    }
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 7, 0, 7);
    line->addWidget(wrappedLabel(qs(rows[i].first), 14, 500, pos_colors::kSlate), 1);
    QLabel* value = wrappedLabel(qs(rows[i].second), 14, 800);
    value->setObjectName(qs("shift_summary_" + rows[i].first));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(value);
    column->addLayout(line);
  }
  return card;
}

QRgb toneColor(ShiftTone tone) {
  switch (tone) {
    case ShiftTone::green:
      return 0xFF15803D;
    case ShiftTone::orange:
      return 0xFFC2410C;
    case ShiftTone::red:
      return 0xFFB91C1C;
    case ShiftTone::grey:
      return pos_colors::kSlate;
    // Plain leaves the switch and takes the ink colour below, as would a value outside the enum.
    case ShiftTone::plain:
      break;
  }
  return pos_colors::kInk;
}

QLabel* toneLabel(const ShiftLine& line, int px, int weight) {
  return wrappedLabel(qs(line.text), px, weight, toneColor(line.tone));
}

void close(QWidget* form, std::any result) {
  PosNavigator* navigator = PosNavigator::of(form);
  // A form that is covered by another route, or has no navigator, drops the result instead of
  // popping somebody else's route.
  if (!navigator || navigator->top() != PosNavigator::routeOf(form)) return;
  navigator->pop(std::move(result));
}

}  // namespace shift_sheet

ShiftBusyButton::ShiftBusyButton(Scheduler& scheduler, const QString& text, QWidget* parent)
    : QPushButton(text, parent), label_(text), spinner_(new PosSpinner(scheduler, 20, 2.5, this)) {
  // No layout manages the spinner, so its size is set here and its position in resizeEvent.
  spinner_->resize(spinner_->sizeHint());
  setPosButtonKind(this, PosButtonKind::filled);
  setMinimumHeight(48);
  spinner_->setColor(Qt::white);
  spinner_->hide();
}

// A label set while busy is only stored; setBusy(false) puts it on the button.
void ShiftBusyButton::setLabel(const QString& text) {
  label_ = text;
  if (!busy_) setText(text);
}

void ShiftBusyButton::setBusy(bool busy) {
  busy_ = busy;
  // Leaving the busy state enables the button, so a caller with another reason to disable it must
  // do so after this call.
  setEnabled(!busy);
  setText(busy ? QString() : label_);
  spinner_->setVisible(busy);
}

void ShiftBusyButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  // Centres the spinner: one of 20 by 20 in a button of 200 by 48 goes to (90, 14).
  spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

}  // namespace tamberlo
