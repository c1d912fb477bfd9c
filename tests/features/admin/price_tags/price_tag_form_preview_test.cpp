#include "features/admin/price_tags/price_tag_form_preview.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "services/print/price_tags/price_tag_pdf.hpp"
#include "services/print/stickers/qt_pdf_page_source.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

constexpr int kZoom = 4;

// Where an image prints: dark enough to take ink. The PDF's page is
// transparent where nothing is drawn.
struct Ink {
  int width = 0;
  int height = 0;
  std::vector<bool> dots;
  bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && dots[y * width + x]; }
};

Ink inkOf(const QImage& image) {
  const QImage rgba = image.convertToFormat(QImage::Format_ARGB32);
  Ink ink{rgba.width(), rgba.height(), std::vector<bool>(static_cast<size_t>(rgba.width() * rgba.height()))};
  for (int y = 0; y < rgba.height(); ++y) {
    for (int x = 0; x < rgba.width(); ++x) {
      const QRgb pixel = rgba.pixel(x, y);
      ink.dots[y * ink.width + x] = qAlpha(pixel) > 128 && qGray(pixel) < 140;
    }
  }
  return ink;
}

// The share of `a`'s ink with no ink of `b` within `reach` dots.
double strayShare(const Ink& a, const Ink& b, int reach) {
  int inked = 0;
  int stray = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (!a.at(x, y)) continue;
      ++inked;
      bool near = false;
      for (int dy = -reach; dy <= reach && !near; ++dy) {
        for (int dx = -reach; dx <= reach && !near; ++dx) near = b.at(x + dx, y + dy);
      }
      if (!near) ++stray;
    }
  }
  return inked == 0 ? 1.0 : double(stray) / inked;
}

// The preview box drawn at kZoom times its size.
QImage shownAtZoom(PriceTagFormTag& tag) {
  QImage image(tag.size() * kZoom, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.scale(kZoom, kZoom);
  tag.render(&painter);
  painter.end();
  return image;
}

// The PDF's page of the same sample, rasterised to the same size.
QImage printedAtSize(const PriceTagFormConfig& form, double widthMm, double heightMm, QSize size) {
  const PriceTagLabel label{StickerLabelSize::custom, widthMm, heightMm, 203};
  const auto pdf = PriceTagPdf::render(form, {{PriceTagFormTag::sampleProduct(form), 1}}, label, "ร้านตัวอย่าง");
  const int dpi = static_cast<int>(std::lround(size.width() / widthMm * 25.4));
  QImage page = QtPdfPageSource().open(pdf, dpi)->render(0);
  QImage paper(page.size(), QImage::Format_ARGB32);
  paper.fill(Qt::white);
  QPainter(&paper).drawImage(0, 0, page);
  return paper.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The preview shows the tag the PDF prints: the same texts in the same
// places, a long name wrapped above the struck old price rather than cut
// or laid over it.
TEST(PriceTagFormPreviewTest, ShowsTheTagThePdfPrints) {
  testing::testApplication();
  struct Case {
    const char* what;
    PriceTagLayoutStyle layout;
    double widthMm, heightMm;
    PriceTagRotation rotation;
  };
  const Case cases[] = {
      {"standard 50x30", PriceTagLayoutStyle::standard, 50, 30, PriceTagRotation::degree0},
      {"price focus 60x40", PriceTagLayoutStyle::priceFocus, 60, 40, PriceTagRotation::degree0},
      {"standard 60x40 turned", PriceTagLayoutStyle::standard, 60, 40, PriceTagRotation::degree90},
      {"hot sale 50x30", PriceTagLayoutStyle::hotSale, 50, 30, PriceTagRotation::degree0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PriceTagFormConfig form;
    form.layout = c.layout;
    form.rotation = c.rotation;
    form.showOriginalPrice = true;
    PriceTagFormTag tag;
    tag.present(form, c.widthMm, c.heightMm);
    const QImage shown = shownAtZoom(tag);
    const QImage printed = printedAtSize(form, c.widthMm, c.heightMm, shown.size());
    const Ink onScreen = inkOf(shown);
    const Ink onPaper = inkOf(printed);
    EXPECT_LT(strayShare(onScreen, onPaper, kZoom), 0.03) << "ink the PDF does not print";
    EXPECT_LT(strayShare(onPaper, onScreen, kZoom), 0.03) << "print the preview leaves out";
  }
}

}  // namespace
}  // namespace tamberlo
