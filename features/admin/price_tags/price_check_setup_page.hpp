/*
 * Declares the price check page together with the services it borrows. Public actions such as
 * toggle() and publish() start work on the store, and private helpers bring the widgets in line
 * with link_, busy_ and messageText_. The widget pointers are null until buildBody() has run in
 * the constructor.
 */
#pragma once

#include <optional>
#include <string>

#include "features/hub/till_shared_state.hpp"
#include "services/price_check/price_check_link_provider.hpp"
#include "services/price_check/price_check_store.hpp"
#include "ui/frames/pos_workspace.hpp"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace tamberlo {

class FileDialogs;

// The referenced services must outlive the page, and some of them also the store and share steps
// that can finish after it closes.
struct PriceCheckSetupPageServices {
  TillSharedState& shared;
  PriceCheckStore& store;
  PriceCheckLinkProvider& links;
  Scheduler& scheduler;
  FileDialogs& fileDialogs;
  // Back with no page below: where the page leaves to.
  std::function<void()> leave;
};

// Publishes the shop's public price check: the catalogue in the cloud, the
// link on or off, its QR and address, and the A5 poster for the floor.
class PriceCheckSetupPage : public PosWorkspace {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "QR เช็กราคาสินค้า";
  // The code is encoded at this size in pixels and then scaled down to between 120 and kQrShownMax
  // for the screen.
  static constexpr int kQrPngSize = 900;
  static constexpr int kQrShownMax = 280;

  explicit PriceCheckSetupPage(PriceCheckSetupPageServices services, QWidget* parent = nullptr);
  ~PriceCheckSetupPage() override;

  void load();
  void toggle(bool enabled);
  void publish();
  void poster();
  void copyLink();

  bool busy() const { return busy_; }
  const std::optional<PriceCheckLink>& link() const { return link_; }
  QLabel* message() const { return message_; }
  QCheckBox* enabledSwitch() const { return enabled_; }
  QPushButton* publishButton() const { return publish_; }
  QPushButton* posterButton() const { return poster_; }
  QLabel* qr() const { return qr_; }
  QLabel* url() const { return url_; }
  QLabel* offLine() const { return off_; }
  QWidget* card() const { return card_; }

 private:
  QWidget* buildBody();
  QWidget* buildCard();
  void begin();
  void finish();
  void refresh();
  void setMessage(std::optional<QString> text);

  PriceCheckSetupPageServices services_;
  // Empty until a load finds a link or a publish returns one.
  std::optional<PriceCheckLink> link_;
  // Starts as true because the constructor loads at once.
  bool busy_ = true;
  std::optional<QString> messageText_;
  // Address the shown QR was drawn from, which lets refresh() skip drawing it again.
  std::string qrUrl_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  QProgressBar* progress_ = nullptr;
  QLabel* message_ = nullptr;
  QCheckBox* enabled_ = nullptr;
  QWidget* card_ = nullptr;
  QLabel* shopName_ = nullptr;
  QLabel* qr_ = nullptr;
  QLabel* url_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* off_ = nullptr;
  QWidget* actions_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* poster_ = nullptr;
  QPushButton* publish_ = nullptr;
};

}  // namespace tamberlo
