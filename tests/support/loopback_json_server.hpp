/*
 * Serves JSON over a real local socket, so that a client's own network code is exercised. Each
 * connection collects bytes until a whole request is there, its body is stored, and the next
 * scripted answer or the default function decides the reply. This runs in Qt signal handlers, so
 * the server's thread must process events for anything to be answered.
 */
#pragma once

#include <QTcpServer>
#include <QTcpSocket>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tamberlo::testing {

// A loopback HTTP peer that answers each request with the next scripted
// status and JSON text (the default answer when none is scripted) and keeps
// the request bodies. A scripted hang never answers.
class LoopbackJsonServer {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    bool hang = false;
  };

  explicit LoopbackJsonServer(std::function<Answer(const nlohmann::ordered_json& body)> byDefault)
      : byDefault_(std::move(byDefault)) {
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
    });
    // Port 0 lets the system pick a free port, which base() reads back, so servers running side by
    // side do not collide.
    server_.listen(QHostAddress::LocalHost, 0);
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }
  void answerNext(Answer answer) { scripted_.push_back(std::move(answer)); }
  const std::vector<nlohmann::ordered_json>& bodies() const { return bodies_; }

 private:
  void serve(QTcpSocket* socket) {
    // A request may arrive split over several readyRead signals, so each connection has one
    // buffer, kept alive by the handler's copy.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
      *buffer += socket->readAll();
      const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
      if (headEnd < 0) return;
      // Lower case makes the header name match however the client wrote it.
      const QByteArray head = buffer->left(headEnd).toLower();
      qsizetype length = 0;
      for (const QByteArray& line : head.split('\n')) {
        if (line.startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
      }
      // With the head ending at 100 and a length of 20, nothing is answered before 124 bytes are
      // in; the 4 is the CR LF CR LF after the head.
      if (buffer->size() < headEnd + 4 + length) return;
      const std::string text = buffer->mid(headEnd + 4, length).toStdString();
      buffer->clear();
      const auto body = nlohmann::ordered_json::parse(text, nullptr, false);
      bodies_.push_back(body);
      Answer answer;
      if (scripted_.empty()) {
        answer = byDefault_(body);
      } else {
        answer = scripted_.front();
        scripted_.pop_front();
      }
      // The body is already stored and a scripted answer used up; the socket just stays open.
      if (answer.hang) return;
      socket->write("HTTP/1.1 " + QByteArray::number(answer.status) +
                    " Answer\r\nContent-Type: application/json\r\nContent-Length: " +
                    QByteArray::number(qsizetype(answer.body.size())) + "\r\nConnection: close\r\n\r\n" +
                    QByteArray::fromStdString(answer.body));
      socket->disconnectFromHost();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }

  std::function<Answer(const nlohmann::ordered_json&)> byDefault_;
  QTcpServer server_;
  std::deque<Answer> scripted_;
  std::vector<nlohmann::ordered_json> bodies_;
};

}  // namespace tamberlo::testing
