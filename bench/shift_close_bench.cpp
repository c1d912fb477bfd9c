/*
 * Times how long a shift-close form takes to follow one more sale, drawn into an off-screen image.
 * A till is built in a temporary folder and loaded in a fixed order: stored sales, hydrated shift
 * store, open shift, form on the navigator. Each timed pass then merges one sale and renders the
 * navigator again. The passes share the till, so the shift under the form grows by one sale a
 * pass.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QApplication>
#include <QImage>
#include <chrono>
#include <filesystem>

#include "bench/support/bare_application.hpp"
#include "bench/support/bench_sale.hpp"
#include "bench/support/bench_targets.hpp"
#include "bench/support/bench_till.hpp"
#include "core/receipts/receipt_number.hpp"
#include "features/till/shift/shift_flow.hpp"
#include "ui/navigation/pos_navigator.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;
using bench::BenchTill;
using namespace std::chrono_literals;

constexpr int kStoredSales = 100'000;
constexpr int kStation = 1;

Sale storedSale(int i, DateTime at) {
  // The sequence wraps to stay between 1 and 9,000, while the id follows i and stays unique: i =
  // 100,000 gives id s_100000 and sequence 1,001.
  Sale sale = bench::benchSale("s_" + std::to_string(i), ReceiptNumber::fromDay(at, i % 9000 + 1, kStation).text());
  sale.createdAt = at;
  sale.payments = {PaymentSplit{.method = PaymentMethod::cash, .amount = 100}};
  sale.cloudSynced = true;
  return sale;
}

// The open close form over 100,000 stored sales (the last 500 within the
// shift): a new sale reaches the queue, the form sums the shift's bills
// again and draws itself.
void BM_ShiftCloseRecomputeAfterASale(benchmark::State& state) {
  bench::bareApplication();
  const fs::path folder = fs::temp_directory_path() / ("tamberlo_shift_bench_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  {
    BenchTill till(folder);
    MemorySaleQueue& queue = till.hub.saleQueueProvider();
    const DateTime now = till.clock.now();
    std::vector<Sale> history;
    history.reserve(kStoredSales);
    for (int i = 0; i < kStoredSales; ++i) {
      // Sale 499 lies 499 minutes back, inside the shift opened 9 hours (540 minutes) ago; sale
      // 500 jumps to 5,000 minutes back, so exactly 500 stored sales belong to the shift.
      const auto back = i < 500 ? std::chrono::minutes(i) : std::chrono::minutes(10 * i);
      history.push_back(storedSale(i, now.subtract(back)));
    }
    queue.mergeRemoteSales(history);
    till.loop.runUntilIdle();
    ShiftStore& shifts = till.hub.shiftStoreProvider();
    auto hydrated = shifts.hydrate();
    till.loop.runUntil([&] { return hydrated.isDone(); });
    auto opened = shifts.openShift(now.subtract(9h), "st_1", "แก้ว", bench::kShop, 500);
    till.loop.runUntil([&] { return opened.isDone(); });

    PosNavigator navigator(till.loop);
    navigator.resize(1280, 720);
    auto* page = new QWidget;
    navigator.push(page);
    const ShiftFlowServices services{.session = till.hub.sessionProvider,
                                     .shifts = shifts,
                                     .staff = till.hub.staffStoreProvider(),
                                     .sales = queue,
                                     .log = till.hub.shopNotificationLogProvider(),
                                     .clock = till.hub.clock(),
                                     .scheduler = till.loop,
                                     .stations = [] { return TillStationTimeline(kStation); }};
    Future<void> shown = openShiftFlow(page, services);
    till.loop.runUntilIdle();
    QCoreApplication::processEvents();
    QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
    // One render before timing keeps the form's first layout and paint out of the figure.
    navigator.render(&frame);
    int next = kStoredSales;
    for (auto _ : state) {
      // Ids go on from 100,000, so none repeats a stored one, and one second before now is inside
      // the shift.
      queue.mergeRemoteSales({storedSale(next++, now.subtract(1s))});
      // Objects given to deleteLater go only when this event is delivered, and the passes do not
      // return to an event loop; without this line they would pile up from pass to pass.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      navigator.render(&frame);
      benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetLabel("100,000 stored sales, 1280 x 720, offscreen");
    // The form is closed and the loop drained while the till and queue still exist; the folder
    // goes after the block has destroyed the till.
    navigator.pop();
    till.loop.runUntilIdle();
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_ShiftCloseRecomputeAfterASale)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_ShiftCloseRecomputeAfterASale",
                      .label = "shift close form: recompute after a new sale, with repaint", .target = 16,
                      .unit = "ms");

}  // namespace
}  // namespace tamberlo
