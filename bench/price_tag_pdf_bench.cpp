/*
 * Times the making of a PDF with 99 price tags in two layouts, and how long the loop is held up
 * while that goes on. Each round starts a build on a fresh timed loop, runs the loop until the
 * result arrives and checks that all tags were counted. Two figures come out: the wall time of the
 * round and the longest single loop turn over all rounds, each with its own target per layout.
 */
#include <benchmark/benchmark.h>

#include "bench/support/bench_fonts.hpp"
#include "bench/support/bench_targets.hpp"
#include "bench/support/timed_loop.hpp"
#include "services/print/price_tags/price_tag_pdf.hpp"

namespace tamberlo {
namespace {

Product benchTagProduct() {
  Product product;
  product.name = "น้ำดื่มตราช้าง ขนาด 600 มล. แพ็ก 12 ขวด";
  product.price = 99;
  product.promoPrice = 79;
  // With the promotion on, the tag has both a price of 99 and a promotional price of 79 to draw.
  product.enablePromo = true;
  product.unit = "แพ็ก";
  product.barcodes = {"8850999320014"};
  return product;
}

// 99 tags of one product, as the price-tag page prints them: drawn on a
// worker, every page counted on the loop. The time is to the bytes on the
// loop; the longest turn is what the till could not answer meanwhile.
void BM_PriceTags99(benchmark::State& state) {
  bench::ensureShippedFonts();
  PriceTagFormConfig form;
  // The layout arrives as the enum's number, which also becomes part of the benchmark's name. The
  // targets below spell it as 0 and 3, so renumbering the enum means changing them too.
  form.layout = static_cast<PriceTagLayoutStyle>(state.range(0));
  const ShopSettings shop;
  std::vector<StickerPrintLabel> labels;
  for (int i = 1; i <= 99; ++i) labels.push_back({"น้ำดื่ม", i, 99});
  double longest = 0;
  for (auto _ : state) {
    bench::TimedLoop loop;
    // Made anew each round because prepared() is checked against 99; a job kept between rounds
    // would carry its earlier count.
    auto job = std::make_shared<StickerPrintJob>(StickerPrintCountKind::transferred, labels, "50×30 มม.");
    std::optional<Future<PriceTagPdf::Bytes>> built;
    // The call that starts the build is measured as well, since whatever it does before handing
    // over also blocks the loop.
    loop.measure([&] { built = PriceTagPdf::build(loop, form, {{benchTagProduct(), 99}}, {}, shop, job); });
    loop.runUntil([&] { return built->isDone(); });
    if (built->hasError() || job->prepared() != 99) state.SkipWithError("the tags were not all drawn");
    benchmark::DoNotOptimize(built->get());
    longest = std::max(longest, loop.takeLongestMs());
  }
  state.counters["longest_turn_ms"] = longest;
}
// Real time is used because the drawing is on a worker, which the main thread's CPU time would
// miss. It also adds "/real_time" to the names the targets use.
BENCHMARK(BM_PriceTags99)
    ->Arg(static_cast<int>(PriceTagLayoutStyle::standard))
    ->Arg(static_cast<int>(PriceTagLayoutStyle::hotSale))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
TAMBERLO_BENCH_TARGET(.benchmark = "BM_PriceTags99/0/real_time", .label = "99 standard price tags to PDF",
                      .target = 500, .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_PriceTags99/0/real_time", .label = "99 standard price tags: longest loop turn",
                      .counter = "longest_turn_ms", .target = 16, .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_PriceTags99/3/real_time", .label = "99 hot-sale price tags to PDF",
                      .target = 500, .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_PriceTags99/3/real_time", .label = "99 hot-sale price tags: longest loop turn",
                      .counter = "longest_turn_ms", .target = 16, .unit = "ms");

}  // namespace
}  // namespace tamberlo
