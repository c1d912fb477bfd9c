/*
 * Times a receipt printer from a finished sale to the bytes handed to its device. The sale and the
 * settings are built once, and the printer gets a send function that notes the size and completes
 * at once, so no real device takes part. Each iteration prints the same slip and checks that the
 * job ended without error.
 */
#include <benchmark/benchmark.h>

#include "bench/support/bench_fonts.hpp"
#include "bench/support/bench_sale.hpp"
#include "bench/support/bench_targets.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "services/print/receipts/receipt_printer.hpp"

namespace tamberlo {
namespace {

// An 80 mm sale slip of 30 item lines, drawn to the bytes of the job.
void BM_SaleSlip80mm30Lines(benchmark::State& state) {
  bench::ensureShippedFonts();
  Sale sale = bench::benchSale("s_1", "R20260301-0001");
  // The ready-made sale brings lines of its own; they go, so that the slip has exactly 30.
  sale.lines.clear();
  for (int l = 0; l < 30; ++l) {
    CartLine line;
    line.productId = "p_" + std::to_string(l);
    line.name = "น้ำดื่มตราช้าง ขนาด 600 มล. แพ็ก " + std::to_string(l + 1);
    // Ten lines have a fractional quantity and twenty a whole one.
    line.qty = l % 3 == 0 ? 0.5 : 2;
    line.unitPrice = 10 + l;
    sale.lines.push_back(line);
  }
  sale.payments = {PaymentSplit{.method = PaymentMethod::cash, .amount = 1000}};
  ShopSettings settings;
  settings.storeId = sale.storeId;
  settings.shopName = "ร้านป้าแดง ของชำ";
  settings.address = "99/1 หมู่ 4 ถนนสุขุมวิท สมุทรปราการ";
  settings.slipPrinter.paperSize = SlipPaperSize::mm80;
  settings.slipPrinter.device = PrinterDeviceConfig{.enabled = true, .linkType = PrinterLinkType::lan, .host = "h"};
  ManualScheduler scheduler;
  // Written by the send function through a reference, so it must outlive the printer; the counter
  // shows the size of the last job.
  size_t sent = 0;
  const auto printer = createReceiptPrinter(
      [&] { return settings; },
      ReceiptPrinterDevices{.send =
                                [&](const std::vector<std::uint8_t>& bytes, const PrinterDeviceConfig&) {
                                  sent = bytes.size();
                                  return Future<void>::done();
                                },
                            .scheduler = &scheduler});
  for (auto _ : state) {
    const auto done = printer->printSale(sale, {});
    // Nothing runs the manual scheduler in this loop, so the job has to be complete when printSale
    // returns. One left pending would be timed without its work.
    if (!done.isDone() || done.hasError()) state.SkipWithError("the slip was not drawn");
  }
  state.counters["bytes"] = static_cast<double>(sent);
}
BENCHMARK(BM_SaleSlip80mm30Lines)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_SaleSlip80mm30Lines", .label = "80 mm sale slip, 30 lines, to bytes",
                      .target = 20, .unit = "ms");

}  // namespace
}  // namespace tamberlo
