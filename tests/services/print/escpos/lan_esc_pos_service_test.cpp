/*
 * Runs the LAN print service, and the probe, transport and cash drawer built on it, against
 * scripted sockets in virtual time. A script says how the printer behaves, the scheduler moves the
 * clock, and the log records connects, writes and closes with the bytes received. Tests start a
 * job or check, advance the clock past the limit in question, then read the future and the log.
 * Nothing happens on a timer until the scheduler is advanced, so the order of these steps matters.
 */
#include "services/print/escpos/lan_esc_pos_service.hpp"

#include <gtest/gtest.h>

#include "core/error_text.hpp"
#include "services/print/escpos/cash_drawer_service.hpp"
#include "services/print/escpos/esc_pos_transport.hpp"
#include "services/print/escpos/printer_probe.hpp"
#include "tests/services/print/scripted_printer_socket.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::SocketLog;
using testing::SocketScript;

// An enabled printer on the usual raw printing port; tests pass blanks or port 0 to see how the
// service normalises them.
PrinterDeviceConfig lanPrinter(std::string host = "192.168.1.50", int port = 9100) {
  PrinterDeviceConfig config;
  config.enabled = true;
  config.host = std::move(host);
  config.port = port;
  return config;
}

std::vector<std::uint8_t> bytesOf(size_t count, std::uint8_t value = 7) {
  return std::vector<std::uint8_t>(count, value);
}

// A future still waiting also reads as "ok", since it has no error yet; where that matters, tests
// look at isDone() or the log as well.
std::string failureOf(const Future<void>& f) { return f.hasError() ? errorText(f.exception()) : "ok"; }

// The service is built from the scheduler and the log, so both are declared before it: members are
// constructed in this order and destroyed in reverse.
struct World {
  explicit World(SocketScript script = {}) : service(scheduler, testing::scriptedSockets(scheduler, log, script)) {}
  ManualScheduler scheduler;
  SocketLog log;
  LanEscPosService service;
};

TEST(LanEscPosServiceTest, SendsInChunksWithPausesThenClosesAfter120ms) {
  World world;
  // The blanks around the host are trimmed and port 0 becomes 9100, as the connect event shows.
  const auto job = world.service.printBytes(bytesOf(5000), lanPrinter(" 192.168.1.50 ", 0));
  world.scheduler.advance(1s);
  ASSERT_EQ(failureOf(job), "ok");
  // 5000 bytes go as 2048 + 2048 + 904 with 20 ms between chunks; the last leaves at 40 ms, so the
  // close comes at 40 + 120 = 160 ms.
  EXPECT_EQ(world.log.events, (std::vector<std::string>{"connect 192.168.1.50:9100", "write 2048 @0", "write 2048 @20",
                                                        "write 904 @40", "close @160", "destroy"}));
  EXPECT_EQ(world.log.received.size(), 5000u);
}

TEST(LanEscPosServiceTest, EmptyBytesNeverConnectEvenWithoutHost) {
  World world;
  const auto job = world.service.printBytes({}, lanPrinter(""));
  // Done before the clock moves: the empty job is settled ahead of the host check, which would
  // have failed it.
  EXPECT_TRUE(job.isDone());
  EXPECT_EQ(failureOf(job), "ok");
  EXPECT_EQ(world.log.connects, 0);
}

TEST(LanEscPosServiceTest, JobsToOnePrinterRunInCallOrderAndAFailureFreesTheNext) {
  World world;
  std::vector<std::string> order;
  // The same printer by another spelling of host and port.
  const auto first = world.service.printBytes(bytesOf(3000, 1), lanPrinter("PRINTER.local", 9100));
  // Case, blanks and port 0 are evened out before the queue is chosen, so this job waits behind
  // the first. With separate queues the two slips could mix on paper.
  const auto second = world.service.printBytes(bytesOf(10, 2), lanPrinter(" printer.local ", 0));
  first.onComplete([&](const auto&) { order.push_back("first"); });
  second.onComplete([&](const auto&) { order.push_back("second"); });
  world.scheduler.advance(1s);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  ASSERT_EQ(world.log.received.size(), 3010u);
  // Byte 2999 is the last of the first job and byte 3000 the first of the second, so the streams
  // did not interleave.
  EXPECT_EQ(world.log.received[2999], 1);
  EXPECT_EQ(world.log.received[3000], 2);

  // A job without a host fails but must not block its queue: the one behind it gets its own error,
  // and a job to another printer goes through.
  World failing;
  const auto broken = failing.service.printBytes(bytesOf(10), lanPrinter(""));
  const auto next = failing.service.printBytes(bytesOf(10), lanPrinter(""));
  const auto other = failing.service.printBytes(bytesOf(10), lanPrinter("10.0.0.9"));
  failing.scheduler.advance(1s);
  EXPECT_EQ(failureOf(broken), "ยังไม่ได้ตั้ง IP เครื่องพิมพ์");
  EXPECT_EQ(failureOf(next), "ยังไม่ได้ตั้ง IP เครื่องพิมพ์");
  EXPECT_EQ(failureOf(other), "ok");
}

// One script, two texts: what a print job reports and what a connection check reports for the same
// failure.
struct FailureCase {
  const char* name;
  SocketScript script;
  std::string print;
  std::string check;
};

TEST(LanEscPosServiceTest, SocketFailuresInTheUsersWords) {
  // Added to print failures only, because part of the slip may already be on paper; a check prints
  // nothing.
  const std::string hint = " · ตรวจสลิปหรือป้ายก่อนพิมพ์ซ้ำ";
  const FailureCase cases[] = {
      {"refused",
       {.connectError = "Connection refused"},
       "ปฏิเสธการเชื่อมต่อ 192.168.1.50:9100 — ตรวจว่าเครื่องพิมพ์เปิดและพอร์ตถูก" + hint,
       "ปฏิเสธการเชื่อมต่อ 192.168.1.50:9100 — ตรวจว่าเครื่องพิมพ์เปิดและพอร์ตถูก"},
      {"unreachable",
       {.connectError = "No route to host"},
       "หาเครื่องพิมพ์ไม่เจอ 192.168.1.50 — ตรวจว่า Wi‑Fi / LAN เดียวกับแท็บเล็ต" + hint,
       "หาเครื่องพิมพ์ไม่เจอ 192.168.1.50 — ตรวจว่า Wi‑Fi / LAN เดียวกับแท็บเล็ต"},
      {"connect timed out",
       {.connectError = "Connection timed out"},
       "หมดเวลาเชื่อมต่อ 192.168.1.50:9100 — ตรวจ IP หรือไฟร์วอลล์" + hint,
       "หมดเวลาเชื่อมต่อ 192.168.1.50:9100 — ตรวจ IP หรือไฟร์วอลล์"},
      {"other",
       {.connectError = "Host not found"},
       "เชื่อม 192.168.1.50:9100 ไม่ได้ · Host not found" + hint,
       "เชื่อม 192.168.1.50:9100 ไม่ได้ · Host not found"},
      {"flush hangs",
       {.writeHangs = true},
       "หมดเวลาส่งข้อมูลไป 192.168.1.50:9100" + hint,
       "หมดเวลาเชื่อมต่อ 192.168.1.50:9100 — ตรวจ IP / Wi‑Fi เดียวกัน"},
  };
  for (const auto& c : cases) {
    World world(c.script);
    const auto job = world.service.printBytes(bytesOf(10), lanPrinter());
    // Long enough for a hanging write to reach the print job's time limit. The failed job has then
    // left the queue, so the check below really connects and does not answer that the printer is
    // busy.
    world.scheduler.advance(31s);
    EXPECT_EQ(failureOf(job), c.print) << c.name;
    const auto probe = world.service.probe(lanPrinter());
    // A check gives up sooner than a job: 5 s covers it even when the write hangs.
    world.scheduler.advance(5s);
    ASSERT_TRUE(probe.isDone()) << c.name;
    EXPECT_EQ(probe.get(), (PrinterProbeResult{PrinterLinkStatus::offline, c.check})) << c.name;
  }
}

// A printer that takes every chunk slowly: the watchdog drops the
// connection at 180 s and the next job to it runs.
TEST(LanEscPosServiceTest, WatchdogEndsASlowJobAndFreesTheQueue) {
  // Seven chunks at 29 s would take 203 s. No single write is slow enough to time out, so it is
  // the limit on the whole job that ends it.
  World world({.writeTakes = 29s});
  const auto slow = world.service.printBytes(bytesOf(7 * 2048), lanPrinter());
  const auto next = world.service.printBytes(bytesOf(1), lanPrinter());
  world.scheduler.advance(179s);
  EXPECT_FALSE(slow.isDone());
  world.scheduler.advance(2s);
  EXPECT_EQ(failureOf(slow), "หมดเวลาส่งข้อมูลไป 192.168.1.50:9100 · ตรวจสลิปหรือป้ายก่อนพิมพ์ซ้ำ");
  // The waiting job connects afresh and needs one slow write of 29 s plus the closing pause.
  world.scheduler.advance(60s);
  EXPECT_EQ(failureOf(next), "ok");
  EXPECT_EQ(world.log.connects, 2);
}

TEST(LanEscPosServiceTest, ChecksShareOneAttemptAndAnswerCheckingDuringAJob) {
  World world({.connectHangs = true});
  std::vector<Future<PrinterProbeResult>> checks;
  // Callers that ask while a check is under way join it, so ten questions open one connection.
  for (int i = 0; i < 10; ++i) checks.push_back(world.service.probe(lanPrinter()));
  EXPECT_EQ(world.log.connects, 1);
  EXPECT_FALSE(checks.front().isDone());

  World busy({.writeHangs = true});
  const auto job = busy.service.printBytes(bytesOf(10), lanPrinter());
  const auto during = busy.service.probe(lanPrinter());
  // Answered at once from the queue's state; a second connection could disturb the running job.
  ASSERT_TRUE(during.isDone());
  EXPECT_EQ(during.get(), (PrinterProbeResult{PrinterLinkStatus::checking, "กำลังใช้งานเครื่องพิมพ์"}));
  EXPECT_EQ(busy.log.connects, 1);

  World online;
  const auto fine = online.service.probe(lanPrinter("10.0.0.9", 9101));
  online.scheduler.runUntilIdle();
  EXPECT_EQ(fine.get(), (PrinterProbeResult{PrinterLinkStatus::online, "เชื่อมต่อ LAN ได้ · 10.0.0.9:9101"}));
  // A check that succeeds connects without sending anything, so no paper moves.
  EXPECT_EQ(online.log.received.size(), 0u);
}

struct ProbeCase {
  const char* name;
  PrinterDeviceConfig config;
  std::string message;
};

// These settings are refused before a socket is opened, so the results are ready without advancing
// the clock. Port 0 is an error here, although printBytes takes it as 9100.
TEST(PrinterProbeTest, FieldAndLinkRefusals) {
  World world;
  UsbEscPosService usb;
  PrinterProbe probe(world.service, usb);
  const auto disabled = lanPrinter().copyWith({.enabled = false});
  const ProbeCase cases[] = {
      {"disabled", disabled, "เครื่องพิมพ์ถูกปิดใช้งาน"},
      {"no host", lanPrinter("  "), "กรุณาระบุ IP หรือชื่อโฮสต์"},
      {"port 0", lanPrinter("10.0.0.9", 0), "พอร์ตไม่ถูกต้อง (1–65535)"},
      {"port too big", lanPrinter("10.0.0.9", 65536), "พอร์ตไม่ถูกต้อง (1–65535)"},
      {"bluetooth without name", lanPrinter().copyWith({.linkType = PrinterLinkType::bluetooth}),
       "กรุณาระบุชื่อเครื่องหรือที่อยู่ MAC"},
      {"bluetooth", lanPrinter().copyWith({.linkType = PrinterLinkType::bluetooth, .deviceName = "P58"}),
       "ยังไม่รองรับบลูทูธ จริงในแอปนี้ (กำลังพัฒนา)"},
      {"usb", lanPrinter().copyWith({.linkType = PrinterLinkType::usb}), "USB พิมพ์รองรับเฉพาะแอป Android (OTG)"},
  };
  for (const auto& c : cases) {
    const auto result = probe.check(c.config, true);
    ASSERT_TRUE(result.isDone()) << c.name;
    EXPECT_EQ(result.get(), (PrinterProbeResult{PrinterLinkStatus::offline, c.message})) << c.name;
  }
  EXPECT_EQ(world.log.connects, 0);
}

// The transport turns these printers away itself and the LAN service sees no job. Its wording
// differs from the probe's for the same link types.
TEST(EscPosTransportTest, RefusesDisabledAndUnservedLinks) {
  World world;
  EscPosTransport transport(world.service);
  EXPECT_EQ(failureOf(transport.printBytes(bytesOf(3), lanPrinter().copyWith({.enabled = false}))),
            "เครื่องพิมพ์ถูกปิดใช้งาน");
  EXPECT_EQ(
      failureOf(transport.printBytes(bytesOf(3), lanPrinter().copyWith({.linkType = PrinterLinkType::bluetooth}))),
      "ยังไม่รองรับบลูทูธในแอปนี้");
  EXPECT_EQ(failureOf(transport.printBytes(bytesOf(3), lanPrinter().copyWith({.linkType = PrinterLinkType::usb}))),
            "USB พิมพ์ได้เฉพาะบน Android");
  EXPECT_EQ(world.log.connects, 0);
}

TEST(CashDrawerServiceTest, PulseGoesThroughThePrinterQueue) {
  World world;
  EscPosTransport transport(world.service);
  bool demo = false;
  // The flag is read through the callback when the drawer is opened, so switching demo on later
  // affects this same service.
  CashDrawerService drawer(transport, [&] { return demo; });

  const auto slip = world.service.printBytes(bytesOf(100), lanPrinter("10.0.0.9", 0));
  // Blanks aside, this is the slip's printer, so the pulse waits for the slip: 100 slip bytes,
  // then the 5 of the pulse.
  const auto opened = drawer.open(lanPrinter(" 10.0.0.9 ", 0));
  world.scheduler.advance(1s);
  EXPECT_EQ(opened.get(), (CashDrawerResult{true, "เปิดลิ้นชักแล้ว · LAN 10.0.0.9:9100"}));
  ASSERT_EQ(world.log.received.size(), 105u);
  EXPECT_EQ(std::vector<std::uint8_t>(world.log.received.begin() + 100, world.log.received.end()), kDrawerPulse);
  EXPECT_EQ(failureOf(slip), "ok");

  // Starts the log afresh so that the connect count at the end covers just the calls below.
  world.log = {};
  // A disabled slip printer still counts as success, with a message that says none is set up.
  EXPECT_EQ(drawer.open(lanPrinter().copyWith({.enabled = false})).get(),
            (CashDrawerResult{true, "เปิดลิ้นชักแล้ว (ยังไม่ได้ตั้งเครื่องพิมพ์สลิป)"}));
  EXPECT_EQ(drawer.open(lanPrinter().copyWith({.linkType = PrinterLinkType::usb})).get(),
            (CashDrawerResult{false, "เปิดลิ้นชัก USB ได้เฉพาะบน Android"}));
  const auto noHost = drawer.open(lanPrinter(""));
  // The missing host is found inside the queued job, so the scheduler has to run before the result
  // can be read.
  world.scheduler.runUntilIdle();
  EXPECT_EQ(noHost.get(), (CashDrawerResult{false, "เปิดลิ้นชักไม่สำเร็จ: ยังไม่ได้ตั้ง IP เครื่องพิมพ์"}));
  demo = true;
  // Demo mode answers success with a valid printer configured, yet opens no connection.
  EXPECT_EQ(drawer.open(lanPrinter()).get(), (CashDrawerResult{true, "เดโม่ · จำลองเปิดลิ้นชักเงินแล้ว"}));
  EXPECT_EQ(world.log.connects, 0);
}

}  // namespace
}  // namespace tamberlo
