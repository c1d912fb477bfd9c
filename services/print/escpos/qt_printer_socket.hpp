#pragma once

#include <QTcpSocket>
#include <memory>
#include <optional>

#include "services/print/escpos/printer_socket.hpp"

namespace tamberlo {

// PrinterSocket over QTcpSocket. Qt's own error texts do not use the
// phrases the transport looks for, so its error codes are mapped to them.
class QtPrinterSocket : public PrinterSocket {
 public:
  QtPrinterSocket();
  ~QtPrinterSocket() override;

  Future<void> connect(const std::string& host, int port) override;
  Future<void> writeAndFlush(std::vector<std::uint8_t> bytes) override;
  Future<void> close() override;
  void destroy() override;

  static std::string errorPhrase(QAbstractSocket::SocketError error, const QString& qtText);

 private:
  void failPending(const std::string& message);

  std::unique_ptr<QTcpSocket> socket_;
  std::optional<Promise<void>> pending_;
  qint64 unwritten_ = 0;
};

}  // namespace tamberlo
