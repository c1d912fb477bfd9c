#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "platform/async/manual_scheduler.hpp"
#include "services/print/price_tags/price_tag_pdf.hpp"
#include "services/print/stickers/direct_sticker_printer.hpp"
#include "tests/services/print/label_pdf.hpp"
#include "tests/services/print/label_scanners.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

using testing::TagRead;

struct TagLayout {
  const char* what;
  PriceTagLayoutStyle style;
  bool free;
};

struct TagLabel {
  const char* what;
  PriceTagLabel label;
  double widthMm, heightMm;
};

Product scannedProduct(const std::string& barcode) {
  Product product;
  product.id = "p_scan";
  product.name = "น้ำดื่มตราช้าง 600 มล.";
  product.price = 99;
  product.unit = "ขวด";
  product.barcodes = {barcode};
  return product;
}

// The symbol a tag draws for its product's code, under zbar's name.
std::string symbologyOf(const TagLayout& layout, const std::string& code) {
  if (!layout.free && layout.style != PriceTagLayoutStyle::hotSale) return "CODE-128";
  const bool digits = code.find_first_not_of("0123456789") == std::string::npos;
  if (digits && code.size() == 13) return "EAN-13";
  if (digits && code.size() == 8) return "EAN-8";
  return "CODE-128";
}

// The label exactly as the direct printers send it: the page through the
// program's page source at the printer's dpi, ink below the raster's
// threshold, fitted to the label's dots.
StickerRaster printedLabel(const std::vector<std::uint8_t>& pdf, const TagLabel& tag, int dpi) {
  ManualScheduler loop;
  const auto pages = testing::renderedLabelPages(loop, pdf, dpi);
  if (pages.size() != 1) throw std::runtime_error("not one page");
  return pages[0].fitCanvas(DirectStickerPrinter::labelDots(tag.widthMm, dpi),
                            DirectStickerPrinter::labelDots(tag.heightMm, dpi));
}

// Every layout on every label size, upright and turned, at both printer
// resolutions: the one-bit label reads as exactly the product's code with
// zbar and with ZXing, or the label is too small and the tag is refused
// before printing.
TEST(PriceTagScanTest, EveryTagReadsAsItsProductFromThePrintersRaster) {
  testing::testApplication();
  using S = StickerLabelSize;
  using L = PriceTagLayoutStyle;
  const std::vector<TagLayout> layouts = {
      {"standard", L::standard, false}, {"price focus", L::priceFocus, false}, {"compact", L::compact, false},
      {"hot sale", L::hotSale, false},  {"free", L::standard, true},           {"free hot sale", L::hotSale, true},
  };
  const std::vector<TagLabel> labels = {
      {"40x30", {S::mm40x30}, 40, 30},    {"50x30", {S::mm50x30}, 50, 30},        {"60x40", {S::mm60x40}, 60, 40},
      {"100x50", {S::mm100x50}, 100, 50}, {"30x20", {S::custom, 30, 20}, 30, 20},
  };
  const std::vector<std::string> codes = {"8851234567898", "88512341", "TB-10442"};
  std::map<std::string, std::map<TagRead, int>> tally;
  std::ostringstream misses, refusals;
  for (const auto& layout : layouts) {
    for (const auto& tag : labels) {
      for (const auto rotation : {PriceTagRotation::degree0, PriceTagRotation::degree90, PriceTagRotation::degree180,
                                  PriceTagRotation::degree270}) {
        for (const int dpi : {203, 300}) {
          for (const auto& code : codes) {
            PriceTagFormConfig form;
            form.layout = layout.style;
            form.freeLayout = layout.free;
            form.rotation = rotation;
            PriceTagLabel label = tag.label;
            label.dpi = dpi;
            const std::vector<PriceTagJob> jobs = {{scannedProduct(code), 1}};
            const std::string where = std::string(layout.what) + " " + tag.what + " " +
                                      std::to_string(degrees(rotation)) + "° " + std::to_string(dpi) + " dpi " + code;
            QImage printed;
            try {
              printed =
                  testing::scannableLabel(printedLabel(PriceTagPdf::render(form, jobs, label, "ร้านสมใจ"), tag, dpi));
            } catch (const std::exception& e) {
              misses << where << ": not printed: " << e.what() << "\n";
              continue;
            }
            const testing::ReadBarcode expected{symbologyOf(layout, code), code};
            const TagRead zbar = testing::tagRead(testing::readBarcodes(printed), expected);
            const TagRead zxing = testing::tagRead(testing::readBarcodesWithZxing(printed), expected);
            ++tally["zbar"][zbar];
            ++tally["ZXing"][zxing];
            if (!PriceTagPdf::unscannableProducts(form, jobs, label).empty()) {
              // Refused before printing; even so it never reads as another code.
              refusals << where << "\n";
              EXPECT_NE(zbar, TagRead::wrong) << where;
              EXPECT_NE(zxing, TagRead::wrong) << where;
            } else if (zbar != TagRead::readable || zxing != TagRead::readable) {
              misses << where << ": zbar " << testing::tagReadName(zbar) << ", ZXing " << testing::tagReadName(zxing)
                     << "\n";
            }
          }
        }
      }
    }
  }
  std::ostringstream summary;
  for (const auto& [reader, reads] : tally) {
    summary << reader << ":";
    for (const TagRead read : {TagRead::readable, TagRead::wrong, TagRead::unreadable}) {
      summary << " " << testing::tagReadName(read) << " " << (reads.contains(read) ? reads.at(read) : 0);
    }
    summary << "\n";
  }
  EXPECT_EQ(misses.str(), "") << summary.str();
  // Only the custom label is too small, and only at 203 dpi: its 30 mm side
  // has 240 dots, of which a stacked column keeps 197 and the hot-sale
  // barcode area 200, fewer than the 225 that TB-10442 takes at two dots a
  // module (the 13-digit Code 128 takes 247); the EANs and the free layout's
  // full width still fit.
  std::string tooSmall;
  for (const std::string layout : {"standard", "price focus", "compact", "hot sale"}) {
    for (const char* turn : {"0", "90", "180", "270"}) {
      const std::string where = layout + " 30x20 " + turn + "° 203 dpi ";
      if (layout != "hot sale") tooSmall += where + "8851234567898\n";
      tooSmall += where + "TB-10442\n";
    }
  }
  EXPECT_EQ(refusals.str(), tooSmall);
}

}  // namespace
}  // namespace tamberlo
