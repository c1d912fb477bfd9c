#pragma once

#include <QWidget>
#include <functional>
#include <map>

#include "domain/models/devices/sticker_printer_config.hpp"

class QLabel;

namespace tamberlo {

class MmField;
class PosChip;

// One change of the picker: exactly one of the three is set.
struct StickerLabelSizeChange {
  std::optional<StickerLabelSize> labelSize;
  std::optional<double> customWidthMm;
  std::optional<double> customHeightMm;
};

// The label size among four fixed ones, or a custom width and height.
class StickerLabelSizePicker : public QWidget {
  Q_OBJECT

 public:
  StickerLabelSizePicker(std::function<void(StickerLabelSizeChange)> onChange, QWidget* parent = nullptr);

  void present(StickerLabelSize size, double customWidthMm, double customHeightMm);

  PosChip* chip(StickerLabelSize size) const { return chips_.at(size); }
  MmField* widthField() const { return width_; }
  QLabel* rangeLine() const { return range_; }

 private:
  std::function<void(StickerLabelSizeChange)> onChange_;
  std::map<StickerLabelSize, PosChip*> chips_;
  QWidget* custom_ = nullptr;
  MmField* width_ = nullptr;
  MmField* height_ = nullptr;
  QLabel* range_ = nullptr;
};

}  // namespace tamberlo
