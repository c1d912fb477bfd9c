#pragma once

#include <QPointer>
#include <functional>
#include <map>
#include <vector>

#include "domain/models/devices/sticker_printer_config.hpp"
#include "features/hub/till_shared_state.hpp"
#include "services/settings/shop_printer_settings_store.hpp"
#include "ui/frames/pos_workspace.hpp"

class QCheckBox;
class QLabel;
class QPushButton;

namespace tamberlo {

class PosChip;
class PriceTagFieldOrderList;
class PriceTagFormPreview;
class StickerLabelSizePicker;

struct SettingsPriceTagFormPageServices {
  TillSharedState& shared;
  ShopPrinterSettingsStore& printers;
  // Opens the position editor; none when it was cancelled. Defaults to the
  // editor's dialog.
  std::function<Future<std::optional<PriceTagFormConfig>>(QWidget*, const PriceTagFormConfig&, double, double)>
      editPositions;
  // Back with no page below: where the page leaves to.
  std::function<void()> leave;
};

// The layout of this device's price tag: label size, rotation, style,
// alignment, the fields' order and visibility, and the free layout's
// boxes, previewed with sample data and saved with the printer settings.
class SettingsPriceTagFormPage : public PosWorkspace {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "กำหนดแบบฟอร์มป้ายราคา";

  explicit SettingsPriceTagFormPage(SettingsPriceTagFormPageServices services, QWidget* parent = nullptr);
  ~SettingsPriceTagFormPage() override;

  const PriceTagFormConfig& form() const { return form_; }
  const std::vector<PriceTagField>& order() const { return order_; }
  StickerLabelSize labelSize() const { return labelSize_; }
  // The preview's and the editor's config: the page's size and form, the
  // sticker printer's device link, every other setting its default.
  StickerPrinterConfig workingConfig() const;

  void patch(PriceTagFormConfig form);
  void commitOrder(std::vector<PriceTagField> order);
  Future<void> save();
  Future<void> editPositions();
  void applyDefaults();

  PriceTagFormPreview* preview() const { return preview_; }
  PriceTagFieldOrderList* orderList() const { return orderList_; }
  QCheckBox* freeLayoutSwitch() const { return freeLayout_; }
  QCheckBox* optionSwitch(const char* key) const;
  QLabel* orderHint() const { return orderHint_; }
  QLabel* styleLine() const { return styleLine_; }

 private:
  QWidget* buildBody();
  QWidget* section(const QString& title, QWidget* content, const QString& note = {});
  QWidget* buildRotationChips();
  QWidget* buildLayoutChips();
  QWidget* buildAlignChips();
  QWidget* buildOptions();
  void refresh();
  void notice(const QString& text);

  SettingsPriceTagFormPageServices services_;
  PriceTagFormConfig form_;
  StickerLabelSize labelSize_ = StickerLabelSize::mm50x30;
  double customWidthMm_ = 50;
  double customHeightMm_ = 30;
  std::vector<PriceTagField> order_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  PriceTagFormPreview* preview_ = nullptr;
  QWidget* freeLayoutRow_ = nullptr;
  QCheckBox* freeLayout_ = nullptr;
  StickerLabelSizePicker* sizePicker_ = nullptr;
  std::map<PriceTagRotation, PosChip*> rotationChips_;
  std::map<PriceTagLayoutStyle, PosChip*> layoutChips_;
  std::map<PriceTagAlign, PosChip*> alignChips_;
  QLabel* styleLine_ = nullptr;
  QLabel* orderHint_ = nullptr;
  PriceTagFieldOrderList* orderList_ = nullptr;
  std::map<std::string, QCheckBox*> options_;
};

}  // namespace tamberlo
