/*
 * Turns an HttpRequest into a Qt network request and settles a promise from Qt signals. send
 * returns its future without waiting; later either the finished signal or the timer settles the
 * promise, whichever comes first, and the reply is deleted once it has finished.
 */
#include "platform/http/qt_http_client.hpp"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace tamberlo {
namespace {

QByteArray bytesOf(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

std::string textOf(const QByteArray& bytes) {
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Header names lower-cased; a repeated header keeps every value, joined.
std::map<std::string, std::string> headersOf(const QNetworkReply& reply) {
  std::map<std::string, std::string> headers;
  for (const auto& [name, value] : reply.rawHeaderPairs()) {
    std::string& slot = headers[textOf(name.toLower())];
    if (!slot.empty()) slot += ", ";
    slot += textOf(value);
  }
  return headers;
}

void finish(QNetworkReply& reply, const Promise<HttpResponse>& promise, const std::string& label) {
  QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Without a status code there is no HTTP response to pass on, as when a connection is refused,
  // so Qt's error text becomes the failure.
  if (!status.isValid()) {
    promise.setError(HttpError(label + ": " + reply.errorString().toStdString()));
    return;
  }
  promise.setValue(HttpResponse{status.toInt(), headersOf(reply), textOf(reply.readAll())});
}

}  // namespace

Future<HttpResponse> QtHttpClient::send(HttpRequest request) {
  const std::string label = request.method + " " + request.url;
  QUrl url(QString::fromStdString(request.url), QUrl::StrictMode);
  // A relative URL can be valid to QUrl yet names no scheme to send over.
  if (!url.isValid() || url.isRelative()) {
    return Future<HttpResponse>::failed(HttpError(label + ": invalid URL"));
  }
  QNetworkRequest qrequest(url);
  for (const auto& [name, value] : request.headers) {
    qrequest.setRawHeader(bytesOf(name), bytesOf(value));
  }
  QNetworkReply* reply = manager_.sendCustomRequest(qrequest, bytesOf(request.method), bytesOf(request.body));

  Promise<HttpResponse> promise;
  // The reply owns the timer, so deleting the reply also ends the timer.
  auto* timer = new QTimer(reply);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, reply, [reply, promise, label] {
    // The error must be set before the abort: abort emits finished, and its handler would
    // otherwise settle the promise from the aborted reply.
    promise.setError(TimeoutError(label));
    reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::finished, reply, [reply, promise, label] {
    if (!promise.isDone()) finish(*reply, promise, label);
    // Deferred to the event loop, because the reply is still emitting its own signal here.
    reply->deleteLater();
  });
  timer->start(request.timeout);
  return promise.future();
}

}  // namespace tamberlo
