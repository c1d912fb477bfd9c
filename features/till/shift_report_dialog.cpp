/*
 * Shows the closing report in a dialog whose text scrolls when it is taller than the window
 * allows. Report lines become labels in a column, the scroll area is fixed to the smaller of the
 * content height and a cap, and the frame adds the one button.
 */
#include "features/till/shift_report_dialog.hpp"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "features/till/shift_close_figures.hpp"
#include "features/till/shift_sheet_parts.hpp"
#include "ui/pos_dialog_frame.hpp"
#include "ui/pos_page_openers.hpp"
#include "ui/window_metrics_source.hpp"

namespace tamberlo {

Future<void> showShiftReportDialog(QWidget* context, CashShift shift, DateTime now) {
  return showFormDialog<bool>(context, [context, shift, now]() -> QWidget* {
           auto* content = new QWidget;
           auto* column = new QVBoxLayout(content);
           column->setContentsMargins(0, 0, 0, 0);
           column->setSpacing(6);
           for (const ShiftLine& line : shiftReportLines(shift, now)) {
             // The two key lines are found by their opening words, so this must stay in step with
             // the wording of the report lines.
             const bool difference = line.text.starts_with("ผลต่าง");
             const bool strong = difference || line.text.starts_with("เงินสดที่ควรมี");
             QLabel* label = shift_sheet::toneLabel(line, line.tone == ShiftTone::grey ? 13 : 15, strong ? 800 : 500);
             if (difference) label->setObjectName("shift_report_difference");
             column->addWidget(label);
           }
           auto* scroll = new QScrollArea;
           scroll->setObjectName("shift_report_scroll");
           scroll->setFrameShape(QFrame::NoFrame);
           scroll->setWidgetResizable(true);
           scroll->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
           scroll->viewport()->setAutoFillBackground(false);
           scroll->setWidget(content);
           // Styles and layout are applied first, so that the size hint read below reflects the
           // finished labels.
           content->ensurePolished();
           content->layout()->activate();
           // Leaves 220 pixels of the window for what surrounds the text, but never less than 160
           // for the text: a height of 800 gives 580, and 300 gives 160.
           const int most = std::max(160, static_cast<int>(WindowMetricsSource::at(context).size.height()) - 220);
           // A short report takes just its own height, and a longer one stops at the cap and
           // scrolls.
           scroll->setFixedHeight(std::min(most, content->sizeHint().height()));
           auto* frame = new PosDialogFrame("สรุปปิดกะ", scroll);
           frame->setObjectName("shift_report_dialog");
           frame->setMaximumWidth(480);
           frame->addButton("ตกลง")->setObjectName("shift_report_ok");
           return frame;
         })
      .then([](const std::optional<bool>&) {});
}

}  // namespace tamberlo
