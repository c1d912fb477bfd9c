/*
 * Decides whether a label printer configuration is usable and words the answer as one line. The
 * label size is checked first, then the configuration goes to either the NIIMBOT rules or the
 * direct-printing rules. Those helpers return only positive verdicts and signal a refusal by
 * throwing, which evaluate turns into a negative verdict carrying the error's text.
 */
#include "services/print/stickers/sticker_size_check.hpp"

#include "core/error_text.hpp"
#include "domain/models/common/record_text.hpp"
#include "services/print/slips/slip_formats.hpp"
#include "services/print/stickers/niimbot_model_profile.hpp"
#include "services/print/stickers/niimbot_sticker_printer.hpp"
#include "services/print/stickers/sticker_command_encoder.hpp"

namespace tamberlo {
namespace {

const char* languageName(StickerPrinterLanguage language) {
  switch (language) {
    case StickerPrinterLanguage::tspl:
      return "TSPL / TSPL2";
    case StickerPrinterLanguage::zpl:
      return "ZPL";
    case StickerPrinterLanguage::cpcl:
      return "CPCL";
    case StickerPrinterLanguage::escPos:
      return "ESC/POS";
    case StickerPrinterLanguage::system:
      break;
  }
  return "";
}

const char* mediaText(StickerMediaType media) {
  switch (media) {
    case StickerMediaType::gap:
      return "เว้นช่องระหว่างป้าย";
    case StickerMediaType::blackMark:
      return "แถบดำหลังป้าย";
    case StickerMediaType::continuous:
      return "ม้วนต่อเนื่อง";
  }
  return "";
}

StickerSizeCheck directVerdict(const StickerPrinterConfig& config) {
  // Handled before validation, because the encoder's validate refuses the system language
  // outright.
  if (config.language == StickerPrinterLanguage::system) {
    return {true, "พิมพ์ผ่านระบบ / ไดรเวอร์ · เลือกขนาดกระดาษให้ตรงในหน้าต่างพิมพ์"};
  }
  StickerCommandEncoder::validate(config);
  return {true, std::string(languageName(config.language)) + " · หัวพิมพ์ที่ตั้งไว้ " + plainDecimal(config.printWidthMm) +
                    " มม. · " + std::to_string(config.dpi) + " DPI · " + mediaText(config.media)};
}

StickerSizeCheck niimbotVerdict(const StickerPrinterConfig& config) {
  const std::string& name = config.device.deviceName;
  // Runs before the blank-name test, so the size is checked even when no device has been chosen.
  // The call's result is not used: a refusal has to arrive as an exception.
  NiimbotStickerPrinter::validateSize(config.widthMm(), config.heightMm(), name);
  if (isBlank(name)) return {true, "ยังไม่ได้เลือกเครื่อง · ค้นหา NIIMBOT เพื่อใช้ค่าขนาดของรุ่นที่เลือก"};
  return {true, NiimbotStickerPrinter::modelProfile(name).description()};
}

}  // namespace

StickerSizeCheck StickerSizeCheck::evaluate(const StickerPrinterConfig& config) {
  try {
    config.validateLabelSize();
    return config.usesNiimbot() ? niimbotVerdict(config) : directVerdict(config);
  } catch (...) {
    return {false, errorText(std::current_exception())};
  }
}

}  // namespace tamberlo
