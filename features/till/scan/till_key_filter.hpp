#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QKeyEvent;

namespace tamberlo {

// The application's one filter for keyboard and keyboard-wedge scanner
// input. The till page and the pay sheet take the keys through it, the
// latest taker first, as Qt runs application filters. It also keeps the
// stamps of the last scan and the last wedge character, on the loop
// scheduler's clock: they keep a scanner's closing Enter from opening the
// pay page.
class TillKeyFilter : public QObject {
 public:
  using Time = std::chrono::microseconds;
  static constexpr Time kWindow{500000};
  // Sees each key press and release; true when it consumed the key.
  using Taker = std::function<bool(QObject* watched, QKeyEvent* event)>;

  // Installs itself on the running application.
  explicit TillKeyFilter(QObject* parent = nullptr);
  ~TillKeyFilter() override;

  // `taker` sees the keys before every earlier taker, until `owner` releases
  // them or is destroyed.
  void take(QObject* owner, Taker taker);
  void release(QObject* owner);

  void markScan(Time now) { lastScan_ = now; }
  void markWedge(Time now) { lastWedge_ = now; }
  // Either stamp lies less than 500 ms in the past.
  bool recentlyScanned(Time now) const;
  bool shouldOpenPayOnEnter(bool cartHasLines, bool queryEmpty, Time now) const;
  void forgetScans();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Holder {
    QPointer<QObject> owner;
    Taker taker;
  };
  // The latest taker last.
  std::vector<Holder> takers_;
  std::optional<Time> lastScan_;
  std::optional<Time> lastWedge_;
};

}  // namespace tamberlo
