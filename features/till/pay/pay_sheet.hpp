#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "domain/models/payments/payment_channel.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "features/till/pay/pay_sheet_actions.hpp"
#include "features/till/pay/pay_sheet_confirmation.hpp"
#include "features/till/pay/pay_sheet_entry.hpp"
#include "features/till/pay/pay_sheet_host.hpp"
#include "features/till/pay/pay_sheet_keys.hpp"
#include "features/till/pay/pay_sheet_layout.hpp"
#include "features/till/pay/pay_sheet_member_attach.hpp"
#include "features/till/pay/pay_sheet_qr_flow.hpp"
#include "features/till/pay/pay_sheet_services.hpp"
#include "features/till/pay/pay_sheet_state.hpp"
#include "features/till/pay/pay_sheet_view.hpp"
#include "features/till/pay/pay_split.hpp"
#include "platform/async/timer_handle.hpp"
#include "platform/codec/bytes.hpp"
#include "platform/state/subscription.hpp"

class QKeyEvent;
class QGraphicsOpacityEffect;

namespace tamberlo {

class PayMainPanel;
class PayOrderSidebar;
class PaySuccessCard;
struct CartState;

// The full page on which the cashier takes one bill's payment. It keeps
// only that payment: the cart, member and totals are the till controller's,
// the channels the shop settings'. A sale is stored only through the till
// controller; the page never pops itself but through its close.
class PaySheet : public QWidget, private PaySheetHost {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kSpeechDelay{280};
  static constexpr std::chrono::milliseconds kFadeDuration{180};
  static constexpr double kDoneOpacity = 0.42;

  explicit PaySheet(PaySheetServices services, QWidget* parent = nullptr);
  ~PaySheet() override;

  // The handlers of the page's controls and keys.
  void appendKey(const std::string& key) override;
  void backspace() override;
  void clearCash();
  void addQuick(double amount);
  void setExact();
  Future<void> confirm() override;
  void selectChannel(const PaymentChannel& channel);
  Future<void> openPromptPayQrAgain();
  Future<void> openTransferQr();
  Future<void> openEdcSettings() override;
  void setPrintQrOnSlip(bool on);
  void closePay() override;
  void removeTender(int index);
  Future<void> pickMember();
  void clearMember();
  Future<void> showMemberJoinQr();
  Future<void> printSelectedMemberCard();
  Future<void> editDiscount();
  void clearDiscount();
  Future<void> editCoupon();
  Future<void> openOrderDetails();
  // The route refused a pop.
  void onSystemBack() override;
  // True when the key was consumed.
  bool onHardwareKey(QKeyEvent* event);

  // What the page shows now.
  const std::string& channelId() const { return state_.channelId; }
  const std::string& input() const { return state_.entry.text(); }
  const std::optional<std::string>& message() const { return state_.message; }
  bool done() const { return state_.done; }
  bool keysAttached() const { return state_.keysAttached; }
  bool busy() const { return state_.busy; }
  std::optional<double> change() const { return state_.change; }
  const std::optional<std::string>& receiptNo() const { return state_.receiptNo; }
  bool printQrOnSlip() const { return state_.printQrOnSlip; }
  PayArrangement arrangement() const { return layout_.arrangement; }
  PaySheetView view() const;
  std::vector<PaymentChannel> enabledChannels() const;
  PaymentChannel currentChannel() const override;
  double billTotal() const override;
  // Done once the QR flags of the shop are loaded.
  Future<void> qrFlagsLoaded() const { return qrFlags_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // What the sheet's flows ask of it.
  QWidget* widget() override { return this; }
  void changed() override;
  void tap() override;
  void restorePayCustomerDisplay() override;
  std::string shopId() const override;
  bool isOwner() const override;
  pay_split::SplitContext splitContext() const override;
  void finishSale(const std::string& receiptNo, double change, std::optional<std::string> message) override;

  void rebuild();
  bool isCurrentRoute() const;
  void onShopChanged();
  void afterFirstFrame();
  void pushIdleAfterSale();

  // Split payment.
  int64_t remainingSatang() const;
  bool tryCommitCurrentTender(int64_t remaining);

  // A key the application's key filter hands to the sheet.
  bool onFilteredKey(QObject* watched, QKeyEvent* key);

  PaySheetActions actions();
  // A handler's failure ends in a debug line; the page stays as it was.
  void runGuarded(const char* what, Future<void> action);

  PaySheetServices services_;
  PaySheetState state_;

  std::string watchedShopId_;
  Subscription sessionWatch_;
  Subscription cartWatch_;
  Subscription settingsWatch_;
  Future<void> qrFlags_ = Future<void>::done();
  bool framePainted_ = false;
  TimerHandle speech_;

  PaySheetQrFlow qr_{*this, state_, services_};
  PaySheetConfirmation confirmation_{*this, state_, services_, qr_};
  PaySheetMemberAttach members_{*this, state_, services_};
  PaySheetKeys keys_{*this, state_, services_};

  PaySheetLayout layout_;
  QWidget* content_ = nullptr;
  PayMainPanel* panel_ = nullptr;
  PayOrderSidebar* sidebar_ = nullptr;
  QGraphicsOpacityEffect* fade_ = nullptr;
  QWidget* overlay_ = nullptr;
  PaySuccessCard* success_ = nullptr;
};

}  // namespace tamberlo
