/*
 * Asks why a bill is cancelled and hands the trimmed reason back through a form dialog. The chips
 * and the text field share one value: a chip writes its text into the field, and the field is what
 * reason() reads. Typing away from a chip's text clears the chips, and the same handler keeps the
 * confirm button in step. The frame is built around the form, so its button is passed in
 * afterwards.
 */
#include "features/till/history/cancel_reason_dialog.hpp"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "domain/models/common/record_text.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/layout/window_metrics_source.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

namespace {

constexpr QRgb kCancelRed = 0xFFB42318;
constexpr int kCancelDialogWidth = 420;

}  // namespace

CancelReasonDialog::CancelReasonDialog(bool serviceBillWarning, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  auto* ask = new PosWrappedLabel("กรุณาระบุเหตุผลในการยกเลิก");
  PosTheme::thai(QColor::fromRgba(pos_colors::kInk), 15).applyTo(ask);
  layout->addWidget(ask);
  if (serviceBillWarning) {
    auto* warning =
        new PosWrappedLabel("ยกเลิกเฉพาะบิลใน POS ไม่ได้ย้อนรายการโอน เติมเงิน หรือจ่ายบิลจริง กรุณาตรวจรายการกับผู้ให้บริการก่อน");
    warning->setObjectName("cancel-service-warning");
    PosTheme::thai(QColor::fromRgba(kCancelRed), 14, 600).applyTo(warning);
    layout->addWidget(warning);
  }
  auto* chipBox = new QWidget;
  auto* chips = new WrapLayout(chipBox);
  // chips_ and kReasons share one index and both hold four entries, so a fifth reason needs a
  // larger chips_ too.
  for (size_t i = 0; i < kReasons.size(); ++i) {
    auto* chip = new PosChip(kReasons[i]);
    chip->setObjectName(QString("cancel-reason-%1").arg(i));
    chip->setCheckable(true);
    connect(chip, &QAbstractButton::clicked, this, [this, i] { chooseReason(i); });
    chips->addWidget(chip);
    chips_[i] = chip;
  }
  layout->addWidget(chipBox);
  auto* label = new QLabel("เหตุผล");
  PosTheme::thai(QColor::fromRgba(pos_colors::kSlate), 13).applyTo(label);
  layout->addWidget(label);
  reason_ = new QPlainTextEdit;
  reason_->setObjectName("cancel-reason-text");
  reason_->setFixedHeight(reason_->fontMetrics().lineSpacing() * 3 + 16);
  connect(reason_, &QPlainTextEdit::textChanged, this, [this] { onTyped(); });
  layout->addWidget(reason_);
}

// setPlainText sends textChanged before it returns; choosing_ keeps that signal from dropping the
// new selection. The chips are then set one by one because a click has already toggled the pressed
// chip: a second press on the chosen reason would otherwise leave it unchecked.
void CancelReasonDialog::chooseReason(size_t index) {
  selected_ = index;
  choosing_ = true;
  reason_->setPlainText(kReasons[index]);
  choosing_ = false;
  for (size_t i = 0; i < chips_.size(); ++i) chips_[i]->setChecked(i == index);
  onTyped();
}

std::string CancelReasonDialog::reason() const { return trimWhitespace(reason_->toPlainText().toStdString()); }

// Runs the handler once so that the button starts disabled over an empty field.
void CancelReasonDialog::useConfirmButton(QPushButton* button) {
  confirm_ = button;
  onTyped();
}

void CancelReasonDialog::onTyped() {
  // One more letter after a chip's text drops the selection. Typing the exact text back does not
  // select the chip again.
  if (!choosing_ && selected_ && reason_->toPlainText() != kReasons[*selected_]) {
    selected_.reset();
    for (PosChip* chip : chips_) chip->setChecked(false);
  }
  if (confirm_) confirm_->setEnabled(!reason().empty());
}

Future<std::optional<std::string>> askCancelReason(QWidget* context, bool serviceBillWarning) {
  // 420 wide, less in a window too narrow for it.
  const int width = std::min(kCancelDialogWidth, static_cast<int>(WindowMetricsSource::at(context).size.width()) -
                                                     2 * PosNavigator::kDialogInsetX);
  return showFormDialog<std::string>(context, [serviceBillWarning, width]() -> QWidget* {
    auto* dialog = new CancelReasonDialog(serviceBillWarning);
    auto* frame = new PosDialogFrame("ยกเลิกบิล", dialog);
    frame->setObjectName("cancel-reason-dialog");
    frame->setFixedWidth(width);
    frame->addButton("ไม่ยกเลิก");
    // The any holds a std::string, the type showFormDialog is asked for, and the text is read when
    // the action runs.
    QPushButton* confirm = frame->addButton("ยืนยันยกเลิก", [dialog]() -> std::any { return dialog->reason(); });
    confirm->setObjectName("cancel-reason-confirm");
    setPosButtonDanger(confirm);
    dialog->useConfirmButton(confirm);
    return frame;
  });
}

}  // namespace tamberlo
