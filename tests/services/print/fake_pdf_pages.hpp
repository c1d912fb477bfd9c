#pragma once
// A rasteriser that answers pictures the test drew, one per page.
#include <QImage>
#include <memory>
#include <vector>

#include "services/print/pdf/pdf_page_source.hpp"

namespace tamberlo::testing {

class DrawnPages : public PdfPageSource {
 public:
  explicit DrawnPages(std::vector<QImage> pages) : pages_(std::move(pages)) {}
  std::unique_ptr<PdfPageDocument> open(const std::vector<std::uint8_t>&, int) const override {
    return std::make_unique<Document>(pages_);
  }
  // A page of white paper with a black square at its top-left corner, and
  // optionally a black dot at (inkX, 0).
  static QImage page(int width, int height, int inkX = -1) {
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(Qt::white);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) image.setPixel(x, y, qRgb(0, 0, 0));
    }
    if (inkX >= 0) image.setPixel(inkX, 0, qRgb(0, 0, 0));
    return image;
  }

 private:
  struct Document : PdfPageDocument {
    explicit Document(std::vector<QImage> all) : pages(std::move(all)) {}
    int pageCount() const override { return static_cast<int>(pages.size()); }
    QImage render(int page) override { return pages[page]; }
    std::vector<QImage> pages;
  };
  std::vector<QImage> pages_;
};

}  // namespace tamberlo::testing
