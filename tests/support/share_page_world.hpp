#pragma once
// The accounting-share pages over a till hub whose record stores reach an
// embedded cloud, with scripted file pick and save.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "app/hub_page_parts.hpp"
#include "app/shop_services_composition.hpp"
#include "app/staff_access_over.hpp"
#include "core/io/text_files.hpp"
#include "core/shell_errors.hpp"
#include "platform/async/background_work.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "tests/support/open_fence.hpp"
#include "tests/support/store_world.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/notices/pos_notice_card.hpp"
#include "ui/notices/pos_notice_host.hpp"

namespace tamberlo::testing {

class SharePageWorld {
 public:
  static constexpr const char* kShop = "0812223333";

  explicit SharePageWorld(QSize size = {1280, 720}) : harness(size, WindowMetrics{.size = QSizeF(size)}) {
    hub.attachStoreCloud(cloud.a.cloud, cloud.a.listSync, [] { return nullptr; });
  }
  ~SharePageWorld() {
    while (harness.navigator().depth() > 0) harness.navigator().remove(harness.navigator().top());
    harness.settle();
    // A save still on a worker answers into the stores: it lands while they
    // are here, not in the harness's last settle after they are gone.
    waitForBackgroundWork(&harness.scheduler());
    waitForBackgroundWork(&cloud.loop);
    cloud.loop.runUntilIdle();
    harness.settle();
  }

  void signIn(const std::string& shop = kShop) {
    hub.sessionProvider.set(StoreSession{.storeId = shop,
                                         .storeName = "ร้านป้าแดง",
                                         .staffId = "st_1",
                                         .staffName = "แก้ว",
                                         .staffRole = StaffRole::owner});
  }

  // The signed-in staff member's rights as the back-office pages check them.
  StaffAccess staffAccess() { return staffAccessOver(hub); }

  TextFiles files() {
    return {.pick = [this]() -> Future<PickedText> {
              if (!pickAnswer) return Future<PickedText>::failed(StateError("เลือกไฟล์ไม่สำเร็จ"));
              return Future<PickedText>::value(std::make_shared<const std::string>(*pickAnswer));
            },
            .download = [this](std::string name, std::string text) -> Future<std::optional<std::string>> {
              downloads.emplace_back(name, text);
              return Future<std::optional<std::string>>::value(saveAnswer ? std::optional(name) : std::nullopt);
            }};
  }

  // Moves both loops on, giving workers real time, until `done` holds.
  bool runUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      cloud.loop.advance(std::chrono::milliseconds(50));
      harness.advance(std::chrono::milliseconds(20));
      if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return done();
  }
  // What workers still owe the loops is posted before the next round,
  // however busy the machine.
  void settleFor(int rounds = 40) {
    for (int i = 0; i < rounds; ++i) {
      cloud.loop.advance(std::chrono::milliseconds(100));
      harness.advance(std::chrono::milliseconds(20));
      waitForBackgroundWork(&cloud.loop);
      waitForBackgroundWork(&harness.scheduler());
    }
  }
  template <class W>
  W* find(const char* name) {
    return harness.window().findChild<W*>(name);
  }
  // The visible one of that name, on the top page.
  template <class W>
  W* visible(const char* name) {
    for (W* w : harness.window().findChildren<W*>(name)) {
      if (w->isVisible()) return w;
    }
    return nullptr;
  }
  QString noticeText() {
    PosNoticeCard* card = harness.notices().currentCard();
    return card ? card->content()->text() : QString();
  }

  WidgetHarness harness;
  StoreWorld cloud;
  MemoryLogger logger;
  ShopServicesComposition hub{cloud.a.preferences, cloud.a.fence, harness.scheduler(), cloud.clock, logger};
  std::optional<std::string> pickAnswer;
  bool saveAnswer = true;
  std::vector<std::pair<std::string, std::string>> downloads;
};

}  // namespace tamberlo::testing
