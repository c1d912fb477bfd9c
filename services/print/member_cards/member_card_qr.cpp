/*
 * Encodes text with libqrencode and keeps only the dark modules and the whole-dot scale that fits
 * the width.
 */
#include "services/print/member_cards/member_card_qr.hpp"

#include <qrencode.h>

#include <memory>

#include "core/shell_errors.hpp"

namespace tamberlo {

MemberCardQr::MemberCardQr(std::string_view text, int availableDots) {
  const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                        QR_ECLEVEL_M),
      &QRcode_free);
  if (code) {
    modules_ = code->width;
    // Division rounds down: 33 modules in 300 dots give 300 / 41 = 7 dots each, 287 in all.
    dotsPerModule_ = availableDots / (modules_ + 8);
  }
  if (!code || dotsPerModule_ < 2) throw StateError("ข้อมูล QR ยาวเกินพื้นที่บัตร กรุณาติดต่อผู้ดูแล");
  dark_.resize(static_cast<size_t>(modules_) * modules_);
  // Bit 0 is the module's colour; the other bits describe its role.
  for (size_t i = 0; i < dark_.size(); ++i) dark_[i] = code->data[i] & 1;
}

}  // namespace tamberlo
