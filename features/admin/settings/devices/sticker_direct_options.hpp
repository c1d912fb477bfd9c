#pragma once

#include <QFrame>
#include <functional>
#include <map>

#include "domain/models/devices/sticker_printer_config.hpp"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tamberlo {

class PosChip;

// How labels are sent: the system's print dialog, or a printer command
// language with the head's resolution, width and media; and a test label.
class StickerDirectOptions : public QFrame {
  Q_OBJECT

 public:
  StickerDirectOptions(std::function<void(StickerPrinterConfig)> onChange, std::function<void()> onTest,
                       QWidget* parent = nullptr);

  void present(const StickerPrinterConfig& config, bool ownerBusy, bool linkSupported);

  // The config after a tap on the language chip.
  static StickerPrinterConfig withLanguage(const StickerPrinterConfig& config, StickerPrinterLanguage language);

 private:
  QWidget* buildCommandPart();
  void change(StickerPrinterConfig next);

  std::function<void(StickerPrinterConfig)> onChange_;
  std::function<void()> onTest_;
  StickerPrinterConfig config_;
  bool usable_ = false;
  std::map<StickerPrinterLanguage, PosChip*> languages_;
  std::map<int, PosChip*> dpis_;
  std::map<StickerMediaType, PosChip*> media_;
  QLabel* systemLine_ = nullptr;
  QLabel* unsupportedLine_ = nullptr;
  QWidget* commandPart_ = nullptr;
  QLineEdit* headWidth_ = nullptr;
  QLabel* headWidthError_ = nullptr;
  QLabel* sizeLine_ = nullptr;
  QWidget* gapRow_ = nullptr;
  QLabel* gapLabel_ = nullptr;
  QLineEdit* gap_ = nullptr;
  QLabel* gapError_ = nullptr;
  QLabel* calibrationLine_ = nullptr;
  QCheckBox* invert_ = nullptr;
  QPushButton* test_ = nullptr;
  QLabel* switchLine_ = nullptr;
  std::optional<StickerPrinterLanguage> shownLanguage_;
  std::optional<StickerMediaType> shownMedia_;
};

}  // namespace tamberlo
