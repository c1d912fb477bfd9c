/*
 * Times scrolling through a long category on the till page, repaint included. The products are
 * built with image data URLs, the page is opened on their category and settled, and each iteration
 * then moves the scroll bar by one viewport and paints. Pending layout requests are sent before
 * the paint, so their cost is part of the step.
 */
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QPainter>
#include <QScrollBar>

#include "bench/support/bench_targets.hpp"
#include "bench/support/bench_till_page.hpp"
#include "features/till/shelf/till_shelf_grid.hpp"

namespace tamberlo {
namespace {

constexpr int kProducts = 5000;

// A few distinct photos, as the shop's own would be: 480 × 480 PNGs.
std::vector<std::string> photos() {
  std::vector<std::string> urls;
  for (int i = 0; i < 12; ++i) {
    QImage image(480, 480, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv(i * 30, 120, 240));
    {
      // The painter has to be finished before the image is saved, so it lives in its own block.
      QPainter p(&image);
      p.setBrush(QColor::fromHsv(i * 30, 200, 160));
      p.drawEllipse(QRect(80, 80, 320, 320));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    urls.push_back("data:image/png;base64," + bytes.toBase64().toStdString());
  }
  return urls;
}

std::vector<Product> category() {
  const auto urls = photos();
  std::vector<Product> products;
  for (int i = 0; i < kProducts; ++i) {
    Product p;
    p.id = "p_" + std::to_string(i);
    p.storeId = bench::BenchTillPage::kShop;
    p.name = "สินค้าหมวดเครื่องดื่ม ลำดับที่ " + std::to_string(i);
    p.price = 10 + i % 50;
    p.categoryId = "c_drinks";
    p.categoryName = "เครื่องดื่ม";
    p.barcodes = {std::to_string(8851000000000LL + i)};
    // 5,000 products share 12 photos in turn: product 12 has the same URL as product 0.
    p.imageUrl = urls[static_cast<size_t>(i) % urls.size()];
    p.sortOrder = i;
    products.push_back(std::move(p));
  }
  return products;
}

// One scroll step of a screen height over a 5,000-product category at
// 1920 × 1080, card size 0, with its paint; wraps to the top at the end.
void BM_TillShelfScrollStep5000(benchmark::State& state) {
  bench::BenchTillPage till({1920, 1080}, category());
  till.shelf.shelfCategoryProvider.set("c_drinks");
  till.settle();
  TillShelfGrid* grid = till.page->shelf()->grid();
  QScrollBar* bar = grid->verticalScrollBar();
  if (till.page->shelf()->products().size() != kProducts) state.SkipWithError("the category is not as built");
  int cards = 0;
  for (auto _ : state) {
    const int next = bar->value() + grid->viewport()->height();
    // A step that would pass the end goes back to the top instead of stopping at the last row.
    bar->setValue(next > bar->maximum() ? 0 : next);
    // The step repaints what scrolled: the grid's viewport.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // repaint() draws at once; update() would only queue the paint, and it could fall outside this
    // iteration.
    grid->viewport()->repaint();
    cards = std::max(cards, grid->liveCards());
  }
  state.counters["live_cards"] = cards;
  state.SetLabel("1920x1080, level 0, data: thumbnails");
}
BENCHMARK(BM_TillShelfScrollStep5000)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_TillShelfScrollStep5000",
                      .label = "till shelf scroll step of a screen height with paint, 5,000 products", .target = 16,
                      .unit = "ms");

}  // namespace
}  // namespace tamberlo
