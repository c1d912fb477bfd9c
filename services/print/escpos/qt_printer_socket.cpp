/*
 * Turns the signals of QTcpSocket into the futures of PrinterSocket. One promise, pending_, stands
 * for whichever operation is running, so operations must be started one at a time, each after the
 * last has completed. A signal or destroy() settles that promise and empties it.
 */
#include "services/print/escpos/qt_printer_socket.hpp"

namespace tamberlo {

QtPrinterSocket::QtPrinterSocket() : socket_(std::make_unique<QTcpSocket>()) {
  QObject::connect(socket_.get(), &QTcpSocket::connected, [this] {
    // pending_ is emptied before the promise is settled, because the code resumed by it may start
    // the next operation and fill pending_ again.
    if (pending_) std::exchange(pending_, std::nullopt)->setValue();
  });
  QObject::connect(socket_.get(), &QTcpSocket::bytesWritten, [this](qint64 written) {
    // Qt may report one write in parts: of 2048 bytes, a first 1500 leave 548 and the future waits
    // for the rest.
    unwritten_ -= written;
    if (unwritten_ <= 0 && pending_) std::exchange(pending_, std::nullopt)->setValue();
  });
  QObject::connect(socket_.get(), &QTcpSocket::disconnected, [this] {
    if (pending_) std::exchange(pending_, std::nullopt)->setValue();
  });
  QObject::connect(socket_.get(), &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError error) {
    failPending(errorPhrase(error, socket_->errorString()));
  });
}

QtPrinterSocket::~QtPrinterSocket() { destroy(); }

std::string QtPrinterSocket::errorPhrase(QAbstractSocket::SocketError error, const QString& qtText) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
      return "Connection refused";
    case QAbstractSocket::NetworkError:
      return "Network is unreachable";
    case QAbstractSocket::SocketTimeoutError:
      return "Connection timed out";
    default:
      return qtText.toStdString();
  }
}

void QtPrinterSocket::failPending(const std::string& message) {
  if (pending_) std::exchange(pending_, std::nullopt)->setError(PrinterSocketError(message));
}

Future<void> QtPrinterSocket::connect(const std::string& host, int port) {
  pending_.emplace();
  auto done = pending_->future();
  socket_->connectToHost(QString::fromStdString(host), static_cast<quint16>(port));
  return done;
}

Future<void> QtPrinterSocket::writeAndFlush(std::vector<std::uint8_t> bytes) {
  if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState) {
    return Future<void>::failed(PrinterSocketError("Socket is not connected"));
  }
  // Qt signals no bytesWritten for an empty write, so a promise made here would stay pending.
  if (bytes.empty()) return Future<void>::done();
  pending_.emplace();
  auto done = pending_->future();
  unwritten_ = static_cast<qint64>(bytes.size());
  socket_->write(reinterpret_cast<const char*>(bytes.data()), unwritten_);
  socket_->flush();
  return done;
}

Future<void> QtPrinterSocket::close() {
  if (!socket_ || socket_->state() == QAbstractSocket::UnconnectedState) return Future<void>::done();
  pending_.emplace();
  auto done = pending_->future();
  socket_->disconnectFromHost();
  // The disconnect can finish within the call; if the disconnected handler has already settled the
  // promise, pending_ is empty here.
  if (socket_->state() == QAbstractSocket::UnconnectedState && pending_) {
    std::exchange(pending_, std::nullopt)->setValue();
  }
  return done;
}

void QtPrinterSocket::destroy() {
  if (!socket_) return;
  // The handlers are cut off first, so the signals of abort() do not reach them.
  socket_->disconnect();
  socket_->abort();
  // A check that ends as the socket connects is resumed inside the socket's
  // own signal, and Qt goes on using the socket after the signal returns.
  socket_.release()->deleteLater();
  // Comes last, since resumed code may call destroy() again; socket_ is empty by then and that
  // call returns at once.
  failPending("Socket destroyed");
}

}  // namespace tamberlo
