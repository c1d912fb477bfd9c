#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "features/customer_display/payment_qr_lookup.hpp"
#include "platform/async/scheduler.hpp"

class QLabel;

namespace tamberlo {

class MaterialIconView;
class PosSpinner;

// What the payment-QR panel shows: the snapshot's channel, store, inline
// picture and message, and the amount for a shop's own merchant QR.
struct PaymentQrInputs {
  std::optional<std::string> channelId;
  std::string storeId;
  std::optional<std::string> inlinePicture;  // Base64 of an encoded image
  std::optional<std::string> message;
  std::optional<double> amount;

  bool operator==(const PaymentQrInputs&) const = default;
};

// A payment channel's QR picture, from the snapshot itself or from this
// device's store; the newest lookup wins and none touches a panel that is
// gone.
class PaymentQrPanel : public QWidget {
  Q_OBJECT

 public:
  PaymentQrPanel(Scheduler& scheduler, PaymentQrLookup lookup, PaymentQrInputs inputs, QWidget* parent = nullptr);
  ~PaymentQrPanel() override;

  // Loads again only for another channel, store or inline picture.
  void setInputs(PaymentQrInputs inputs);

  bool isLoading() const { return loading_; }
  int loadNumber() const { return loadNumber_; }
  const std::optional<std::string>& pictureKey() const { return pictureKey_; }
  const std::optional<Bytes>& picture() const { return picture_; }

  // The caption under the code: the message (before " · " when an amount
  // is shown), else "สแกน QR เพื่อโอนเงิน".
  static QString caption(const PaymentQrInputs& inputs);

 private:
  void load();
  void showPicture(std::optional<Bytes> picture, std::optional<std::string> key);
  void redraw();

  PaymentQrLookup lookup_;
  PaymentQrInputs inputs_;
  std::optional<Bytes> picture_;
  std::optional<std::string> pictureKey_;
  bool loading_ = true;
  int loadNumber_ = 0;
  std::shared_ptr<PaymentQrPanel*> self_ = std::make_shared<PaymentQrPanel*>(this);

  PosSpinner* spinner_;
  QLabel* tile_;
  MaterialIconView* icon_;
  QLabel* amount_;
  QLabel* caption_;
};

}  // namespace tamberlo
