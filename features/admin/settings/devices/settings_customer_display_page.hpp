#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "domain/models/shop/shop_settings.hpp"
#include "features/hub/setting_checks.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/future.hpp"
#include "ui/frames/pos_workspace.hpp"

class QHBoxLayout;
class QPushButton;
class QStackedWidget;

namespace tamberlo {

class ImagePicker;
class ProductImageCodec;

struct SettingsCustomerDisplayPageServices {
  TillSharedState& shared;
  SettingChecks checks;
  std::function<std::unique_ptr<ImagePicker>(QWidget* page)> makePicker;
  ProductImageCodec& codec;
  std::function<Future<bool>(ShopSettings)> persistShopSettings;
  // Where the page goes when there is no page below it to pop to.
  std::function<void()> leave;
};

// "จอลูกค้า (จอ 2)": up to six pictures the customer display shows in turn
// while it waits. The page edits its own copy; only a save stores it. The
// demo shop is offered the demo notice instead.
class SettingsCustomerDisplayPage : public PosWorkspace {
  Q_OBJECT

 public:
  static constexpr int kMaxPictures = 6;

  explicit SettingsCustomerDisplayPage(SettingsCustomerDisplayPageServices services, QWidget* parent = nullptr);

  // The part of a path after its last "\" or "/".
  static std::string fileName(const std::string& path);

  const std::vector<ShopSettings::Bytes>& images() const { return images_; }
  bool busy() const { return busy_; }
  Future<void> pickMore();
  void removeAt(int index);
  void move(int from, int to);
  Future<void> save();

 private:
  void rebuild();
  QWidget* thumbTile(int index);
  QWidget* addTile();
  QWidget* emptyPreview();

  SettingsCustomerDisplayPageServices s_;
  std::vector<ShopSettings::Bytes> images_;
  bool busy_ = false;
  // The demo shop's fixed profile clears the pictures on every save.
  bool demo_ = false;
  QStackedWidget* preview_ = nullptr;
  QHBoxLayout* strip_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
