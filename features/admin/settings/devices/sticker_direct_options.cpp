/*
 * Edits how label data is sent to the printer: the command language, the head's resolution and
 * width, the media type, the gap and the inverted image. Each edit builds a changed copy of the
 * stored config and passes it to onChange; the stored one is replaced only in present(), which
 * repaints every control from it. Number fields are the exception: their text is left alone while
 * the user types. Invalid numbers are passed on too and are marked by an error line when they are
 * presented again.
 */
#include "features/admin/settings/devices/sticker_direct_options.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "features/admin/settings/devices/printer_settings_style.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

namespace style = printer_settings_style;

// 0 is refused and 25.4 accepted. Not-a-number, which is what unreadable text becomes, fails here
// and in the width check, where both 20 and 150 are accepted.
bool isValidGap(double gap) { return std::isfinite(gap) && gap > 0 && gap <= 25.4; }
bool isValidHeadWidth(double width) { return std::isfinite(width) && width >= 20 && width <= 150; }

// At least one decimal: 104 shows as 104.0, 2.5 as 2.5.
QString withOneDecimal(double value) {
  // Not-a-number gives an empty field rather than the text "nan".
  if (!std::isfinite(value)) return {};
  QString text = QString::number(value, 'g', 10);
  // Exponent form, such as 1e+12, is left as it is, because ".0" after the exponent would no
  // longer read as a number.
  if (!text.contains('.') && !text.contains('e')) text += ".0";
  return text;
}

// The typed text as a number, or not-a-number.
double typedNumber(const QString& text) {
  // Reads a point as the decimal sign whatever the system's language, so "2.5" gives 2.5 while
  // "2,5" and an empty field give not-a-number. Spaces around the number are ignored.
  bool number = false;
  const double value = text.trimmed().toDouble(&number);
  return number ? value : std::numeric_limits<double>::quiet_NaN();
}

// Each link type has its own line. With no default case, compilers can warn when a new link type
// is added without one.
QString unsupportedLinkLine(PrinterLinkType type) {
  switch (type) {
    case PrinterLinkType::usb:
      return "พิมพ์ USB ตรงผ่านแอป APK บน Android เท่านั้น";
    case PrinterLinkType::bluetooth:
      return "บลูทูธพิมพ์ตรงผ่านแอป APK บน Android เท่านั้น";
    case PrinterLinkType::lan:
      return "พิมพ์ LAN ตรงผ่านแอป APK / เดสก์ท็อป · บนเว็บใช้ผ่านระบบ / ไดรเวอร์";
  }
  return {};
}

}  // namespace

// Builds every control once; present() decides what is shown, checked and enabled. Either callback
// may be empty, as both are tested before a call.
StickerDirectOptions::StickerDirectOptions(std::function<void(StickerPrinterConfig)> onChange,
                                           std::function<void()> onTest, QWidget* parent)
    : QFrame(parent), onChange_(std::move(onChange)), onTest_(std::move(onTest)) {
  setObjectName("stickerDirectOptions");
  setPosBoxLook(this, posCardLook(16));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(8);
  layout->addWidget(style::label("คำสั่งเครื่องพิมพ์", 15, pos_colors::kInk, 700));
  layout->addWidget(
      style::label("เลือกตามคู่มือหรือใบ Self-test ของเครื่อง · USB / LAN / บลูทูธ ไม่ได้บอกชนิดคำสั่งพิมพ์", 12, pos_colors::kSlate));
  auto* chips = new QWidget;
  auto* wrap = new WrapLayout(chips, 8, 8);
  const std::pair<StickerPrinterLanguage, const char*> languages[] = {
      {StickerPrinterLanguage::system, "ผ่านระบบ / ไดรเวอร์ (PDF)"},
      {StickerPrinterLanguage::tspl, "TSPL / TSPL2"},
      {StickerPrinterLanguage::zpl, "ZPL"},
      {StickerPrinterLanguage::cpcl, "CPCL"},
      {StickerPrinterLanguage::escPos, "ESC/POS"}};
  for (const auto& [language, text] : languages) {
    auto* chip = new PosChip(text);
    chip->setCheckable(true);
    chip->setObjectName(QString("sticker_language_") + toName(language));
    // The copy in the capture list is needed because a structured binding can't be captured by its
    // plain name before C++20.
    connect(chip, &PosChip::clicked, this, [this, language = language] {
      if (usable_) change(withLanguage(config_, language));
    });
    languages_[language] = chip;
    wrap->addWidget(chip);
  }
  layout->addWidget(chips);
  systemLine_ =
      style::label("เปิดหน้าต่างพิมพ์ PDF ของระบบ · Android ต้องติดตั้งบริการพิมพ์ / ไดรเวอร์ที่รองรับรุ่นนั้น และเลือกเครื่องในหน้าต่างพิมพ์", 12,
                   pos_colors::kSlate);
  layout->addWidget(systemLine_);
  commandPart_ = buildCommandPart();
  layout->addWidget(commandPart_);
  test_ = makePosButton(PosButtonKind::filled, "ทดสอบพิมพ์ 1 ป้าย");
  test_->setObjectName("sticker_direct_test_print");
  connect(test_, &QPushButton::clicked, this, [this] {
    if (onTest_) onTest_();
  });
  layout->addWidget(test_);
  switchLine_ = style::label("เปิดสวิตช์เครื่องพิมพ์สติกเกอร์ก่อนทดสอบพิมพ์", 12, pos_colors::kSlate);
  layout->addWidget(switchLine_);
  layout->addWidget(
      style::label("หลังทดสอบสำเร็จ กดบันทึก · สถานะเชื่อมต่อและการส่งข้อมูลไม่ยืนยันว่ากระดาษพิมพ์ออกแล้ว", 12, pos_colors::kSlate));
}

// Builds the part used by the command languages and hidden for system printing. Labels created
// with empty text are filled in by present().
QWidget* StickerDirectOptions::buildCommandPart() {
  auto* part = new QWidget;
  auto* layout = new QVBoxLayout(part);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  unsupportedLine_ = style::label("", 12, 0xFFDC2626, 600);
  layout->addWidget(unsupportedLine_);
  layout->addWidget(style::label("ความละเอียดหัวพิมพ์", 14, pos_colors::kInk, 700));
  auto* dpiChips = new QWidget;
  auto* dpiWrap = new WrapLayout(dpiChips, 8, 8);
  for (int dpi : {203, 300, 600}) {
    auto* chip = new PosChip(QString::number(dpi) + " DPI");
    chip->setCheckable(true);
    chip->setObjectName(QString("sticker_dpi_%1").arg(dpi));
    connect(chip, &PosChip::clicked, this, [this, dpi] {
      if (usable_) change(config_.copyWith({.dpi = dpi}));
    });
    dpis_[dpi] = chip;
    dpiWrap->addWidget(chip);
  }
  layout->addWidget(dpiChips);
  layout->addWidget(style::label("ความกว้างที่หัวพิมพ์พิมพ์ได้ (มม.)", 14, pos_colors::kInk, 700));
  headWidth_ = new QLineEdit;
  headWidth_->setMinimumHeight(40);
  headWidth_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // textEdited fires for typing but not for setText(), so present() can fill the field without
  // causing another change. Typing "abc" sends not-a-number, and the error line appears when that
  // config is presented.
  connect(headWidth_, &QLineEdit::textEdited, this,
          [this](const QString& text) { change(config_.copyWith({.printWidthMm = typedNumber(text)})); });
  layout->addWidget(headWidth_);
  headWidthError_ = style::label("ระบุ 20–150 มม.", 12, 0xFFDC2626);
  layout->addWidget(headWidthError_);
  auto* hint = style::label("ตามคู่มือเครื่อง · ต้องไม่น้อยกว่าขนาดป้าย", 12, pos_colors::kSlate);
  layout->addWidget(hint);
  sizeLine_ = style::label("", 14, pos_colors::kInk, 700);
  layout->addWidget(sizeLine_);
  auto* mediaChips = new QWidget;
  auto* mediaWrap = new WrapLayout(mediaChips, 8, 8);
  const std::pair<StickerMediaType, const char*> media[] = {{StickerMediaType::gap, "เว้นช่องระหว่างป้าย"},
                                                            {StickerMediaType::blackMark, "แถบดำหลังป้าย"},
                                                            {StickerMediaType::continuous, "ม้วนต่อเนื่อง"}};
  for (const auto& [type, text] : media) {
    auto* chip = new PosChip(text);
    chip->setCheckable(true);
    chip->setObjectName(QString("sticker_media_") + toName(type));
    connect(chip, &PosChip::clicked, this, [this, type = type] {
      // The chip's own state is checked as well, since present() disables single media types for
      // ESC/POS while the rest of the form stays usable.
      if (usable_ && media_[type]->isEnabled()) change(config_.copyWith({.media = type}));
    });
    media_[type] = chip;
    mediaWrap->addWidget(chip);
  }
  layout->addWidget(mediaChips);
  gapRow_ = new QWidget;
  auto* gapLayout = new QVBoxLayout(gapRow_);
  gapLayout->setContentsMargins(0, 0, 0, 0);
  gapLabel_ = style::label("", 14, pos_colors::kInk, 700);
  gap_ = new QLineEdit;
  gap_->setMinimumHeight(40);
  connect(gap_, &QLineEdit::textEdited, this,
          [this](const QString& text) { change(config_.copyWith({.gapMm = typedNumber(text)})); });
  gapError_ = style::label("ระบุมากกว่า 0 ถึง 25.4 มม.", 12, 0xFFDC2626);
  gapLayout->addWidget(gapLabel_);
  gapLayout->addWidget(gap_);
  gapLayout->addWidget(gapError_);
  layout->addWidget(gapRow_);
  calibrationLine_ = style::label("", 12, pos_colors::kSlate);
  layout->addWidget(calibrationLine_);
  invert_ = style::toggle("กลับสีภาพ", "sticker_invert_raster");
  // clicked, unlike toggled, is not emitted by setChecked(), so painting the stored value in
  // present() doesn't come back as an edit.
  connect(invert_, &QCheckBox::clicked, this, [this](bool on) {
    if (usable_) change(config_.copyWith({.invertRaster = on}));
  });
  layout->addWidget(invert_);
  layout->addWidget(style::label("เปิดเฉพาะเมื่อป้ายทดสอบออกพื้นดำ ตัวอักษรขาว", 12, pos_colors::kSlate));
  return part;
}

// Adjusts the fields that depend on the language. Switching to ESC/POS with gap media and a width
// of 104 gives continuous media and 72; a width of 58 stays 58. Switching back to another language
// keeps those values and doesn't restore the earlier ones.
StickerPrinterConfig StickerDirectOptions::withLanguage(const StickerPrinterConfig& config,
                                                        StickerPrinterLanguage language) {
  const bool escPos = language == StickerPrinterLanguage::escPos;
  return config.copyWith({.language = language,
                          .media = escPos ? StickerMediaType::continuous : config.media,
                          .gapMm = isValidGap(config.gapMm) ? config.gapMm : 2.0,
                          .printWidthMm = escPos && config.printWidthMm > 72 ? 72.0 : config.printWidthMm});
}

// Leaves config_ alone: the edit takes effect here only when the owner calls present() with it.
void StickerDirectOptions::change(StickerPrinterConfig next) {
  if (onChange_) onChange_(std::move(next));
}

// Paints everything from the config and calls no callback. linkSupported tells whether commands
// can be sent directly over the chosen link; it affects the warning line and the test button but
// leaves the settings editable.
void StickerDirectOptions::present(const StickerPrinterConfig& config, bool ownerBusy, bool linkSupported) {
  config_ = config;
  usable_ = config.device.enabled && !ownerBusy;
  const bool system = config.language == StickerPrinterLanguage::system;
  const bool escPos = config.language == StickerPrinterLanguage::escPos;
  for (const auto& [language, chip] : languages_) {
    chip->setChecked(language == config.language);
    chip->setEnabled(usable_);
  }
  systemLine_->setVisible(system);
  commandPart_->setVisible(!system);
  // This line sits inside the command part, so system printing never shows it, even on an
  // unsupported link.
  unsupportedLine_->setVisible(!linkSupported);
  unsupportedLine_->setText(unsupportedLinkLine(config.device.linkType));
  for (const auto& [dpi, chip] : dpis_) {
    chip->setChecked(dpi == config.dpi);
    chip->setEnabled(usable_);
  }
  // The typed text stays until the language changes.
  if (shownLanguage_ != config.language) headWidth_->setText(withOneDecimal(config.printWidthMm));
  // Remembered so that the next call with the same language leaves the text alone. Otherwise
  // typing "7" would come back as "7.0" in the middle of an entry. A width cut to 72 by
  // withLanguage() still reaches the field, because the language changes with it.
  shownLanguage_ = config.language;
  headWidth_->setEnabled(usable_);
  headWidth_->setObjectName(QString("sticker_head_width_") + toName(config.language));
  headWidthError_->setVisible(!isValidHeadWidth(config.printWidthMm));
  sizeLine_->setText(qs("ชนิดม้วน · ขนาดป้าย " + config.sizeLabel()));
  for (const auto& [type, chip] : media_) {
    chip->setChecked(type == config.media);
    // ESC/POS allows continuous media only, the same rule withLanguage() applies to the config.
    chip->setEnabled(usable_ && (!escPos || type == StickerMediaType::continuous));
  }
  // The gap matters to the form only for TSPL with separate labels or a black mark; the same value
  // then serves as the gap or as the height of the mark, and the label text says which.
  const bool gapField = config.language == StickerPrinterLanguage::tspl && config.media != StickerMediaType::continuous;
  gapRow_->setVisible(gapField);
  if (shownMedia_ != config.media) gap_->setText(withOneDecimal(config.gapMm));
  // Works like shownLanguage_ for the gap's text, which is rewritten only when the media type
  // changes.
  shownMedia_ = config.media;
  gap_->setObjectName(QString("sticker_media_gap_") + toName(config.media));
  gapLabel_->setText(config.media == StickerMediaType::blackMark ? "ความสูงแถบดำ (มม.)" : "ช่องว่างระหว่างป้าย (มม.)");
  gap_->setEnabled(usable_);
  // The error is part of the gap row, so an invalid gap shows no message while that row is hidden.
  gapError_->setVisible(!isValidGap(config.gapMm));
  calibrationLine_->setText(escPos ? "ESC/POS ชุดนี้ใช้กับม้วนต่อเนื่องที่รองรับ GS v 0 · ป้ายมีช่องว่างต้องใช้คำสั่งจัดตำแหน่งเฉพาะรุ่น"
                                   : "ตั้งขนาดป้ายในแบบฟอร์มให้ตรงกับม้วน และปรับเซ็นเซอร์ / Calibration ตามคู่มือเครื่องก่อนพิมพ์");
  invert_->setChecked(config.invertRaster);
  invert_->setEnabled(usable_);
  test_->setText(ownerBusy ? "กำลังส่งป้าย…" : "ทดสอบพิมพ์ 1 ป้าย");
  // System printing doesn't depend on a direct link, so it can be tested without one. ZPL over an
  // unsupported link can't, while the same link with the system language can.
  test_->setEnabled(usable_ && (system || linkSupported));
  // Explains the disabled controls when the printer is switched off; a busy owner is shown by the
  // button's text instead.
  switchLine_->setVisible(!config.device.enabled);
}

}  // namespace tamberlo
