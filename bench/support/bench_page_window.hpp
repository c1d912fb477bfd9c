#pragma once
// The window a benchmark's back-office pages open in: an exposed offscreen
// window of a fixed size with the notice host and the page navigator.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include "bench/support/page_turns.hpp"
#include "bench/support/timed_loop.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/notices/pos_notice_host.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo::bench {

struct BenchPageWindow {
  BenchPageWindow(TimedLoop& loop, QSize size = {1280, 800}) : loop_(loop), window(std::make_unique<QWidget>()) {
    window->setFixedSize(size);
    notices = new PosNoticeHost(loop, window.get());
    navigator = new PosNavigator(loop);
    notices->setChild(navigator);
    notices->setGeometry(QRect(QPoint(0, 0), size));
    window->show();
  }
  // The pages go before the stores they watch.
  ~BenchPageWindow() { closePages(); }
  BenchPageWindow(const BenchPageWindow&) = delete;
  BenchPageWindow& operator=(const BenchPageWindow&) = delete;

  void closePages() {
    while (navigator->depth() > 0) navigator->remove(navigator->top());
    settlePage(loop_);
  }

  // A till has drawn its own pages, its Thai fonts and styles loaded, before
  // the back office opens: the kit's parts are drawn once first.
  void drawKitOnce() {
    {
      QWidget drawn(window.get());
      auto* layout = new QVBoxLayout(&drawn);
      auto* label = new QLabel("ร้านป้าแดง ยอดขายวันนี้ ฿1,234");
      PosTheme::thai(QColor(Qt::black), 16, 700).applyTo(label);
      layout->addWidget(label);
      layout->addWidget(new QLineEdit("ค้นหาสินค้า"));
      layout->addWidget(new PosChip("ทั้งหมด"));
      layout->addWidget(makePosButton(PosButtonKind::outlined, "ชำระเงิน"));
      drawn.setGeometry(0, 0, 400, 300);
      drawn.show();
      settlePage(loop_);
      drawn.repaint();
    }
    settlePage(loop_);
  }

  TimedLoop& loop_;
  std::unique_ptr<QWidget> window;
  PosNoticeHost* notices = nullptr;
  PosNavigator* navigator = nullptr;
};

// Types `text` into `field` key by key, each key a timed turn, running the
// loop until `settled` and repainting the window after each; gives the
// slowest keystroke's time in ms.
inline double typeKeys(TimedLoop& loop, QWidget& window, QLineEdit* field, const QString& text,
                       const std::function<void()>& until) {
  double slowest = 0;
  for (QChar c : text) {
    const auto start = std::chrono::steady_clock::now();
    timedPageTurn(loop, [&] {
      QKeyEvent press(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(field, &press);
    });
    until();
    timedPageTurn(loop, [&] { window.repaint(); });
    slowest =
        std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return slowest;
}

}  // namespace tamberlo::bench
