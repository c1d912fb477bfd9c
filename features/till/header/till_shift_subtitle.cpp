#include "features/till/header/till_shift_subtitle.hpp"

#include "platform/state/qt_subscription.hpp"
#include "services/shift/shift_store.hpp"

namespace tamberlo {
namespace {

QString shiftSubtitleText(bool shiftOpen, const QString& version) {
  return QString(shiftOpen ? "จุดขาย · กะเปิดอยู่" : "จุดขาย · ยังไม่เปิดกะ") + " · " + version;
}

}  // namespace

TillShiftSubtitle::TillShiftSubtitle(ShiftStore* shifts, QString version, QWidget* parent)
    : ElidedLabel({}, 1, parent), shifts_(shifts), version_(std::move(version)) {
  setObjectName("sale_header_version");
  if (shifts_) bindToLifetime(this, shifts_->listen([this] { refresh(); }));
  refresh();
}

void TillShiftSubtitle::refresh() {
  const bool open = shifts_ && shifts_->active().has_value();
  setText(shiftSubtitleText(open, version_));
}

}  // namespace tamberlo
