/*
 * Offers label sizes as chips, with two millimetre fields for a custom size. It keeps no chosen
 * size of its own: a tap or a new width or height goes out through onChange_ with one member set,
 * and present() then marks the matching chip and fills the fields. The limits below feed both the
 * fields and the line that states the supported range, so the two cannot disagree.
 */
#include "features/admin/settings/devices/sticker_label_size_picker.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "features/admin/settings/devices/mm_field.hpp"
#include "features/admin/settings/devices/printer_settings_style.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

constexpr double kPickerMinWidthMm = 20;
constexpr double kPickerMaxWidthMm = 150;
constexpr double kPickerMinHeightMm = 15;
constexpr double kPickerMaxHeightMm = 120;

}  // namespace

StickerLabelSizePicker::StickerLabelSizePicker(std::function<void(StickerLabelSizeChange)> onChange, QWidget* parent)
    : QWidget(parent), onChange_(std::move(onChange)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* chips = new QWidget;
  auto* wrap = new WrapLayout(chips, 8, 8);
  // The array sets the order on screen, while chips_ is sorted by enum value. A size left out here
  // gets no entry in chips_, and chip(), which looks it up with at(), would throw for it.
  const std::pair<StickerLabelSize, const char*> sizes[] = {{StickerLabelSize::mm40x30, "40×30 มม."},
                                                            {StickerLabelSize::mm50x30, "50×30 มม."},
                                                            {StickerLabelSize::mm60x40, "60×40 มม."},
                                                            {StickerLabelSize::mm100x50, "100×50 มม."},
                                                            {StickerLabelSize::custom, "กำหนดเอง"}};
  for (const auto& [size, text] : sizes) {
    auto* chip = new PosChip(text);
    chip->setCheckable(true);
    chip->setObjectName(QString("stickerLabelSize_") + toName(size));
    // size is bound to the loop's current pair, so the lambda takes its own copy of the value: a
    // tap on the third chip still reports mm60x40 long after the loop has ended.
    connect(chip, &PosChip::clicked, this, [this, size = size] {
      if (onChange_) onChange_({.labelSize = size});
    });
    chips_[size] = chip;
    wrap->addWidget(chip);
  }
  layout->addWidget(chips);
  custom_ = new QWidget;
  auto* custom = new QVBoxLayout(custom_);
  custom->setContentsMargins(0, 0, 0, 0);
  auto* fields = new QHBoxLayout;
  width_ = new MmField("กว้าง (มม.)", 50, kPickerMinWidthMm, kPickerMaxWidthMm, [this](double mm) {
    if (onChange_) onChange_({.customWidthMm = mm});
  });
  height_ = new MmField("สูง (มม.)", 30, kPickerMinHeightMm, kPickerMaxHeightMm, [this](double mm) {
    if (onChange_) onChange_({.customHeightMm = mm});
  });
  fields->addWidget(width_);
  fields->addWidget(height_);
  custom->addLayout(fields);
  range_ =
      printer_settings_style::label(QString("ช่วงที่รองรับ กว้าง %1–%2 · สูง %3–%4 มม.")
                                        .arg(MmField::format(kPickerMinWidthMm), MmField::format(kPickerMaxWidthMm),
                                             MmField::format(kPickerMinHeightMm), MmField::format(kPickerMaxHeightMm)),
                                    12, pos_colors::kSlate);
  custom->addWidget(range_);
  layout->addWidget(custom_);
}

void StickerLabelSizePicker::present(StickerLabelSize size, double customWidthMm, double customHeightMm) {
  for (const auto& [each, chip] : chips_) chip->setChecked(each == size);
  custom_->setVisible(size == StickerLabelSize::custom);
  // Both numbers are set even while custom_ is hidden, so the fields already hold the presented
  // size when the custom part appears.
  width_->setValue(customWidthMm);
  height_->setValue(customHeightMm);
}

}  // namespace tamberlo
