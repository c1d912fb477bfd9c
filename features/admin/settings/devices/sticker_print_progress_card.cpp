/*
 * Shows a sticker print job as text lines and a bar, redrawn from the job whenever it notifies.
 * The card stores no progress itself: refresh() reads phase, counts, current label and error
 * afresh and decides which parts are visible. The job must not be null, since the constructor
 * listens to it and reads it at once.
 */
#include "features/admin/settings/devices/sticker_print_progress_card.hpp"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "features/admin/settings/devices/printer_settings_style.hpp"
#include "platform/state/qt_subscription.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

namespace style = printer_settings_style;

// The phases in which work is still going on. The other ones, stopped, completed, failed,
// systemDialog and handedOff, hide the bar and the current label in refresh().
bool runningPhase(StickerPrintPhase phase) {
  return phase == StickerPrintPhase::preparing || phase == StickerPrintPhase::connecting ||
         phase == StickerPrintPhase::printing || phase == StickerPrintPhase::stopping;
}

QString countMeaning(StickerPrintCountKind kind) {
  switch (kind) {
    case StickerPrintCountKind::system:
      return "จำนวนที่พิมพ์จริงและการหยุดงานให้ตรวจในหน้าต่างพิมพ์ / คิวของระบบ";
    case StickerPrintCountKind::niimbot:
      return "จำนวนตามผลตอบรับเครื่อง · หยุดหลังป้ายปัจจุบัน";
    case StickerPrintCountKind::transferred:
      return "จำนวนป้ายที่ส่งข้อมูลครบ · ป้ายที่เข้าเครื่องแล้วอาจยังพิมพ์ต่อหลังหยุด";
  }
  // Reached just for a value outside the cases above; the switch has no default, so a compiler can
  // warn when a new kind is not handled.
  return {};
}

}  // namespace

QString StickerPrintProgressCard::statusLine(const StickerPrintJob& job) {
  const QString word = job.countKind() == StickerPrintCountKind::niimbot ? "เครื่องตอบรับแล้ว" : "ส่งแล้ว";
  // With 3 of 10 sent this ends in "3/10 ดวง"; the word before it tells labels the printer has
  // confirmed from labels merely sent. The two system phases below leave it out and give the total
  // alone, as the real count is in the system's queue.
  const QString counted = QString("%1 %2/%3 ดวง").arg(word).arg(job.sent()).arg(job.total());
  switch (job.phase()) {
    case StickerPrintPhase::preparing:
      return QString("กำลังเตรียมป้าย %1/%2 ดวง").arg(job.prepared()).arg(job.total());
    case StickerPrintPhase::connecting:
      return "กำลังเชื่อมต่อเครื่องพิมพ์";
    case StickerPrintPhase::printing:
      return "กำลังพิมพ์ · " + counted;
    case StickerPrintPhase::stopping:
      return job.sending() ? "กำลังหยุด · รอป้ายปัจจุบันส่งเสร็จ" : "กำลังหยุดส่งป้ายที่เหลือ";
    case StickerPrintPhase::stopped:
      return "หยุดพิมพ์แล้ว · " + counted;
    case StickerPrintPhase::completed:
      return "เสร็จแล้ว · " + counted;
    case StickerPrintPhase::failed:
      return "พิมพ์ไม่สำเร็จ · " + counted;
    case StickerPrintPhase::systemDialog:
      return QString("เปิดหน้าต่างพิมพ์ของระบบ · เอกสาร %1 ดวง").arg(job.total());
    case StickerPrintPhase::handedOff:
      return QString("ส่งเอกสาร %1 ดวงให้ระบบพิมพ์แล้ว").arg(job.total());
  }
  return {};
}

StickerPrintProgressCard::StickerPrintProgressCard(std::shared_ptr<StickerPrintJob> job, QWidget* parent)
    : QFrame(parent), job_(std::move(job)) {
  setObjectName("sticker_print_progress");
  setPosBoxLook(this, posCardLook(16));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->setSpacing(4);
  status_ = style::label("", 15, pos_colors::kInk, 700);
  status_->setObjectName("sticker_print_status");
  size_ = style::label("", 12, pos_colors::kSlate);
  bar_ = new QProgressBar;
  bar_->setTextVisible(false);
  bar_->setFixedHeight(6);
  current_ = style::label("", 13, pos_colors::kInk);
  // Room for two text lines plus 2 pixels, so a long product name cannot stretch the card: a line
  // spacing of 18 gives 38. The error below gets three lines, 56 at the same spacing.
  current_->setMaximumHeight(current_->fontMetrics().lineSpacing() * 2 + 2);
  error_ = style::label("", 13, 0xFFDC2626);
  error_->setMaximumHeight(error_->fontMetrics().lineSpacing() * 3 + 2);
  restart_ = style::label("เริ่มงานใหม่จะพิมพ์สินค้าที่เลือกทั้งหมดอีกครั้ง", 13, pos_colors::kSlate);
  meaning_ = style::label("", 12, pos_colors::kSlate);
  layout->addWidget(status_);
  layout->addWidget(size_);
  layout->addSpacing(6);
  for (QWidget* part : std::initializer_list<QWidget*>{bar_, current_, error_, restart_, meaning_}) {
    layout->addWidget(part);
  }
  // The callback holds a bare this while the job is shared and may outlive the card, so the
  // subscription is tied to the card's lifetime. The refresh() after it fills the labels, which
  // start empty, without waiting for the job's next change.
  bindToLifetime(this, job_->listen([this] { refresh(); }));
  refresh();
}

void StickerPrintProgressCard::refresh() {
  const StickerPrintJob& job = *job_;
  const StickerPrintPhase phase = job.phase();
  status_->setText(statusLine(job));
  size_->setText(qs("ขนาด " + job.sizeLabel()));
  const bool running = runningPhase(phase);
  bar_->setVisible(running);
  // QProgressBar turns into an endless busy bar when both ends are 0, so an empty job gets the
  // range 0 to 1. The range goes first because setValue ignores a number outside it: 120 of 250
  // would be lost against the default maximum of 100.
  bar_->setRange(0, std::max(1, job.total()));
  bar_->setValue(phase == StickerPrintPhase::preparing ? job.prepared() : job.sent());
  const auto current = job.current();
  const bool showCurrent = running && current && (job.sending() || phase == StickerPrintPhase::connecting);
  current_->setVisible(showCurrent);
  if (current) {
    // sent() counts finished labels, so with 2 sent the line names label 3. The text is left alone
    // when there is no current label, as the line is hidden then.
    current_->setText(qs("ดวงที่ " + std::to_string(job.sent() + 1) + ": " + current->name + " · " +
                         std::to_string(current->copy) + "/" + std::to_string(current->copies)));
  }
  error_->setVisible(phase == StickerPrintPhase::failed && job.error().has_value());
  error_->setText(job.error() ? qs(*job.error()) : QString());
  // Matters once a label has gone out: a new job starts from the beginning and prints those labels
  // again.
  restart_->setVisible(job.sent() >= 1 && (phase == StickerPrintPhase::stopped || phase == StickerPrintPhase::failed));
  meaning_->setText(countMeaning(job.countKind()));
}

}  // namespace tamberlo
