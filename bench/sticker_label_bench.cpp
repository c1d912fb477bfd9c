/*
 * Measures label work up to the encoded printer commands, with no printer involved. One benchmark
 * starts from a PDF and goes through rendering, thresholding and fitting to the encoder. The other
 * starts from a synthetic RGBA image, which leaves the PDF work out, and repeats the encoding for
 * four printer languages. Inputs and label sizes are made before the timed loops.
 */
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "bench/support/bench_targets.hpp"
#include "services/print/stickers/direct_sticker_printer.hpp"
#include "services/print/stickers/qt_pdf_page_source.hpp"
#include "services/print/stickers/sticker_command_encoder.hpp"
#include "tests/services/print/label_pdf.hpp"

namespace tamberlo {
namespace {

// Drawing the label PDF needs fonts, so the GUI application.
void ensureGuiApplication() {
  // QGuiApplication keeps references to argc and argv, so they must live as long as it does; hence
  // the statics, with argv ending in a null pointer.
  static int argc = 1;
  static char name[] = "sticker_label_bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    // The platform plugin is chosen while the application is constructed, so the variable has to
    // be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
}

// One 50 × 30 mm price tag from the PDF's bytes to its TSPL stream at 203
// dpi: open, render, threshold, fit and encode, as the direct printer does
// for every label.
void BM_LabelPdfPageToTspl(benchmark::State& state) {
  ensureGuiApplication();
  const auto pdf = testing::labelPdf(1);
  StickerPrinterConfig config;
  config.language = StickerPrinterLanguage::tspl;
  // Size and dpi are the config's defaults; 50 mm at 203 dpi is 50 / 25.4 × 203, about 400 dots,
  // and 30 mm is about 240.
  const int width = DirectStickerPrinter::labelDots(config.widthMm(), config.dpi);
  const int height = DirectStickerPrinter::labelDots(config.heightMm(), config.dpi);
  const QtPdfPageSource source;
  for (auto _ : state) {
    const auto document = source.open(pdf, config.dpi);
    const StickerRaster page = testing::rasterOfPdfPage(document->render(0));
    benchmark::DoNotOptimize(StickerCommandEncoder::encode(page.fitCanvas(width, height), config));
  }
}
BENCHMARK(BM_LabelPdfPageToTspl)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_LabelPdfPageToTspl", .label = "50x30 mm label PDF page to TSPL at 203 dpi",
                      .target = 20, .unit = "ms");

// The largest label: 150 × 120 mm at 600 dpi, thresholded from RGBA and
// encoded in one language.
void BM_LargestLabelThresholdAndEncode(benchmark::State& state) {
  const auto language = static_cast<StickerPrinterLanguage>(state.range(0));
  StickerPrinterConfig config;
  config.labelSize = StickerLabelSize::custom;
  config.customWidthMm = 150;
  config.customHeightMm = 120;
  config.dpi = 600;
  config.printWidthMm = 150;
  config.language = language;
  config.media = language == StickerPrinterLanguage::escPos ? StickerMediaType::continuous : StickerMediaType::gap;
  const int width = DirectStickerPrinter::labelDots(150, 600);
  const int height = DirectStickerPrinter::labelDots(120, 600);
  // 150 mm at 600 dpi is about 3,543 dots and 120 mm about 2,835, so four bytes a pixel come to
  // roughly 40 MB.
  std::vector<std::uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    // Of every seven pixels three are black and four white: byte 8 is pixel 2, black; byte 12 is
    // pixel 3, white. The count runs across row ends, so the stripes shift from row to row unless
    // the width is a multiple of seven.
    const std::uint8_t level = ((i / 4) % 7 < 3) ? 0 : 255;
    rgba[i] = rgba[i + 1] = rgba[i + 2] = level;
    rgba[i + 3] = 255;
  }
  for (auto _ : state) {
    const StickerRaster raster = StickerRaster::fromRgba(width, height, rgba);
    benchmark::DoNotOptimize(StickerCommandEncoder::encode(raster, config));
  }
}
// Each argument's number ends up in the benchmark's name, and the targets below name /1 to /4;
// renumbering the enum would part them from their results.
BENCHMARK(BM_LargestLabelThresholdAndEncode)
    ->Arg(static_cast<int>(StickerPrinterLanguage::tspl))
    ->Arg(static_cast<int>(StickerPrinterLanguage::zpl))
    ->Arg(static_cast<int>(StickerPrinterLanguage::cpcl))
    ->Arg(static_cast<int>(StickerPrinterLanguage::escPos))
    ->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_LargestLabelThresholdAndEncode/1",
                      .label = "150x120 mm at 600 dpi threshold + TSPL", .target = 150, .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_LargestLabelThresholdAndEncode/2",
                      .label = "150x120 mm at 600 dpi threshold + ZPL", .target = 150, .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_LargestLabelThresholdAndEncode/3",
                      .label = "150x120 mm at 600 dpi threshold + CPCL", .target = 150, .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_LargestLabelThresholdAndEncode/4",
                      .label = "150x120 mm at 600 dpi threshold + ESC/POS", .target = 150, .unit = "ms");

}  // namespace
}  // namespace tamberlo
