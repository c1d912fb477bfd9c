#pragma once

#include <QWidget>
#include <functional>

#include "domain/models/payments/payment_channel.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "platform/async/future.hpp"
#include "platform/state/state_holder.hpp"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tamberlo {

struct TillSharedState;

// The shop's PromptPay receiver: id, account name and whether slips print
// the QR by default. The owner edits it; anyone else sees the stored values,
// kept current. The PromptPay channel's editor stores it with the channel.
class PromptPaySettingsPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kBadReceiver =
      "เลขรับเงินไม่ถูกต้อง — ใช้เบอร์ 10 หลัก เลขประชาชน/ภาษี 13 หลัก หรือ e-Wallet 15 หลัก";

  PromptPaySettingsPanel(TillSharedState& shared, StateHolder<bool>& isShopOwner,
                         std::function<Future<bool>(ShopSettings)> persistShopSettings, QWidget* parent = nullptr);

  // Checks the form and stores the receiver with `channel` in place of the
  // stored PromptPay channel; false with the reason shown.
  Future<bool> save(PaymentChannel channel);
  QString errorText() const;

 private:
  void rebuild();
  void setError(const QString& text);

  TillSharedState& shared_;
  StateHolder<bool>& isShopOwner_;
  std::function<Future<bool>(ShopSettings)> persistShopSettings_;
  bool printOnSlip_ = false;
  QWidget* demo_ = nullptr;
  QWidget* form_ = nullptr;
  QLabel* ownerNotice_ = nullptr;
  QLineEdit* id_ = nullptr;
  QLineEdit* name_ = nullptr;
  QCheckBox* print_ = nullptr;
  QLabel* error_ = nullptr;
};

}  // namespace tamberlo
