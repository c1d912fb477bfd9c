/*
 * Serves one image, made in memory at construction, over a real local socket, so that image
 * loading can be tested without an outside network. A request is recorded before the choice
 * between the image and a 404, so misses show up in paths() too. Answers are sent from Qt signal
 * handlers and need a running event loop.
 */
#pragma once

#include <QBuffer>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <string>
#include <vector>

namespace tamberlo::testing {

// A loopback HTTP peer that answers every GET with a small PNG (or a 404
// for the paths it is told to miss, or for all while told to) and records
// the paths and headers it was asked for.
class LoopbackPngServer {
 public:
  explicit LoopbackPngServer(QColor colour = QColor(40, 160, 90)) {
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(colour);
    // The buffer writes straight into png_, so png() returns the same bytes that are served.
    QBuffer buffer(&png_);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
    });
    server_.listen(QHostAddress::LocalHost, 0);
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }
  const std::vector<std::string>& paths() const { return paths_; }
  const std::vector<QByteArray>& requests() const { return requests_; }
  void miss(std::string path) { misses_.push_back(std::move(path)); }
  void missAll(bool all) { missAll_ = all; }
  const QByteArray& png() const { return png_; }

 private:
  void serve(QTcpSocket* socket) {
    auto* buffer = new QByteArray;
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
      *buffer += socket->readAll();
      // A GET is taken to have no body, so the blank line ends the request.
      if (!buffer->contains("\r\n\r\n")) return;
      const QByteArray line = buffer->left(buffer->indexOf("\r\n"));
      // GET /a.png HTTP/1.1 splits into three parts, and part 1 is /a.png. A query string stays in
      // it, so miss() must be given the path with its query.
      const std::string path = line.split(' ').value(1).toStdString();
      paths_.push_back(path);
      requests_.push_back(*buffer);
      buffer->clear();
      const bool missed = missAll_ || std::find(misses_.begin(), misses_.end(), path) != misses_.end();
      const QByteArray body = missed ? QByteArray("missing") : png_;
      socket->write((missed ? "HTTP/1.1 404 Not Found\r\n" : "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n") +
                    QByteArray("Content-Length: ") + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                    body);
      socket->disconnectFromHost();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
      // Both handlers share this plain allocation, so it is freed with the connection. The socket
      // is still sending this signal and is therefore deleted later.
      delete buffer;
      socket->deleteLater();
    });
  }

  QTcpServer server_;
  QByteArray png_;
  std::vector<std::string> paths_;
  std::vector<QByteArray> requests_;
  std::vector<std::string> misses_;
  bool missAll_ = false;
};

}  // namespace tamberlo::testing
