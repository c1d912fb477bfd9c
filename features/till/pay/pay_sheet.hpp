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
#include "features/till/pay/pay_sheet_keys.hpp"
#include "features/till/pay/pay_sheet_layout.hpp"
#include "features/till/pay/pay_sheet_member_attach.hpp"
#include "features/till/pay/pay_sheet_qr_flow.hpp"
#include "features/till/pay/pay_sheet_services.hpp"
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
class TillProviders;
class PaySuccessCard;
struct CartState;

// The full page on which the cashier takes one bill's payment. It keeps
// only that payment: the cart, member and totals are the till controller's,
// the channels the shop settings'. A sale is stored only through the till
// controller; the page never pops itself but through its close.
class PaySheet : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kSpeechDelay{280};
  static constexpr std::chrono::milliseconds kFadeDuration{180};
  static constexpr double kDoneOpacity = 0.42;

  explicit PaySheet(PaySheetServices services, QWidget* parent = nullptr);
  ~PaySheet() override;

  // The handlers of the page's controls and keys.
  void appendKey(const std::string& key);
  void backspace();
  void clearCash();
  void addQuick(double amount);
  void setExact();
  Future<void> confirm();
  void selectChannel(const PaymentChannel& channel);
  Future<void> openPromptPayQrAgain();
  Future<void> openTransferQr();
  Future<void> openEdcSettings();
  void setPrintQrOnSlip(bool on);
  void closePay();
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
  void onSystemBack();
  // True when the key was consumed.
  bool onHardwareKey(QKeyEvent* event);

  // What the page shows now.
  const std::string& channelId() const { return channelId_; }
  const std::string& input() const { return entry_.text(); }
  const std::optional<std::string>& message() const { return message_; }
  bool done() const { return done_; }
  bool keysAttached() const { return keysAttached_; }
  bool busy() const { return busy_; }
  std::optional<double> change() const { return change_; }
  const std::optional<std::string>& receiptNo() const { return receiptNo_; }
  bool printQrOnSlip() const { return printQrOnSlip_; }
  PayArrangement arrangement() const { return layout_.arrangement; }
  PaySheetView view() const;
  std::vector<PaymentChannel> enabledChannels() const;
  PaymentChannel currentChannel() const;
  double billTotal() const;
  // Done once the QR flags of the shop are loaded.
  Future<void> qrFlagsLoaded() const { return qrFlags_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The flows of the sheet, each over the sheet's state.
  friend class PaySheetConfirmation;
  friend class PaySheetQrFlow;
  friend class PaySheetMemberAttach;
  friend class PaySheetKeys;

  // Reset a field of the state and show it.
  void changed();
  void rebuild();
  bool isCurrentRoute() const;
  std::string shopId() const;
  bool isOwner() const;
  void tap();
  void onShopChanged();
  void afterFirstFrame();
  void pushIdleAfterSale();
  void restorePayCustomerDisplay();
  // The cart view of the bill; needs no page.
  static void showBillOnCustomerDisplay(TillProviders& hub);
  void finishSale(const std::string& receiptNo, double change, std::optional<std::string> message);

  // Split payment.
  pay_split::SplitContext splitContext() const;
  int64_t remainingSatang() const;
  bool tryCommitCurrentTender(int64_t remaining);

  // A key the application's key filter hands to the sheet.
  bool onFilteredKey(QObject* watched, QKeyEvent* key);

  PaySheetActions actions();
  // A handler's failure ends in a debug line; the page stays as it was.
  void runGuarded(const char* what, Future<void> action);

  PaySheetServices services_;
  std::string channelId_ = "cash";
  PaySheetEntry entry_;
  std::optional<std::string> message_;
  bool done_ = false;
  // The bill as it was confirmed: the summary shows it while the sale is
  // stored and its success shows, since the till empties the cart once the
  // sale is stored.
  std::shared_ptr<const CartState> settledCart_;
  double settledTotal_ = 0;
  std::optional<double> change_;
  bool busy_ = false;
  bool printingCard_ = false;
  std::optional<std::string> receiptNo_;
  std::vector<PayTenderLine> tenders_;
  std::set<std::string> imageQrChannelIds_;
  std::map<std::string, std::string> merchantQrPayloads_;
  bool printQrOnSlip_ = false;
  bool couponChecking_ = false;
  // Off while the member picker or the sign-up QR takes the keys.
  bool keysAttached_ = true;

  std::string watchedShopId_;
  Subscription sessionWatch_;
  Subscription cartWatch_;
  Subscription settingsWatch_;
  Future<void> qrFlags_ = Future<void>::done();
  bool framePainted_ = false;
  TimerHandle speech_;
  // Lets awaited steps tell that the page is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  PaySheetConfirmation confirmation_{*this};
  PaySheetQrFlow qr_{*this};
  PaySheetMemberAttach members_{*this};
  PaySheetKeys keys_{*this};

  PaySheetLayout layout_;
  QWidget* content_ = nullptr;
  PayMainPanel* panel_ = nullptr;
  PayOrderSidebar* sidebar_ = nullptr;
  QGraphicsOpacityEffect* fade_ = nullptr;
  QWidget* overlay_ = nullptr;
  PaySuccessCard* success_ = nullptr;
};

}  // namespace tamberlo
