#pragma once

#include <QString>
#include <functional>
#include <string>

#include "domain/models/shop/shop_settings.hpp"
#include "features/admin/parts/staff_access.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "ui/frames/pos_workspace.hpp"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tamberlo {

class PosChromeAppBar;
struct TillSharedState;

struct SettingsPointsServices {
  TillSharedState& shared;
  StaffAccess access;
  Scheduler& scheduler;
  std::function<Future<bool>(ShopSettings)> persistShopSettings;
  std::function<void(const std::string& location)> go;
  std::function<void()> back;
};

// The shop's automatic points: on or off, and how many baht earn one
// point, with a preview. The owner with the right edits; others see the
// stored rule, kept current.
class SettingsPointsPage : public PosWorkspace {
  Q_OBJECT

 public:
  explicit SettingsPointsPage(SettingsPointsServices services, QWidget* parent = nullptr);

  // 25 → "25", 12.5 → "12.50".
  static QString formatNum(double value);
  // The field's baht per point, 0 when not a number above 0.
  double bahtValue() const;
  double pointsPerBaht() const;
  int64_t previewEarn(double amount) const;
  bool canEdit() const;
  void save();

 private:
  void rebuild();
  void syncFromStored();
  void setEnabledSwitch(bool on);

  SettingsPointsServices services_;
  bool enabled_ = false;
  bool syncing_ = false;
  PosChromeAppBar* appBar_ = nullptr;
  QWidget* saveAction_ = nullptr;
  QLabel* viewerNotice_ = nullptr;
  QCheckBox* switch_ = nullptr;
  QLabel* switchSubtitle_ = nullptr;
  QLineEdit* bahtPerPoint_ = nullptr;
  QWidget* preview_ = nullptr;
  QLabel* previewRows_[3] = {};
  QLabel* previewNote_ = nullptr;
  QPushButton* members_ = nullptr;
  QPushButton* saveButton_ = nullptr;
};

}  // namespace tamberlo
