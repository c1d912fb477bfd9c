#include <benchmark/benchmark.h>

#include "bench/support/bench_fonts.hpp"
#include "bench/support/bench_targets.hpp"
#include "services/print/tax_documents/tax_invoice_pdf.hpp"
#include "tests/services/print/document_fixtures.hpp"

namespace tamberlo {
namespace {

// A 200-line sale as its tax invoice: both copies, flowing over their
// pages, written to bytes.
void BM_TaxInvoice200Lines(benchmark::State& state) {
  bench::ensureShippedFonts();
  const Sale sale = testing::documentSale(testing::manyLines(200));
  const ShopSettings shop = testing::documentShop();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        TaxInvoicePdf::render("12 ถนนพระราม 4", "บริษัท เอ จำกัด", "0105500000001", std::nullopt, sale, shop));
  }
}
BENCHMARK(BM_TaxInvoice200Lines)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_TaxInvoice200Lines", .label = "200-line tax invoice PDF, both copies",
                      .target = 1000, .unit = "ms");

}  // namespace
}  // namespace tamberlo
