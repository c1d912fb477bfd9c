/*
 * Runs the LAN service over real Qt sockets on the loopback, once against a closed port and once
 * against a listening server. The service's timers run on a manual scheduler while the sockets
 * need Qt's event loop, so settle turns both until the future is done. Reading at the server's end
 * is waited for separately.
 */
#include "services/print/escpos/qt_printer_socket.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>

#include "core/error_text.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "services/print/escpos/lan_esc_pos_service.hpp"
#include "tests/support/loopback_slip_printer.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

// A loopback port that nobody listens on any more.
int closedLoopbackPort() {
  QTcpServer server;
  // Port 0 lets the system pick a free port; closing the server then leaves a number where
  // connections are refused.
  server.listen(QHostAddress::LocalHost, 0);
  const int port = server.serverPort();
  server.close();
  return port;
}

// Lets Qt deliver socket events until the future is done; virtual time
// moves on with real time, so that the transport's own limits never run out
// before a busy machine's socket answers.
template <class T>
void settle(ManualScheduler& scheduler, const Future<T>& future) {
  testing::turnUntil(testing::printingTurn([&scheduler](std::chrono::milliseconds d) { scheduler.advance(d); }),
                     [&future] { return future.isDone(); });
}

// Lets Qt deliver socket events until `done`.
void settleSockets(const std::function<bool()>& done) {
  // Moves no virtual time, since the job is already over when this is used.
  testing::turnUntil([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }, done);
}

TEST(QtPrinterSocketTest, ClosedLoopbackPortIsRefusedForAPrintAndACheck) {
  testing::testApplication();
  ManualScheduler scheduler;
  // Makes a new socket per call, so the check does not reuse the one the print job failed on.
  LanEscPosService service(scheduler, [] { return std::make_unique<QtPrinterSocket>(); });
  PrinterDeviceConfig config;
  config.enabled = true;
  config.host = "127.0.0.1";
  config.port = closedLoopbackPort();
  const std::string where = "127.0.0.1:" + std::to_string(config.port);

  const auto job = service.printBytes({1, 2, 3}, config);
  settle(scheduler, job);
  ASSERT_TRUE(job.hasError());
  EXPECT_EQ(errorText(job.exception()),
            "ปฏิเสธการเชื่อมต่อ " + where + " — ตรวจว่าเครื่องพิมพ์เปิดและพอร์ตถูก · ตรวจสลิปหรือป้ายก่อนพิมพ์ซ้ำ");

  const auto check = service.probe(config);
  settle(scheduler, check);
  ASSERT_TRUE(check.isDone());
  EXPECT_EQ(check.get(), (PrinterProbeResult{PrinterLinkStatus::offline,
                                             "ปฏิเสธการเชื่อมต่อ " + where + " — ตรวจว่าเครื่องพิมพ์เปิดและพอร์ตถูก"}));
}

TEST(QtPrinterSocketTest, ListenerReceivesTheWholeJob) {
  testing::testApplication();
  ManualScheduler scheduler;
  LanEscPosService service(scheduler, [] { return std::make_unique<QtPrinterSocket>(); });
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  QByteArray received;
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    QTcpSocket* peer = server.nextPendingConnection();
    // The peer is captured by value because the pointer is a local of the outer handler, which has
    // returned by the time data arrives.
    QObject::connect(peer, &QTcpSocket::readyRead, [&received, peer] { received += peer->readAll(); });
  });
  PrinterDeviceConfig config;
  config.enabled = true;
  config.host = "127.0.0.1";
  config.port = server.serverPort();
  // More than two chunks of 2048, so the job crosses chunk borders on a real socket.
  const std::vector<std::uint8_t> bytes(5000, 0x1B);

  const auto job = service.printBytes(bytes, config);
  settle(scheduler, job);
  ASSERT_TRUE(job.isDone());
  // The error text is evaluated only if the expectation fails, so a successful job is never asked
  // for its exception.
  EXPECT_FALSE(job.hasError()) << errorText(job.exception());
  // The sender can finish before the server has read everything, so the remaining bytes are
  // awaited here.
  settleSockets([&received] { return received.size() >= 5000; });
  EXPECT_EQ(received.size(), 5000);
}

}  // namespace
}  // namespace tamberlo
