#include "features/till/header/till_sync_data.hpp"

#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "features/hub/till_providers.hpp"
#include "features/till/header/till_sync_steps.hpp"

namespace tamberlo {
namespace {

constexpr const char* kAppCheckStep = "ยืนยันแอป";

std::vector<Sale> waitingBills(MemorySaleQueue& queue, const std::string& storeId) {
  std::vector<Sale> bills;
  for (const auto& sale : queue.forStore(storeId)) {
    if (sale && !sale->cloudSynced && sale->soldBy != "demo") bills.push_back(*sale);
  }
  return bills;
}

bool syncPageShown(const TillSyncData& c) { return !c.shown || c.shown(); }

// Notices reach only a page still shown.
void tellSyncPage(const TillSyncData& c, std::string text, std::chrono::milliseconds duration) {
  if (c.notify && syncPageShown(c)) c.notify({std::move(text), duration});
}

void setPhase(TillProviders& hub, TillSyncPhase phase, std::optional<DateTime> lastSync) {
  hub.tillSyncUiProvider.set({phase, std::move(lastSync)});
}

}  // namespace

Future<TillSyncAnswer> syncTillData(const TillSyncData& given) {
  const TillSyncData c = given;
  TillProviders& hub = c.hub;
  const auto session = hub.sessionProvider.value();
  if (!session) co_return TillSyncAnswer{};
  const std::string storeId = session->storeId;
  MemorySaleQueue& queue = hub.saleQueueProvider();
  bool deviceOnly = false;
  if (c.sources.isDeviceOnly) deviceOnly = co_await c.sources.isDeviceOnly(storeId);
  if (deviceOnly) {
    co_await queue.flushPersist();
    tellSyncPage(c, "ร้านนี้ใช้บนเครื่องนี้ ข้อมูลยังไม่เชื่อมคลาวด์หรือเครื่องอื่น", std::chrono::seconds(3));
    co_return TillSyncAnswer{};
  }
  if (DemoShop::isDemo(storeId)) {
    co_await queue.flushPersist();
    tellSyncPage(c, "โหมดเดโม่ · บันทึกข้อมูลในเครื่องนี้ ไม่ส่งข้อมูลทดลองขึ้นคลาวด์", std::chrono::seconds(3));
    co_return TillSyncAnswer{};
  }
  TillSyncRun run{.session = *session, .toSend = waitingBills(queue, storeId), .mounted = [shown = c.shown] {
                    return !shown || shown();
                  }};
  if (hub.tillSyncUiProvider.value().phase == TillSyncPhase::syncing) co_return TillSyncAnswer{};
  hub.tillSyncUiProvider.set(hub.tillSyncUiProvider.value().copyWith());
  tellSyncPage(c,
               run.toSend.empty() ? std::string("กำลังซิงค์… บิล / ชั้นวาง / ข้อมูลร้าน")
                                  : "กำลังซิงค์ " + std::to_string(run.toSend.size()) + " บิลที่รอส่ง…",
               std::chrono::seconds(2));
  *run.sentBills = 0;
  TillSyncAnswer answer;
  std::exception_ptr failure;
  try {
    bool ready = false;
    if (c.sources.ensureAppCheckReady) ready = co_await c.sources.ensureAppCheckReady();
    ManualSyncReport report({{kAppCheckStep, "ยังไม่ผ่านการยืนยันแอป จึงยังไม่เริ่มส่งข้อมูล"}});
    if (ready) {
      ManualSyncSteps steps = c.sources.steps ? c.sources.steps(run) : tillSyncSteps(hub, c.shelf, c.sources, run);
      report = co_await runManualSync(c.scheduler, std::move(steps));
    }
    touchCatalog(hub.catalog);
    if (c.centralImages.applyCached) {
      std::exception_ptr restoreFailure;
      try {
        Future<int> restoring = withTimeout(c.scheduler, c.centralImages.applyCached(run.mounted),
                                            std::chrono::seconds(3), "sync image cache restore");
        co_await restoring;
      } catch (...) {
        restoreFailure = std::current_exception();
      }
      if (restoreFailure) c.logger.debug("sync image cache restore failed: " + errorText(restoreFailure));
    }
    if (syncPageShown(c)) {
      const int left = int(waitingBills(queue, storeId).size());
      const bool complete = report.complete(left);
      const auto lastSync = hub.tillSyncUiProvider.value().lastSync;
      if (complete) {
        setPhase(hub, TillSyncPhase::ok, hub.clock().now());
        tellSyncPage(c,
                     run.toSend.empty() ? std::string("ซิงค์ข้อมูลร้านสำเร็จ")
                                        : "ซิงค์ข้อมูลร้านสำเร็จ · ส่ง " + std::to_string(*run.sentBills) + " บิล",
                     std::chrono::seconds(3));
        if (c.centralImages.autoSync) {
          Logger& logger = c.logger;
          c.centralImages.autoSync(run.mounted, std::chrono::milliseconds(0), true)
              .onError([&logger](std::exception_ptr error) {
                logger.debug("background image pull failed: " + errorText(error));
                return AutoImageSyncResult{};
              });
        }
      } else {
        setPhase(hub, TillSyncPhase::error, lastSync);
        const std::string message = report.failureMessage(left);
        tellSyncPage(c, message, std::chrono::seconds(3));
        bool readyAgain = false;
        if (c.sources.ensureAppCheckReady) readyAgain = co_await c.sources.ensureAppCheckReady();
        const auto now = hub.sessionProvider.value();
        if (syncPageShown(c) && now && now->storeId == storeId) {
          answer.details =
              TillSyncDetails{.appCheckReady = readyAgain,
                              .appCheck = c.sources.appCheckStatus ? c.sources.appCheckStatus() : AppCheckStatus{},
                              .failure = message};
        }
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    c.logger.debug("sync failed: " + errorText(failure));
    if (syncPageShown(c)) {
      std::vector<SaleRow> unsent;
      try {
        unsent = co_await queue.pending();
      } catch (...) {
        c.logger.debug("sync pending read failed: " + errorText(std::current_exception()));
      }
      setPhase(hub, TillSyncPhase::error, hub.tillSyncUiProvider.value().lastSync);
      tellSyncPage(c,
                   unsent.empty() ? std::string("ซิงค์ไม่สำเร็จ — ลองใหม่")
                                  : "อินเทอร์เน็ตยังใช้ไม่ได้ — เก็บ " + std::to_string(unsent.size()) + " บิลไว้ในเครื่อง",
                   std::chrono::seconds(3));
    }
  }
  if (hub.tillSyncUiProvider.value().phase == TillSyncPhase::syncing) {
    setPhase(hub, TillSyncPhase::error, hub.tillSyncUiProvider.value().lastSync);
  }
  co_return answer;
}

}  // namespace tamberlo
