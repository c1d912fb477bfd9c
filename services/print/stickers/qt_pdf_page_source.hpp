#pragma once

#include "services/print/pdf/pdf_page_source.hpp"

namespace tamberlo {

// Qt Pdf's rasteriser: every page at dpi ÷ 72 dots per PDF point.
class QtPdfPageSource : public PdfPageSource {
 public:
  // StateError "เปิดไฟล์ PDF ของป้ายไม่ได้" for bytes Qt Pdf cannot read.
  std::unique_ptr<PdfPageDocument> open(const std::vector<std::uint8_t>& pdf, int dpi) const override;
};

}  // namespace tamberlo
