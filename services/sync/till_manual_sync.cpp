/*
 * Runs one manual sync of the signed-in shop as a coroutine, and builds its bill step. A run takes
 * a snapshot of the waiting bills, moves the phase to syncing, runs the steps once App Check is
 * ready, then counts the bills still waiting to choose between the ok and error phases. The bill
 * step and the run share the sentBills counter, which the final notice reads. After a wait the
 * page, and before details are given the session too, are checked again.
 */
#include "services/sync/till_manual_sync.hpp"

#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "services/sync/sale_queue.hpp"

namespace tamberlo {
namespace {

constexpr const char* kAppCheckStep = "ยืนยันแอป";

// Bills sold by "demo" are left out, so they are neither sent nor counted as left over.
std::vector<Sale> tillSyncWaitingBills(MemorySaleQueue& queue, const std::string& storeId) {
  std::vector<Sale> bills;
  for (const auto& sale : queue.forStore(storeId)) {
    if (sale && !sale->cloudSynced && sale->soldBy != "demo") bills.push_back(*sale);
  }
  return bills;
}

bool syncPageShown(const TillManualSyncParts& c) { return !c.shown || c.shown(); }

// Notices reach only a page still shown.
void tellSyncPage(const TillManualSyncParts& c, std::string text, std::chrono::milliseconds duration) {
  if (c.notify && syncPageShown(c)) c.notify({std::move(text), duration});
}

void setSyncPhase(StateHolder<TillSyncUi>& holder, TillSyncPhase phase, std::optional<DateTime> lastSync) {
  holder.set({phase, lastSync});
}

}  // namespace

// Takes its parts by value: the page may be gone before the sync ends.
Future<TillSyncAnswer> runTillManualSync(TillManualSyncParts c) {
  // The parts hold references, so taking them by value copies only the callbacks; the holders,
  // queue, catalogue and scheduler must outlive the sync.
  StateHolder<TillSyncUi>& phase = c.phase;
  const auto session = c.session.value();
  if (!session) co_return TillSyncAnswer{};
  const std::string storeId = session->storeId;
  MemorySaleQueue& queue = c.queue;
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
  TillSyncRun run{.session = *session, .toSend = tillSyncWaitingBills(queue, storeId), .mounted = [shown = c.shown] {
                    return !shown || shown();
                  }};
  // No wait stands between this check and the set below, so of two presses that both waited on the
  // device-only check, only the first goes on.
  if (phase.value().phase == TillSyncPhase::syncing) co_return TillSyncAnswer{};
  phase.set(phase.value().copyWith());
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
    // The report starts with App Check as its failed step and is replaced only when the steps run,
    // so an unready app still has a reason to show.
    ManualSyncReport report({{kAppCheckStep, "ยังไม่ผ่านการยืนยันแอป จึงยังไม่เริ่มส่งข้อมูล"}});
    if (ready) {
      ManualSyncSteps steps = c.steps ? c.steps(run) : ManualSyncSteps{};
      report = co_await runManualSync(c.scheduler, std::move(steps));
    }
    touchCatalog(c.catalog);
    if (c.applyCachedImages) {
      // A failed or slow picture restore is only logged; it does not change the report, and the
      // wait for it ends after three seconds.
      std::exception_ptr restoreFailure;
      try {
        Future<int> restoring = withTimeout(c.scheduler, c.applyCachedImages(run.mounted), std::chrono::seconds(3),
                                            "sync image cache restore");
        co_await restoring;
      } catch (...) {
        restoreFailure = std::current_exception();
      }
      if (restoreFailure) c.logger.debug("sync image cache restore failed: " + errorText(restoreFailure));
    }
    if (syncPageShown(c)) {
      // Counted afresh from the queue, so a bill sold during the sync is included: with 3 bills
      // sent and one new sale, left is 1 although sentBills is 3.
      const int left = int(tillSyncWaitingBills(queue, storeId).size());
      const bool complete = report.complete(left);
      const auto lastSync = phase.value().lastSync;
      if (complete) {
        setSyncPhase(phase, TillSyncPhase::ok, c.clock.now());
        tellSyncPage(c,
                     run.toSend.empty() ? std::string("ซิงค์ข้อมูลร้านสำเร็จ")
                                        : "ซิงค์ข้อมูลร้านสำเร็จ · ส่ง " + std::to_string(*run.sentBills) + " บิล",
                     std::chrono::seconds(3));
        if (c.autoSyncImages) {
          // The pull is not awaited and may end after this coroutine and its parts are gone, so
          // the handler captures the logger itself, not c.
          Logger& logger = c.logger;
          c.autoSyncImages(run.mounted, std::chrono::milliseconds(0), true)
              .onError([&logger](std::exception_ptr error) {
                logger.debug("background image pull failed: " + errorText(error));
                return AutoImageSyncResult{};
              });
        }
      } else {
        setSyncPhase(phase, TillSyncPhase::error, lastSync);
        const std::string message = report.failureMessage(left);
        tellSyncPage(c, message, std::chrono::seconds(3));
        bool readyAgain = false;
        if (c.sources.ensureAppCheckReady) readyAgain = co_await c.sources.ensureAppCheckReady();
        // The session is read again after the wait, so one shop's failure details are not handed
        // over once another shop has signed in.
        const auto now = c.session.value();
        if (syncPageShown(c) && now && now->storeId == storeId) {
          answer.details =
              TillSyncDetails{.appCheckReady = readyAgain,
                              .appCheck = c.sources.appCheckStatus ? c.sources.appCheckStatus() : AppCheckStatus{},
                              .failure = message};
        }
      }
    }
  } catch (...) {
    // C++ allows no co_await inside a catch handler, so the exception is kept and the pending
    // bills are read after the block.
    failure = std::current_exception();
  }
  if (failure) {
    c.logger.debug("sync failed: " + errorText(failure));
    if (syncPageShown(c)) {
      std::vector<SaleRow> unsent;
      try {
        unsent = co_await queue.pending();
      } catch (...) {
        // A failed read leaves unsent empty, and the notice falls back to the plain retry text.
        c.logger.debug("sync pending read failed: " + errorText(std::current_exception()));
      }
      setSyncPhase(phase, TillSyncPhase::error, phase.value().lastSync);
      tellSyncPage(c,
                   unsent.empty() ? std::string("ซิงค์ไม่สำเร็จ — ลองใหม่")
                                  : "อินเทอร์เน็ตยังใช้ไม่ได้ — เก็บ " + std::to_string(unsent.size()) + " บิลไว้ในเครื่อง",
                   std::chrono::seconds(3));
    }
  }
  // When the page is gone, neither branch above has set a final phase. Left at syncing, the holder
  // would make each later press return early.
  if (phase.value().phase == TillSyncPhase::syncing) {
    setSyncPhase(phase, TillSyncPhase::error, phase.value().lastSync);
  }
  co_return answer;
}

std::function<Future<void>()> tillBillStep(MemorySaleQueue& queue, const TillSyncSources& sources,
                                           const TillSyncRun& run) {
  // The step copies the sources, bills and shared counter, so the run may go away first; only the
  // queue is held by reference.
  return [&queue, sources, storeId = run.session.storeId, toSend = run.toSend, sent = run.sentBills]() -> Future<void> {
    if (toSend.empty()) return sources.pullSales(storeId).then([](int) {});
    return sources.pushSales(toSend).then(
        [&queue, sources, storeId, toSend, sent](const std::vector<std::string>& written) {
          // Written bills are marked before the shortfall is raised, so partial progress is kept.
          // With 5 to send and 3 written, 3 are marked, sentBills is 3, and the StateError skips
          // the pull.
          queue.markSyncedMany(written, storeId, toSend);
          *sent = int(written.size());
          if (written.size() < toSend.size()) throw StateError("บิลยังส่งไม่ครบ");
          return sources.pullSales(storeId).then([](int) {});
        });
  };
}

}  // namespace tamberlo
