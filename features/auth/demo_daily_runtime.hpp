#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "features/auth/auth_context.hpp"

class QLabel;

namespace tamberlo {

// Wraps every page of the main window. While a demo shop is signed in it
// shows the demo banner above the pages and checks whether the shop day has
// changed: on the first frame, after every session change, when the
// application becomes active again, every 60 s and at 00:00 in shop time.
// A new day resets the till to a fresh demo shop of today and calls
// `onReset`.
class DemoDailyRuntime : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kBannerText = "เดโม่ส่วนตัว · เก็บข้อมูลในเครื่อง · เข้าใหม่เริ่มต้นใหม่ · คืนค่า 00:00 น.";
  static constexpr std::chrono::milliseconds kPeriod{60'000};

  DemoDailyRuntime(AuthContext& context, QWidget* child, std::function<void()> onReset, QWidget* parent = nullptr);
  ~DemoDailyRuntime() override;

  bool showsBanner() const;
  // The application came back to the foreground.
  void resumed();

  struct State;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void scheduleCheck();
  void updateBanner();

  std::shared_ptr<State> state_;
  QLabel* banner_;
  bool shown_ = false;
};

}  // namespace tamberlo
