#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>
#include <functional>
#include <memory>

namespace tamberlo::testing {

// A LAN slip printer on loopback: keeps every byte sent to it and counts
// the connections its sender closed, so that a test waits for a print to
// end instead of for a number of turns.
class LoopbackSlipPrinter {
 public:
  LoopbackSlipPrinter() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* peer = server_.nextPendingConnection()) {
        QObject::connect(peer, &QTcpSocket::readyRead, [this, peer] { received_ += peer->readAll(); });
        QObject::connect(peer, &QTcpSocket::disconnected, [this, peer] {
          received_ += peer->readAll();
          ++closed_;
        });
      }
    });
  }

  bool listening() const { return server_.isListening(); }
  int port() const { return server_.serverPort(); }
  const QByteArray& received() const { return received_; }
  // Connections the sender closed: one a print.
  int closed() const { return closed_; }

 private:
  QTcpServer server_;
  QByteArray received_;
  int closed_ = 0;
};

// A turn for a print over loopback: Qt's socket events, then virtual time
// moved on by the real time gone by, so that the sender's own limits (a
// flush, a close) never run out before a busy machine's socket could answer.
inline std::function<void()> printingTurn(std::function<void(std::chrono::milliseconds)> advance) {
  using std::chrono::steady_clock;
  auto last = std::make_shared<steady_clock::time_point>(steady_clock::now());
  return [advance = std::move(advance), last] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const auto gone = std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - *last);
    if (gone.count() == 0) return;
    *last += gone;
    advance(gone);
  };
}

}  // namespace tamberlo::testing
