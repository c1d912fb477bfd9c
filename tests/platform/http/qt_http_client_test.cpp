#include "platform/http/qt_http_client.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace tamberlo {
namespace {

using namespace std::chrono_literals;

// A loopback peer that reads one request per connection and answers with a
// fixed response (or, when silent, never answers).
class LoopbackServer {
 public:
  explicit LoopbackServer(QByteArray response, bool silent = false) : response_(std::move(response)), silent_(silent) {
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
    });
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
  }
  const QByteArray& request() const { return request_; }

 private:
  void serve(QTcpSocket* socket) {
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
      request_ += socket->readAll();
      if (silent_ || !complete()) return;
      socket->write(response_);
      socket->disconnectFromHost();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }
  // Headers read and as many body bytes as Content-Length says.
  bool complete() const {
    qsizetype end = request_.indexOf("\r\n\r\n");
    if (end < 0) return false;
    qsizetype length = 0;
    for (const QByteArray& line : request_.left(end).split('\n')) {
      if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
    }
    return request_.size() >= end + 4 + length;
  }

  QTcpServer server_;
  QByteArray response_;
  bool silent_;
  QByteArray request_;
};

HttpRequest getOf(std::string url, std::chrono::milliseconds timeout = 5s) {
  HttpRequest request;
  request.url = std::move(url);
  request.timeout = timeout;
  return request;
}

class QtHttpClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "qt_http_client_test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) app_ = std::make_unique<QCoreApplication>(argc, argv);
  }
  // Before static destruction, while Qt can still tear the application down.
  static void TearDownTestSuite() { app_.reset(); }

  // Runs the event loop until the future is done, at most a few seconds.
  static void waitFor(const Future<HttpResponse>& future) {
    QEventLoop loop;
    future.onComplete([&](const Future<HttpResponse>&) { loop.quit(); });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    if (!future.isDone()) loop.exec();
    ASSERT_TRUE(future.isDone()) << "no answer from the loopback peer";
  }

  static inline std::unique_ptr<QCoreApplication> app_;
  QtHttpClient client_;
};

TEST_F(QtHttpClientTest, SendsTheRequestAndReadsStatusHeadersAndBody) {
  LoopbackServer server(
      "HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nX-Request-Id: r-1\r\n"
      "Set-Cookie: a=1\r\nSet-Cookie: b=2\r\nContent-Length: 11\r\nConnection: close\r\n\r\n"
      "{\"ok\":true}");
  HttpRequest request = getOf(server.url("/price-check?store=0812345678"));
  request.method = "POST";
  request.headers = {{"Content-Type", "application/json"}, {"X-Shop", "ร้าน"}};
  request.body = "{\"barcode\":\"885\"}";
  auto future = client_.send(request);
  waitFor(future);
  const HttpResponse& response = future.get();
  EXPECT_EQ(response.status, 201);
  EXPECT_EQ(response.body, "{\"ok\":true}");
  EXPECT_EQ(response.headers.at("content-type"), "application/json");
  EXPECT_EQ(response.headers.at("x-request-id"), "r-1");
  EXPECT_NE(response.headers.at("set-cookie").find("b=2"), std::string::npos);

  const QByteArray& seen = server.request();
  EXPECT_TRUE(seen.startsWith("POST /price-check?store=0812345678 HTTP/1.1\r\n")) << seen.toStdString();
  EXPECT_TRUE(seen.contains("X-Shop: ร้าน\r\n"));
  EXPECT_TRUE(seen.endsWith("\r\n\r\n{\"barcode\":\"885\"}"));
}

TEST_F(QtHttpClientTest, ErrorStatusIsAResponse) {
  LoopbackServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\nConnection: close\r\n\r\ngone");
  auto future = client_.send(getOf(server.url("/missing")));
  waitFor(future);
  EXPECT_EQ(future.get().status, 404);
  EXPECT_EQ(future.get().body, "gone");
}

TEST_F(QtHttpClientTest, FailuresToReachThePeer) {
  std::string closedPort;
  {
    LoopbackServer gone("");
    closedPort = gone.url("/");
  }
  auto refused = client_.send(getOf(closedPort));
  waitFor(refused);
  EXPECT_THROW(refused.get(), HttpError);

  auto invalid = client_.send(getOf("not a url"));
  waitFor(invalid);
  EXPECT_THROW(invalid.get(), HttpError);
}

TEST_F(QtHttpClientTest, SilentPeerTimesOut) {
  LoopbackServer silent("", /*silent=*/true);
  auto future = client_.send(getOf(silent.url("/slow"), 100ms));
  waitFor(future);
  EXPECT_THROW(future.get(), TimeoutError);
}

}  // namespace
}  // namespace tamberlo
