/*
 * Times how long a pay sheet takes to be built and drawn into an offscreen image while a 200-line
 * cart is waiting. The till, the sheet's services and the filled cart are set up once, before the
 * timed loop, and each round makes a new sheet over that same state. Only the making, sizing and
 * drawing count; tearing the sheet down happens with the clock paused. The till keeps its files in
 * a temporary folder named by process id, so two runs at once do not share one.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QApplication>
#include <QImage>
#include <chrono>
#include <filesystem>

#include "bench/support/bare_application.hpp"
#include "bench/support/bench_targets.hpp"
#include "bench/support/bench_till.hpp"
#include "features/till/pay/pay_sheet.hpp"
#include "features/till/scan/till_key_filter.hpp"
#include "services/payments/beam_bolt_api.hpp"
#include "services/payments/edc_charge_service.hpp"
#include "services/payments/edc_settings_store.hpp"
#include "services/payments/edc_terminal_registry.hpp"
#include "services/settings/device_merchant_qr_store.hpp"
#include "services/settings/device_payment_qr_store.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;
using bench::BenchTill;

// The pay sheet's own services over the till's embedded cloud.
struct SheetServices {
  explicit SheetServices(BenchTill& till)
      : paymentQrs(till.preferences, till.fence, till.logger),
        merchantQrs(till.preferences, till.fence, paymentQrs),
        settings({.preferences = till.preferences,
                  .fence = till.fence,
                  .cloud = till.client.kit(),
                  .cloudApp = till.app,
                  .retry = till.retry,
                  .clock = till.clock,
                  .logger = till.logger}),
        charges(settings, registry, [] {}),
        beamBolt(till.client.kit(), till.scope, till.preferences, till.fence, till.loop) {}

  PaySheetServices of(BenchTill& till) {
    return {.shared = till.hub,
            .cart = till.hub.tillCartProvider(),
            .customerDisplay = till.hub.customerDisplayBridgeProvider(),
            .sound = till.hub.posSoundServiceProvider(),
            .speech = till.hub.thaiSpeechProvider(),
            .isShopOwner = till.hub.isShopOwnerProvider(),
            .logger = till.hub.logger(),
            .scheduler = till.loop,
            .paymentQrs = paymentQrs,
            .merchantQrs = merchantQrs,
            .edcCharges = charges,
            .edcTerminals = registry,
            .beamBolt = beamBolt,
            .keys = keys};
  }

  // Fields are built in this order whatever the constructor's list says: merchantQrs is handed
  // paymentQrs, and charges is handed settings and registry, so those must stay above their users.
  DevicePaymentQrStore paymentQrs;
  DeviceMerchantQrStore merchantQrs;
  EdcTerminalRegistry registry;
  EdcSettingsStore settings;
  EdcChargeService charges;
  BeamBoltApi beamBolt;
  TillKeyFilter keys;
};

// From the sheet's making to its first frame drawn, on a 200-line cart.
void BM_PaySheetOpen200Lines(benchmark::State& state) {
  bench::bareApplication();
  const fs::path folder = fs::temp_directory_path() / ("tamberlo_pay_sheet_bench_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  {
    BenchTill till(folder);
    SheetServices services(till);
    const auto products = bench::catalogue();
    till.hub.catalog.catalogIndexProvider().replaceAll(products);
    TillController& cart = till.hub.tillCartProvider();
    // Each product goes in by its first barcode, so every one needs at least one; front() on an
    // empty list is undefined.
    for (const auto& product : products) cart.scanOrAdd(product.barcodes.front());
    cart.prepareForPayment();
    // A product that was refused or merged into another line would make a smaller cart and a
    // flattering time. After the skip the timed loop runs no round.
    if (cart.state().lines.size() != static_cast<size_t>(bench::kLines)) {
      state.SkipWithError("the cart is not as built");
    }
    QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
      auto* sheet = new PaySheet(services.of(till));
      sheet->resize(1280, 720);
      // render() lays out and paints the widget straight into the image, so the sheet is never
      // shown and no window system takes part.
      sheet->render(&frame);
      benchmark::DoNotOptimize(frame.constBits());
      state.PauseTiming();
      delete sheet;
      // No Qt event loop runs here, so objects handed to deleteLater() go only when these events
      // are sent by hand. Without this and the idle run below, leftovers of one sheet would pile
      // up in the next one's time.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      till.loop.runUntilIdle();
      state.ResumeTiming();
    }
    state.SetLabel("1280 x 720, offscreen");
  }
  // Runs after the inner block has destroyed the till, so nothing in it still uses the folder.
  fs::remove_all(folder);
}
BENCHMARK(BM_PaySheetOpen200Lines)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_PaySheetOpen200Lines", .label = "pay sheet open to first frame, 200-line cart",
                      .target = 50, .unit = "ms");

}  // namespace
}  // namespace tamberlo
