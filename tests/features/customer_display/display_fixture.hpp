/*
 * Sets up a display page that runs on in-memory storage, logging and a fixed clock, and offers
 * helpers to read its texts and make pictures. A test may change the settings or reduced motion
 * first, then calls mount(), and from then on push() sends snapshots through the bridge, which the
 * page follows. Both calls settle the harness, so textsUnder and textOf can read the widgets
 * straight after.
 */
#pragma once

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QStringList>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/shop_services_composition.hpp"
#include "features/customer_display/customer_display_page.hpp"
#include "features/customer_display/customer_display_services.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "tests/support/open_fence.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/text/elided_label.hpp"

namespace tamberlo::testing {

// Every text shown under a widget, labels and elided labels alike.
inline QStringList textsUnder(const QWidget* root) {
  // Plain labels come first and elided ones after them, so the order is not that of the screen.
  // Empty plain labels are dropped, but empty elided ones are kept.
  QStringList texts;
  for (const auto* label : root->findChildren<QLabel*>()) {
    if (label->isVisibleTo(root->window()) && !label->text().isEmpty()) texts << label->text();
  }
  for (const auto* label : root->findChildren<ElidedLabel*>()) {
    if (label->isVisibleTo(root->window())) texts << label->text();
  }
  return texts;
}

// Takes the first match and does not ask whether it is visible. A missing label gives a marker
// text, so a comparison fails readably instead of reading through a null pointer.
inline std::string textOf(const QWidget* root, const char* objectName) {
  if (const auto* label = root->findChild<QLabel*>(objectName)) return label->text().toStdString();
  if (const auto* label = root->findChild<ElidedLabel*>(objectName)) return label->text().toStdString();
  return "<none>";
}

// The device's payment QR pictures, answered when the test says.
struct FakePaymentQrs {
  std::vector<std::pair<std::string, std::string>> calls;
  std::map<std::string, Promise<std::optional<Bytes>>> pending;  // by channel

  PaymentQrLookup lookup() {
    // The function holds a pointer to this fake, so the fake must stay in place for as long as the
    // page may ask.
    return [this](std::string channel, std::string store) {
      calls.emplace_back(channel, store);
      // A second request for the same channel replaces the promise, so answer() then reaches only
      // the latest one.
      pending[channel] = Promise<std::optional<Bytes>>();
      return pending[channel].future();
    };
  }
  // Throws if the channel has not been asked for yet, so the page must have made its request
  // first.
  void answer(const std::string& channel, std::optional<Bytes> picture) { pending.at(channel).setValue(picture); }
};

// A display page over an in-memory bridge, the built-in settings and a
// window of the display's size.
class DisplayFixture {
 public:
  explicit DisplayFixture(QSize size = {1280, 720})
      : harness(size), bridge(prefs, fence.fence, harness.scheduler(), clock, logger, channels) {}

  CustomerDisplayServices services() { return {harness.scheduler(), clock, testAssets(), qrs.lookup(), reducedMotion}; }
  CustomerDisplayPage* mount() {
    page = harness.mount(new CustomerDisplayPage(bridge, settings, services()));
    harness.settle();
    return page;
  }
  void push(const CustomerDisplaySnapshot& snapshot) {
    bridge.pushLean(snapshot);
    harness.settle();
  }

  WidgetHarness harness;
  OpenFence fence;
  MemoryPreferences prefs;
  MemoryLogger logger;
  MethodChannels channels;
  FixedClock clock{DateTime::utc(2026, 12, 15, 3, 5, 0)};
  // Members are built in the order they are declared, so this has to stay below the harness,
  // fence, prefs, logger, channels and clock that its constructor is given.
  LocalCustomerDisplayBridge bridge;
  StateHolder<ShopSettings> settings{builtInShopSettings()};
  StateHolder<bool> reducedMotion{false};
  FakePaymentQrs qrs;
  // Null until mount() has run.
  CustomerDisplayPage* page = nullptr;
};

// A small picture of one colour, PNG encoded.
inline Bytes pngOf(QColor colour, QSize size = {64, 40}) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray data;
  // The buffer writes into data, which is why the encoded bytes are copied out of data at the end.
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return Bytes(data.begin(), data.end());
}

}  // namespace tamberlo::testing
