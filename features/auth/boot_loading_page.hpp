#pragma once

#include <QWidget>
#include <memory>

#include "features/auth/auth_context.hpp"

class QLabel;
class QProgressBar;

namespace tamberlo {

// "/boot": prepares the signed-in shop for selling (settings, catalogue,
// printer, the catalogue-ready wait, an empty cart), starts the background
// pull of the shop's records and opens "/till". A preparation stops
// silently once the page is gone, a newer run began or another shop or
// staff member signed in; a rename of the shop does not stop it.
class BootLoadingPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kReadyLimit{30'000};
  static constexpr std::chrono::milliseconds kReadyPoll{50};
  static constexpr std::chrono::milliseconds kPullLimit{12'000};
  static constexpr const char* kTimeoutText = "โหลดข้อมูลนานกว่าปกติ กรุณาตรวจการเชื่อมต่อแล้วลองอีกครั้ง";

  BootLoadingPage(AuthContext& context, AuthNavigation navigation, QWidget* parent = nullptr);
  ~BootLoadingPage() override;

  QString label() const;
  double progress() const;
  bool failed() const;
  QString errorText() const;

  struct State;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void retry();
  void backToLogin();
  void redraw();

  std::shared_ptr<State> state_;
  QLabel* label_;
  QProgressBar* bar_;
  QWidget* working_;
  QWidget* failure_;
  QLabel* error_;
  bool started_ = false;
};

// The failure's text as the boot page shows it: a state error reads
// "Bad state: " followed by its message.
std::string bootFailureText(const std::exception_ptr& error);

// The eleven record pulls of a shop, each limited to 12 s and logged on
// failure; none for the demo shop or a shop kept on this device only.
Future<void> backgroundShopSync(AuthContext& context, std::string storeId);

}  // namespace tamberlo
