#include "features/till/shift/shift_report_dialog.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "features/till/parts/till_dialog_scroll.hpp"
#include "features/till/shift/shift_close_figures.hpp"
#include "features/till/shift/shift_sheet_parts.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/navigation/pos_page_openers.hpp"

namespace tamberlo {

Future<void> showShiftReportDialog(QWidget* context, CashShift shift, DateTime now) {
  return showFormDialog<bool>(context,
                              [context, shift, now]() -> QWidget* {
                                auto* content = new QWidget;
                                auto* column = new QVBoxLayout(content);
                                column->setContentsMargins(0, 0, 0, 0);
                                column->setSpacing(6);
                                for (const ShiftLine& line : shiftReportLines(shift, now)) {
                                  const bool difference = line.text.starts_with("ผลต่าง");
                                  const bool strong = difference || line.text.starts_with("เงินสดที่ควรมี");
                                  QLabel* label = shift_sheet::toneLabel(line, line.tone == ShiftTone::grey ? 13 : 15,
                                                                         strong ? 800 : 500);
                                  if (difference) label->setObjectName("shift_report_difference");
                                  column->addWidget(label);
                                }
                                auto* frame = new PosDialogFrame("สรุปปิดกะ", tillDialogScroll(content, context));
                                frame->setObjectName("shift_report_dialog");
                                frame->setMaximumWidth(480);
                                frame->addButton("ตกลง")->setObjectName("shift_report_ok");
                                return frame;
                              })
      .then([](const std::optional<bool>&) {});
}

}  // namespace tamberlo
