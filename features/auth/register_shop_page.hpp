#pragma once

#include <QWidget>
#include <memory>

#include "features/auth/auth_context.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tamberlo {

// "/register-shop": a new shop that lives on this device only, under its
// owner's mobile number as shop code. Creates no session: on success it
// returns to "/login".
class RegisterShopPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFormMaxWidth = 520;

  RegisterShopPage(AuthContext& context, AuthNavigation navigation, QString initialEmail, QWidget* parent = nullptr);
  ~RegisterShopPage() override;

  void submit();
  bool busy() const;
  QString errorText() const;

  struct State;

 private:
  QLineEdit* addField(QVBoxLayout* column, const QString& name, const QString& label, const QString& help = {});
  void redraw();

  std::shared_ptr<State> state_;
  QLineEdit* shopName_;
  QLineEdit* ownerName_;
  QLineEdit* phone_;
  QLineEdit* email_;
  QLineEdit* password_;
  QLineEdit* confirm_;
  QLineEdit* ownerPin_;
  QLabel* error_;
  QPushButton* submit_;
};

}  // namespace tamberlo
