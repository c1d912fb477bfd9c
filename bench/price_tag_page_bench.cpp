/*
 * Measures how quickly the price-tag page answers typing when the catalogue holds 100,000
 * products. It fills a till's catalogue, builds one page over it and draws that page once, then
 * sends key presses straight to the search field and redraws after each. The same page serves all
 * rounds, with the field emptied between them. The slowest single key over the whole run is
 * published as a counter, and the target at the end is checked against that counter rather than
 * the average round.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <chrono>
#include <filesystem>

#include "bench/support/bare_application.hpp"
#include "bench/support/bench_targets.hpp"
#include "bench/support/bench_till.hpp"
#include "core/io/file_dialogs.hpp"
#include "features/admin/price_tags/admin_price_tags_page.hpp"
#include "services/print/pdf/pdf_print_dialog.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;
using bench::BenchTill;
using Ms = std::chrono::duration<double, std::milli>;

constexpr int kTagProducts = 100'000;

std::vector<Product> tagProducts() {
  std::vector<Product> all;
  all.reserve(kTagProducts);
  for (int i = 0; i < kTagProducts; ++i) {
    Product p;
    p.id = "p_" + std::to_string(i);
    p.name = "น้ำดื่ม ขวด " + std::to_string(i);
    p.price = 10 + i % 90;
    // Thirteen digits, one barcode per product: product 12 gets 8850000000012.
    p.barcodes = {std::to_string(8850000000000LL + i)};
    all.push_back(std::move(p));
  }
  return all;
}

// Fills the page's file dialog slot without opening a window. Both calls answer at once with no
// file, so nothing could wait on a person.
class UnusedFileDialogs : public FileDialogs {
 public:
  Future<std::optional<PickedFile>> pickFile(FilePickRequest) override {
    return Future<std::optional<PickedFile>>::value(std::nullopt);
  }
  Future<std::optional<std::string>> saveFile(FileSaveRequest) override {
    return Future<std::optional<std::string>>::value(std::nullopt);
  }
};

class UnusedPrintDialog : public PdfPrintDialog {
 public:
  // Answers false at once, without showing a dialog.
  Future<bool> print(std::vector<std::uint8_t>, PdfPrintSetup) override { return Future<bool>::value(false); }
};

// One key typed into the search of a page over 100,000 products: the list's
// rebuild with its repaint; the figure is the slowest key.
void BM_PriceTagPageKeystroke(benchmark::State& state) {
  bench::bareApplication();
  const fs::path folder = fs::temp_directory_path() / ("tamberlo_price_tags_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  {
    BenchTill till(folder);
    till.hub.catalog.catalogIndexProvider().replaceAll(tagProducts());
    touchCatalog(till.hub.catalog);
    UnusedFileDialogs files;
    UnusedPrintDialog printDialog;
    AdminPriceTagsPage page({.shared = till.hub,
                             .niimbot = till.hub.niimbotStickerPrinterProvider(),
                             .direct = till.hub.directStickerPrinterProvider(),
                             .scheduler = till.loop,
                             .fileDialogs = files,
                             .printDialog = printDialog,
                             .push = [](const std::string&) {}});
    page.resize(1280, 720);
    page.show();
    QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
    // Draws once before the loop, so the first layout and paint are not charged to the first key.
    page.render(&frame);
    QLineEdit* search = page.searchField();
    // Kept across rounds and only ever raised, so one slow key anywhere in the run decides the
    // figure.
    double worst = 0;
    for (auto _ : state) {
      state.PauseTiming();
      // Emptying the field is outside both the benchmark's time and the worst key, and makes each
      // round type the same "n", "n1", "n12".
      search->clear();
      state.ResumeTiming();
      for (const char key : {'n', '1', '2'}) {
        const auto start = std::chrono::steady_clock::now();
        // Digits are offset from Key_0, so '1' gives Key_0 + 1, which is Key_1. The line edit
        // inserts the event's text, not its code, so both must name the same key.
        const int code = key == 'n' ? Qt::Key_N : Qt::Key_0 + (key - '0');
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(QChar(key)));
        // sendEvent() returns only after the field has handled the key, so the drawing that
        // follows already sees the new text.
        QCoreApplication::sendEvent(search, &press);
        page.render(&frame);
        worst = std::max(worst, Ms(std::chrono::steady_clock::now() - start).count());
      }
      benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["worst_key_ms"] = worst;
    state.SetLabel("100,000 products, 1280 x 720, offscreen");
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_PriceTagPageKeystroke)->Unit(benchmark::kMillisecond);
// The counter name must match the one set in the benchmark.
TAMBERLO_BENCH_TARGET(.benchmark = "BM_PriceTagPageKeystroke",
                      .label = "price-tag page: slowest key's list rebuild with repaint, 100,000 products",
                      .counter = "worst_key_ms", .target = 16, .unit = "ms");

}  // namespace
}  // namespace tamberlo
