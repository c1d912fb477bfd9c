#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "features/auth/auth_context.hpp"
#include "services/auth/shop_auth_account.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tamberlo {

// "/login". On this platform only the demo shop signs in here (through the
// staff PIN gate to a new session and "/boot"); every other shop code, the
// forgotten password and the social entries open the web back office in the
// browser.
class LoginPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWelcomeMinWidth = 1000;
  static constexpr int kCardMaxWidth = 460;
  static constexpr int kVersionTaps = 7;
  static constexpr std::chrono::milliseconds kTapWindow{2000};
  static constexpr std::chrono::milliseconds kLongPress{600};

  LoginPage(AuthContext& context, AuthNavigation navigation, QWidget* parent = nullptr);
  ~LoginPage() override;

  bool busy() const;
  QString message() const;
  bool showsWelcome() const;
  // The sign-in address of the web back office.
  static std::string webLoginUrl();

  struct State;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildCard();
  void addSocialSignIn(QVBoxLayout* column);
  void tapVersion();
  void redraw();

  std::shared_ptr<State> state_;
  QWidget* welcome_;
  QLineEdit* code_;
  QLineEdit* password_;
  QLabel* message_;
  QPushButton* sell_;
  QPushButton* pinEntry_;
  QLabel* pinEntryNote_;
  std::vector<QWidget*> busyDisabled_;
  int versionTaps_ = 0;
  std::optional<std::chrono::milliseconds> lastVersionTap_;
};

}  // namespace tamberlo
