#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "platform/async/future.hpp"
#include "services/auth/shop_password_factors.hpp"
#include "ui/dialogs/auth_dialog.hpp"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tamberlo {

struct ShopPasswordFactorFlags {
  bool ownerPinRequired = true;
  bool totpRequired = false;
  bool collectOptionalTotp = true;
};

// "ยืนยันเจ้าของร้าน": collects the owner PIN and/or a one-time code for the
// cloud shop password; checks only their form.
class ShopPasswordFactorDialog : public AuthDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 440;

  explicit ShopPasswordFactorDialog(ShopPasswordFactorFlags flags, QWidget* parent = nullptr);

  void submit();
  QString errorText() const;

 private:
  bool showsCode() const { return flags_.totpRequired || flags_.collectOptionalTotp; }
  bool hasFields() const { return flags_.ownerPinRequired || showsCode(); }
  QString refusal() const;

  ShopPasswordFactorFlags flags_;
  QLabel* instruction_;
  QLineEdit* pin_ = nullptr;
  QLineEdit* code_ = nullptr;
  QLabel* error_;
};

// None at once, showing nothing, when no flag is set; otherwise the dialog,
// which a tap outside closes with none.
Future<std::optional<ShopPasswordFactors>> showShopPasswordFactorDialog(QWidget* page,
                                                                        ShopPasswordFactorFlags flags = {});

}  // namespace tamberlo
