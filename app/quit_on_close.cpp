#include "app/quit_on_close.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace tamberlo {
namespace {

class QuitOnCloseFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) {
      // After the window has handled it: a refused close keeps the run going.
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [window = QPointer<QWidget>(static_cast<QWidget*>(watched))] {
            if (!window || !window->isVisible()) QCoreApplication::exit(0);
          },
          Qt::QueuedConnection);
    }
    return false;
  }
};

}  // namespace

void quitOnClose(QWidget& window) { window.installEventFilter(new QuitOnCloseFilter(&window)); }

}  // namespace tamberlo
