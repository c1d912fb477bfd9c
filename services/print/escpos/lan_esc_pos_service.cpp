/*
 * Sends raw print jobs to network printers, with a new socket for each job, and checks whether a
 * printer answers. Jobs and checks meet through two maps under one printer key: a job waits for
 * the job recorded before it and then for a running check, while a check asked for during a job is
 * answered as busy without connecting. Bytes go out in paced chunks under several time limits, and
 * a failed print reaches the caller with its error reworded. Records are erased when their own
 * future completes.
 */
#include "services/print/escpos/lan_esc_pos_service.hpp"

#include <algorithm>

#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;

// 5000 bytes go out as 2048, 2048 and 904, with the pause before the second and the third.
constexpr size_t kChunkBytes = 2048;
constexpr auto kChunkPause = 20ms;
constexpr auto kSettleBeforeClose = 120ms;
constexpr auto kFlushLimit = 30s;
constexpr auto kCloseLimit = 4s;
constexpr auto kProbeFlushLimit = 4s;
// Counts from the end of connecting and bounds the whole transfer, since the flush limit starts
// anew with each chunk.
constexpr auto kWatchdog = 180s;
constexpr const char* kLookBeforeReprint = " · ตรวจสลิปหรือป้ายก่อนพิมพ์ซ้ำ";

std::string hostPort(const std::string& host, int port) { return host + ":" + std::to_string(port); }

bool containsAny(const std::string& text, std::initializer_list<const char*> phrases) {
  return std::any_of(phrases.begin(), phrases.end(), [&](const char* p) { return text.find(p) != std::string::npos; });
}

// Socket errors in the user's words, with the closing words of a print; a
// time-out (flush, close or watchdog) as the print time-out; others as they are.
std::exception_ptr reworded(std::exception_ptr failure, bool timedOut, const std::string& host, int port) {
  try {
    std::rethrow_exception(failure);
  } catch (const PrinterSocketError& e) {
    // The watchdog destroys the socket, which can surface here as a socket error; with the flag
    // set, that falls through to the time-out message below.
    if (!timedOut) {
      return std::make_exception_ptr(
          StateError(LanEscPosService::friendlySocketError(host, port, e.what()) + kLookBeforeReprint));
    }
  } catch (const TimeoutError&) {
  } catch (...) {
    if (!timedOut) return failure;
  }
  return std::make_exception_ptr(StateError("หมดเวลาส่งข้อมูลไป " + hostPort(host, port) + kLookBeforeReprint));
}

}  // namespace

int LanEscPosService::resolvePort(int port) { return port > 0 ? std::clamp(port, 1, 65535) : 9100; }

std::string LanEscPosService::key(const PrinterDeviceConfig& config) {
  // Trimming, lower case and the resolved port let " Printer " with port 0 and "printer" with port
  // 9100 share one queue.
  return asciiLowerCase(trimWhitespace(config.host)) + ":" + std::to_string(resolvePort(config.port));
}

std::string LanEscPosService::friendlySocketError(const std::string& host, int port, const std::string& error) {
  const std::string lower = asciiLowerCase(error);
  if (containsAny(lower, {"connection refused"})) {
    return "ปฏิเสธการเชื่อมต่อ " + hostPort(host, port) + " — ตรวจว่าเครื่องพิมพ์เปิดและพอร์ตถูก";
  }
  if (containsAny(lower, {"network is unreachable", "no route to host", "host is down"})) {
    return "หาเครื่องพิมพ์ไม่เจอ " + host + " — ตรวจว่า Wi‑Fi / LAN เดียวกับแท็บเล็ต";
  }
  if (containsAny(lower, {"timed out", "timeout"})) {
    return "หมดเวลาเชื่อมต่อ " + hostPort(host, port) + " — ตรวจ IP หรือไฟร์วอลล์";
  }
  return "เชื่อม " + hostPort(host, port) + " ไม่ได้ · " + error;
}

Future<void> LanEscPosService::printBytes(const std::vector<std::uint8_t>& bytes, const PrinterDeviceConfig& config) {
  if (bytes.empty()) return Future<void>::done();
  const std::string printerKey = key(config);
  // Read before this job takes over the record, so that each job waits for the one called just
  // before it.
  const auto previous = jobs_.find(printerKey);
  Future<void> job =
      runJob(previous == jobs_.end() ? Future<void>::done() : previous->second.future, printerKey, bytes, config);
  const std::uint64_t id = nextRecordId_++;
  jobs_.insert_or_assign(printerKey, Record<void>{id, job});
  job.onComplete([this, printerKey, id](const Future<void>&) {
    // A later job may have replaced the record by now. If job 0 ends after job 1 is recorded, the
    // ids differ and job 1 stays for the next caller to wait on.
    const auto it = jobs_.find(printerKey);
    if (it != jobs_.end() && it->second.id == id) jobs_.erase(it);
  });
  return job;
}

Future<void> LanEscPosService::runJob(Future<void> previous, std::string printerKey, std::vector<std::uint8_t> bytes,
                                      PrinterDeviceConfig config) {
  try {
    co_await previous;
  } catch (...) {
    // Reported to its own caller.
  }
  // Looked up only after the wait for the earlier job. The future is copied because the check's
  // completion erases its record.
  const auto probe = probes_.find(printerKey);
  if (probe != probes_.end()) {
    const Future<PrinterProbeResult> running = probe->second.future;
    co_await running;
  }
  co_await send(std::move(bytes), trimWhitespace(config.host), resolvePort(config.port));
}

Future<void> LanEscPosService::send(std::vector<std::uint8_t> bytes, std::string host, int port) {
  if (host.empty()) throw StateError("ยังไม่ได้ตั้ง IP เครื่องพิมพ์");
  const std::shared_ptr<PrinterSocket> socket = sockets_();
  // Shared with the watchdog's callback, which holds its own references to the flag and the
  // socket.
  const auto timedOut = std::make_shared<bool>(false);
  TimerHandle watchdog;
  std::exception_ptr failure;
  try {
    co_await socket->connect(host, port);
    watchdog = scheduler_.after(kWatchdog, [socket, timedOut] {
      *timedOut = true;
      socket->destroy();
    });
    for (size_t at = 0; at < bytes.size(); at += kChunkBytes) {
      if (at > 0) co_await delayFor(scheduler_, kChunkPause);
      // The watchdog may fire during a pause, when no write is pending that could fail.
      if (*timedOut) throw TimeoutError("printer watchdog");
      std::vector<std::uint8_t> chunk(bytes.begin() + at, bytes.begin() + std::min(at + kChunkBytes, bytes.size()));
      co_await withTimeout(scheduler_, socket->writeAndFlush(std::move(chunk)), kFlushLimit, "printer flush");
    }
    co_await delayFor(scheduler_, kSettleBeforeClose);
    if (*timedOut) throw TimeoutError("printer watchdog");
    co_await withTimeout(scheduler_, socket->close(), kCloseLimit, "printer close");
  } catch (...) {
    failure = std::current_exception();
  }
  // Reached after success and failure alike, so the timer and the connection are released before
  // the error is rethrown.
  watchdog.cancel();
  socket->destroy();
  if (failure) std::rethrow_exception(reworded(failure, *timedOut, host, port));
}

Future<PrinterProbeResult> LanEscPosService::probe(const PrinterDeviceConfig& config) {
  const std::string printerKey = key(config);
  // A recorded job may still be waiting for an earlier one; the printer counts as busy then too.
  if (jobs_.contains(printerKey)) {
    return Future<PrinterProbeResult>::value({PrinterLinkStatus::checking, "กำลังใช้งานเครื่องพิมพ์"});
  }
  if (const auto running = probes_.find(printerKey); running != probes_.end()) return running->second.future;
  Future<PrinterProbeResult> started = check(trimWhitespace(config.host), resolvePort(config.port));
  const std::uint64_t id = nextRecordId_++;
  probes_.insert_or_assign(printerKey, Record<PrinterProbeResult>{id, started});
  started.onComplete([this, printerKey, id](const Future<PrinterProbeResult>&) {
    const auto it = probes_.find(printerKey);
    if (it != probes_.end() && it->second.id == id) probes_.erase(it);
  });
  return started;
}

Future<PrinterProbeResult> LanEscPosService::check(std::string host, int port) {
  if (host.empty()) co_return PrinterProbeResult{PrinterLinkStatus::offline, "กรุณาระบุ IP หรือชื่อโฮสต์"};
  const std::shared_ptr<PrinterSocket> socket = sockets_();
  PrinterProbeResult result{PrinterLinkStatus::online, "เชื่อมต่อ LAN ได้ · " + hostPort(host, port)};
  try {
    co_await socket->connect(host, port);
    // An empty write prints nothing; with QtPrinterSocket it only confirms that the socket is
    // connected.
    co_await withTimeout(scheduler_, socket->writeAndFlush({}), kProbeFlushLimit, "printer probe flush");
  } catch (const PrinterSocketError& e) {
    result = {PrinterLinkStatus::offline, friendlySocketError(host, port, e.what())};
  } catch (const TimeoutError&) {
    result = {PrinterLinkStatus::offline, "หมดเวลาเชื่อมต่อ " + hostPort(host, port) + " — ตรวจ IP / Wi‑Fi เดียวกัน"};
  } catch (const std::exception& e) {
    // Other standard exceptions become an offline result too, so the caller gets an answer rather
    // than a failed future.
    result = {PrinterLinkStatus::offline, std::string("เชื่อม LAN ไม่สำเร็จ: ") + e.what()};
  }
  socket->destroy();
  co_return result;
}

}  // namespace tamberlo
