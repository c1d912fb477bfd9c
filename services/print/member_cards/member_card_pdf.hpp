#pragma once

#include <cstdint>
#include <vector>

#include "domain/models/members/member.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "platform/async/future.hpp"
#include "services/print/member_cards/member_card_image.hpp"
#include "services/print/pdf/pdf_print_dialog.hpp"

namespace tamberlo {

// Member cards for an office printer: one ID-1 card page
// (85.6 × 53.98 mm) per member and copy, no margins.
class MemberCardPdf {
 public:
  static constexpr double kCardWidthMm = 85.6;
  static constexpr double kCardHeightMm = 53.98;
  static constexpr int kMaxCopies = 20;

  // The PDF bytes; the first card that cannot be drawn fails the build
  // with its error. `copies` is held to 1–20.
  static Future<std::vector<std::uint8_t>> build(std::vector<Member> members, const ShopSettings& settings,
                                                 MemberCardImage::LinkSource link, int copies = 1);
  // Builds the same and hands it to the print dialog; done when it is.
  static Future<void> previewPrint(std::vector<Member> members, const ShopSettings& settings,
                                   MemberCardImage::LinkSource link, PdfPrintDialog& dialog);
};

}  // namespace tamberlo
