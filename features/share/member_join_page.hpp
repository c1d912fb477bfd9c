/*
 * Declares the join page and the services it is given. Two flows share its state: the branding
 * load, which ends by clearing loadingShop_, and the join, which goes from submitting_ to member_
 * and on to a card picture or a card message. They run independently, so a customer can submit
 * before the branding has arrived. The accessors expose this state without going through the
 * widgets.
 */
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/io/file_dialogs.hpp"
#include "domain/models/members/member.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "services/members/member_join_cloud.hpp"
#include "services/print/member_cards/member_card_image.hpp"
#include "services/settings/member_join_branding.hpp"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace tamberlo {

// The reference members are not owned, so the objects behind them must outlive the page.
struct MemberJoinPageServices {
  // MemberJoinBranding::load with the page's reads.
  std::function<Future<std::optional<MemberJoinBranding>>(std::string storeId)> loadBranding;
  MemberJoinCloud& joins;
  // The portal link on the card: the device's point-card key for the member.
  MemberCardImage::LinkSource cardLink;
  FileDialogs& dialogs;
  Scheduler& scheduler;
};

// The public page on which a customer joins a shop's member scheme with a
// name and a phone number, then keeps the member card's picture. Needs no
// session.
class MemberJoinPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kBadLink = "ลิงก์สมัครสมาชิกไม่ถูกต้อง";
  static constexpr const char* kCardFailed = "สร้างรูปบัตรไม่สำเร็จ กรุณาลองสร้างรูปอีกครั้ง";
  static constexpr const char* kSaveFailed = "บันทึกรูปไม่ได้ ลองเปิดลิงก์นี้ใน Safari หรือ Chrome";

  // Both link values may be absent: the page then reports kBadLink or shows a generic heading.
  MemberJoinPage(std::optional<std::string> storeId, std::optional<std::string> shop, MemberJoinPageServices services,
                 QWidget* parent = nullptr);

  // Returns before the join has finished; submitting() tells when it is over, and member() or
  // message() how it ended.
  void submit();
  void prepareImage();
  // Does nothing until a card picture exists.
  void saveImage();

  bool loadingShop() const { return loadingShop_; }
  bool submitting() const { return submitting_; }
  const std::optional<std::string>& message() const { return message_; }
  const std::optional<std::string>& cardMessage() const { return cardMessage_; }
  const std::optional<Member>& member() const { return member_; }
  const std::optional<MemberCardImage::Bytes>& cardPng() const { return cardPng_; }
  QString heading() const;

 private:
  void loadShop();
  QWidget* buildForm();
  QWidget* buildSuccess();
  void showLogo();
  void refresh();

  std::string storeId_;
  std::optional<std::string> shopName_;
  std::optional<Bytes> logo_;
  MemberJoinPageServices services_;
  // Starts true so that the first frame already shows the progress bar, before the posted loadShop
  // has run.
  bool loadingShop_ = true;
  bool submitting_ = false;
  bool preparing_ = false;
  std::optional<std::string> message_;
  // Set by a successful join and not cleared afterwards, which makes joining a one-time action per
  // page.
  std::optional<Member> member_;
  // Its presence selects the success view in refresh.
  std::optional<std::string> phoneCode_;
  std::optional<std::string> joinedName_;
  std::optional<MemberCardImage::Bytes> cardPng_;
  std::optional<std::string> cardMessage_;

  // Plain pointers set during construction; the Qt parent tree owns the widgets.
  QLabel* logoLabel_ = nullptr;
  QLabel* headingLabel_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QWidget* form_ = nullptr;
  QWidget* success_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* phone_ = nullptr;
  QLabel* messageLabel_ = nullptr;
  QPushButton* submitButton_ = nullptr;
  QWidget* submitSpinner_ = nullptr;
  QLabel* joinedLabel_ = nullptr;
  QLabel* phoneCodeLabel_ = nullptr;
  QLabel* card_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QLabel* saveHint_ = nullptr;
  QWidget* cardSpinner_ = nullptr;
  QLabel* cardMessageLabel_ = nullptr;
  QPushButton* retryButton_ = nullptr;
};

}  // namespace tamberlo
