#pragma once
// A label printer on the loopback and the LAN road the program takes to it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <memory>
#include <vector>

#include "platform/async/manual_scheduler.hpp"
#include "platform/channel/method_channels.hpp"
#include "services/print/escpos/esc_pos_transport.hpp"
#include "services/print/escpos/lan_esc_pos_service.hpp"
#include "services/print/escpos/qt_printer_socket.hpp"
#include "services/print/stickers/bluetooth_sticker_printer.hpp"
#include "services/print/stickers/direct_sticker_printer.hpp"
#include "services/print/stickers/qt_pdf_page_source.hpp"

namespace tamberlo::testing {

// A label printer on the loopback: every connection's bytes, in order.
class LabelListener {
 public:
  LabelListener() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* peer = server_.nextPendingConnection()) {
        ++connections;
        if (connections == dropConnection) {
          peer->abort();
          continue;
        }
        const size_t slot = streams.size();
        streams.emplace_back();
        QObject::connect(peer, &QTcpSocket::readyRead, [this, peer, slot] { streams[slot] += peer->readAll(); });
        QObject::connect(peer, &QTcpSocket::disconnected, [this] { ++closed; });
      }
    });
  }
  int port() const { return server_.serverPort(); }

  int connections = 0;
  int closed = 0;
  // The 1-based connection dropped at once.
  int dropConnection = -1;
  std::vector<QByteArray> streams;

 private:
  QTcpServer server_;
};

// Qt's socket events, the workers' pages and the transport's pauses, until
// `done` holds or real time runs out.
inline bool settle(ManualScheduler& loop, const std::function<bool()>& done) {
  QElapsedTimer real;
  real.start();
  while (!done() && real.elapsed() < 60000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    loop.advance(std::chrono::milliseconds(5));
  }
  return done();
}

// The LAN road the program uses: transport, per-printer queue, Qt socket.
struct LanRig {
  ManualScheduler loop;
  MethodChannels channels;
  BluetoothStickerPrinter bluetooth{channels, false};
  LanEscPosService lan{loop, [] { return std::make_unique<QtPrinterSocket>(); }};
  EscPosTransport transport{lan};
  DirectStickerPrinter printer{loop, bluetooth, std::make_shared<QtPdfPageSource>(),
                               DirectStickerPrinter::writeThrough(transport)};
};

}  // namespace tamberlo::testing
