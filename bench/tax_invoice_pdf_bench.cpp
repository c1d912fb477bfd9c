#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "bench/support/bench_targets.hpp"
#include "services/print/tax_invoice_pdf.hpp"
#include "tests/services/print/document_fixtures.hpp"
#include "ui/pos_fonts.hpp"

namespace tamberlo {
namespace {

// The documents are set in the shipped faces only.
void ensureInvoiceFonts() {
  static int argc = 1;
  static char name[] = "tax_invoice_pdf_bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* made = new QGuiApplication(argc, argv);
    registerPosFonts(QStringLiteral(TAMBERLO_BENCH_ASSETS));
    return made;
  }();
  (void)app;
}

// A 200-line sale as its tax invoice: both copies, flowing over their
// pages, written to bytes.
void BM_TaxInvoice200Lines(benchmark::State& state) {
  ensureInvoiceFonts();
  const Sale sale = testing::documentSale(testing::manyLines(200));
  const ShopSettings shop = testing::documentShop();
  for (auto _ : state) {
    benchmark::DoNotOptimize(TaxInvoicePdf::render("12 ถนนพระราม 4", "บริษัท เอ จำกัด", "0105500000001",
                                                   std::nullopt, sale, shop));
  }
}
BENCHMARK(BM_TaxInvoice200Lines)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_TaxInvoice200Lines", .label = "200-line tax invoice PDF, both copies",
                      .target = 1000, .unit = "ms");

}  // namespace
}  // namespace tamberlo
