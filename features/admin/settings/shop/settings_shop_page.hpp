#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "domain/models/shop/shop_settings.hpp"
#include "domain/models/staff/store_session.hpp"
#include "features/admin/settings/security/shop_security_steps.hpp"
#include "platform/async/future.hpp"
#include "services/media/image_picker.hpp"
#include "services/media/product_image_codec.hpp"
#include "ui/frames/pos_workspace.hpp"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace tamberlo {

struct SettingsShopPageServices {
  ShopSecurityServices security;
  // The image picker over the page's own window.
  std::function<std::unique_ptr<ImagePicker>(QWidget* page)> makePicker;
  ProductImageCodec& codec;
  // Stores the profile on the device and pushes it to the cloud; true once
  // stored.
  std::function<Future<bool>(ShopSettings, bool logoChanged)> persistShopSettings;
  std::function<void()> back;
};

// The shop owner's page for the shop's identity and what receipts and tax
// documents print, with the sign-in shortcuts and the security section.
// Anybody but the owner who opened it sees only the owner-only notice.
class SettingsShopPage : public PosWorkspace {
  Q_OBJECT

 public:
  static constexpr int kLogoSide = 384;
  static constexpr int kLogoQuality = 78;
  static constexpr int kLogoBytes = 61440;

  explicit SettingsShopPage(SettingsShopPageServices services, QWidget* parent = nullptr);
  ~SettingsShopPage() override;

  // 0.07 → "7", 0.075 → "7.50".
  static QString vatRateText(double rate);
  // 80 → "80", 80.5 → "80.5".
  static QString costPercentText(double percent);
  // The new settings from `current` and what the page holds (the save table).
  ShopSettings settingsToSave(const ShopSettings& current, const std::optional<StoreSession>& session) const;

  Future<void> pickLogo();
  Future<void> save();
  void removeLogo();
  bool hasLogo() const;
  bool ownerView() const;
  // Opened for the demo shop, whose identity fields stay fixed.
  bool demo() const;

 private:
  struct Fields {
    QLineEdit* shopName;
    QPlainTextEdit* address;
    QLineEdit* phone;
    QLineEdit* taxCompanyName;
    QLineEdit* taxId;
    QLineEdit* branchName;
    QCheckBox* vatEnabled;
    QLineEdit* vatRate;
    QCheckBox* pricesIncludeVat;
    QLineEdit* costPercent;
    QPlainTextEdit* footer;
  };

  QWidget* buildOwnerView();
  QWidget* shopSection();
  QWidget* taxSection();
  QWidget* logoSection();
  void fillFromSettings(const ShopSettings& settings);
  void rebuild();
  void refreshLogo();
  void refreshVat();
  // What the demo shop's fixed profile would replace is not offered.
  void lockDemoFields();
  void notice(const QString& text) const;
  bool stillOwner();

  SettingsShopPageServices s_;
  std::unique_ptr<ImagePicker> picker_;
  std::optional<StoreSession> openedSession_;
  Fields f_{};
  std::optional<ShopSettings::Bytes> workingLogo_;
  bool logoRemoved_ = false;
  QStackedWidget* views_ = nullptr;
  QWidget* ownerView_ = nullptr;
  QWidget* noticeView_ = nullptr;
  QWidget* saveAction_ = nullptr;
  QLabel* logoBox_ = nullptr;
  QPushButton* pickLogo_ = nullptr;
  QPushButton* removeLogo_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
