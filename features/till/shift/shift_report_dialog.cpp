/*
 * Shows the closing report as a dialog sized to its text. The report lines become coloured labels
 * while the widest is measured, then the frame gets a minimum width that fits it within the
 * window. The future completes when the dialog closes, whatever its result.
 */
#include "features/till/shift/shift_report_dialog.hpp"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "features/till/parts/till_dialog_scroll.hpp"
#include "features/till/shift/shift_close_figures.hpp"
#include "features/till/shift/shift_sheet_parts.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/layout/window_metrics_source.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"

namespace tamberlo {
namespace {

constexpr int kShiftReportMinWidth = 360;
// The frame's side margins, and room for the scroll bar of a long report.
constexpr int kShiftReportChrome = 2 * 24 + 16;

// Adds the chrome to the widest line, keeps at least 360 and then yields to the window. A 500
// pixel line gives 500 + 64 = 564, a 200 pixel line gives 360, and with room for 400 the first
// gives 400. The outer bound of 0 covers a window narrower than its insets.
int shiftReportWidth(QWidget* context, int widestLine) {
  const int room = static_cast<int>(WindowMetricsSource::at(context).size.width()) - 2 * PosNavigator::kDialogInsetX;
  return std::max(0, std::min(std::max(kShiftReportMinWidth, widestLine + kShiftReportChrome), room));
}

}  // namespace

Future<void> showShiftReportDialog(QWidget* context, CashShift shift, DateTime now) {
  return showFormDialog<bool>(context,
                              [context, shift, now]() -> QWidget* {
                                auto* content = new QWidget;
                                auto* column = new QVBoxLayout(content);
                                column->setContentsMargins(0, 0, 0, 0);
                                column->setSpacing(6);
                                int widest = 0;
                                for (const ShiftLine& line : shiftReportLines(shift, now)) {
                                  // Lines are recognised by their opening words, so rewording them
                                  // in the report text would lose the bold weight and the object
                                  // name here.
                                  const bool difference = line.text.starts_with("ผลต่าง");
                                  const bool strong = difference || line.text.starts_with("เงินสดที่ควรมี");
                                  QLabel* label = shift_sheet::toneLabel(line, line.tone == ShiftTone::grey ? 13 : 15,
                                                                         strong ? 800 : 500);
                                  if (difference) label->setObjectName("shift_report_difference");
                                  column->addWidget(label);
                                  // Measured in the label's own font, because size and weight
                                  // differ between lines.
                                  widest = std::max(widest, label->fontMetrics().horizontalAdvance(label->text()));
                                }
                                auto* frame = new PosDialogFrame("สรุปปิดกะ", tillDialogScroll(content, context));
                                frame->setObjectName("shift_report_dialog");
                                // As wide as its longest line, so that no line wraps while the
                                // window has the room.
                                frame->setMinimumWidth(shiftReportWidth(context, widest));
                                frame->addButton("ตกลง")->setObjectName("shift_report_ok");
                                return frame;
                              })
      .then([](const std::optional<bool>&) {});
}

}  // namespace tamberlo
