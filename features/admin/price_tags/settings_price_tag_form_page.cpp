/*
 * Edits the price-tag form on a working copy and writes it to the shop settings only on save. The
 * copy lives in `form_`, `order_` and the three label size members; controls change it through
 * patch(), commitOrder() or small callbacks, each ending in refresh(), which pushes the whole
 * state back into the widgets. The position editor works on the same copy and hands back a
 * complete form. Results that arrive later check `alive_` first, as the page may be gone by then.
 */
#include "features/admin/price_tags/settings_price_tag_form_page.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "features/admin/parts/pop_or_leave.hpp"
#include "features/admin/price_tags/price_tag_field_order_list.hpp"
#include "features/admin/price_tags/price_tag_form_preview.hpp"
#include "features/admin/price_tags/price_tag_names.hpp"
#include "features/admin/price_tags/price_tag_position_editor.hpp"
#include "features/admin/settings/devices/printer_settings_style.hpp"
#include "features/admin/settings/devices/sticker_label_size_picker.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/pos_notice_messenger.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

namespace style = printer_settings_style;

constexpr const char* kPriceTagFormSaveFailed = "บันทึกข้อมูลในเครื่องไม่สำเร็จ";

// The line shown under the layout chips for the chosen layout. A value outside the listed ones
// gives an empty text.
QString priceTagStyleNote(PriceTagLayoutStyle layout) {
  switch (layout) {
    case PriceTagLayoutStyle::standard:
      return "ครบทุกช่อง เหมาะทั่วไป";
    case PriceTagLayoutStyle::priceFocus:
      return "ตัวเลขราคาใหญ่ อ่านง่ายจากระยะ";
    case PriceTagLayoutStyle::compact:
      return "ย่อระยะ เหมาะป้าย 40×30";
    case PriceTagLayoutStyle::hotSale:
      return "สำหรับสติกเกอร์ HOT SALE สำเร็จรูป · พิมพ์เฉพาะข้อมูล";
  }
  return {};
}

// Used when the page opens: a border in the stored form is dropped from the working copy, while
// the stored form keeps its own until save().
PriceTagFormConfig withoutBorder(PriceTagFormConfig form) {
  form.showBorder = false;
  return form;
}

// `order_` can differ from the form's own `fieldOrder`, since it starts as the resolved order.
// Whatever leaves the page, to the preview, the editor or the settings, goes through here so that
// it carries the order on screen.
PriceTagFormConfig withOrder(PriceTagFormConfig form, const std::vector<PriceTagField>& order) {
  form.fieldOrder = order;
  return form;
}

// Created without a parent; the layout it is added to gives it one.
PosChip* formChip(const QString& text, const QString& objectName) {
  auto* chip = new PosChip(text);
  chip->setCheckable(true);
  chip->setObjectName(objectName);
  return chip;
}

}  // namespace

// The app bar is built while the base class is being constructed, before `services_` exists. Its
// back action may therefore only capture `this` and read `services_` when it is pressed.
SettingsPriceTagFormPage::SettingsPriceTagFormPage(SettingsPriceTagFormPageServices services, QWidget* parent)
    : PosWorkspace(
          [this] {
            // Resets the form alone; the label size picked on the page stays. The button is
            // connected in the constructor body, which finds it by this object name, so the two
            // names must match.
            auto* defaults = makePosButton(PosButtonKind::text, "ค่าเริ่มต้น");
            defaults->setObjectName("price_tag_form_defaults");
            return new PosChromeAppBar(
                kTitle, {.onBack = [this] { popOrLeave(this, services_.leave); }, .actions = {defaults}});
          }(),
          new QScrollArea, parent),
      services_(std::move(services)) {
  setObjectName("SettingsPriceTagFormPage");
  setBackground(pos_colors::color(pos_colors::kPage));
  // A caller may supply its own editor; without one the real dialog is used.
  if (!services_.editPositions) services_.editPositions = openPriceTagPositionEditor;
  const StickerPrinterConfig& sticker = services_.shared.shopSettingsProvider.value().stickerPrinter;
  form_ = withoutBorder(sticker.form);
  labelSize_ = sticker.labelSize;
  customWidthMm_ = sticker.customWidthMm;
  customHeightMm_ = sticker.customHeightMm;
  // Taken from the form after it is loaded, so the order list starts from the order the form
  // resolves to.
  order_ = form_.resolvedFieldOrder();
  connect(appBar()->findChild<QPushButton*>("price_tag_form_defaults"), &QPushButton::clicked, this,
          [this] { applyDefaults(); });
  // The cast holds because the constructor handed a QScrollArea to PosWorkspace as its body.
  auto* scroll = static_cast<QScrollArea*>(body());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  setPosScrollTransparent(scroll);
  scroll->setWidget(buildBody());
  // Must come after buildBody(), since it writes to the widgets made there.
  refresh();
}

// Marks the page as gone for callbacks still waiting on the editor or on a save, which test the
// flag before touching `this`.
SettingsPriceTagFormPage::~SettingsPriceTagFormPage() { *alive_ = false; }

// Builds the configuration that the preview and the position editor work from. It starts from a
// default configuration and fills in the size, form and device, so other printer settings are not
// carried over. That is why save() copies the stored configuration instead of using this one.
StickerPrinterConfig SettingsPriceTagFormPage::workingConfig() const {
  StickerPrinterConfig config;
  config.labelSize = labelSize_;
  config.customWidthMm = customWidthMm_;
  config.customHeightMm = customHeightMm_;
  config.form = withOrder(form_, order_);
  // Read from the provider each time, as the page does not edit the device.
  config.device = services_.shared.shopSettingsProvider.value().stickerPrinter.device;
  return config;
}

// Stacks a title, the content and, unless it is empty, a note. The layout takes the content over
// as a child of the returned box, which has no parent until the caller places it.
QWidget* SettingsPriceTagFormPage::section(const QString& title, QWidget* content, const QString& note) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(style::label(title, 16, pos_colors::kInk, 700));
  layout->addWidget(content);
  if (!note.isEmpty()) layout->addWidget(style::label(note, 13, pos_colors::kSlate));
  return box;
}

// Creates the controls without their values and keeps pointers to those refresh() fills in. Each
// control changes the working copy, and nothing reaches the settings before the save button.
QWidget* SettingsPriceTagFormPage::buildBody() {
  auto* content = new QWidget;
  auto* outer = new QHBoxLayout(content);
  outer->setContentsMargins(16, 16, 16, 32);
  auto* column = new QWidget;
  // Limits the column to 720 pixels, so the controls do not stretch across a wide window.
  column->setMaximumWidth(720);
  outer->addWidget(column);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(20);

  auto* previewCard = style::card("price_tag_preview_card");
  auto* previewLayout = new QVBoxLayout(previewCard);
  previewLayout->setContentsMargins(0, 0, 0, 12);
  preview_ = new PriceTagFormPreview;
  previewLayout->addWidget(preview_);
  auto* printNote = style::label("พิมพ์เฉพาะข้อมูลลงบนสติกเกอร์ที่มีอยู่แล้ว ไม่พิมพ์พื้นสี กรอบ หรือหัว HOT SALE", 13, pos_colors::kSlate);
  printNote->setAlignment(Qt::AlignCenter);
  printNote->setContentsMargins(16, 0, 16, 0);
  previewLayout->addWidget(printNote);
  auto* edit = makePosButton(PosButtonKind::filled, "ลากจัดตำแหน่ง");
  edit->setObjectName("price_tag_edit_positions");
  edit->setIcon(materialIcon("open_with", Qt::white));
  edit->setMinimumHeight(44);
  connect(edit, &QPushButton::clicked, this, [this] { editPositions(); });
  auto* editRow = new QHBoxLayout;
  editRow->setContentsMargins(16, 0, 16, 0);
  editRow->addWidget(edit);
  previewLayout->addLayout(editRow);
  layout->addWidget(section("ตัวอย่างป้าย", previewCard));

  // Kept as a member because refresh() shows or hides the whole row, note included.
  freeLayoutRow_ = new QWidget;
  auto* freeLayout = new QVBoxLayout(freeLayoutRow_);
  freeLayout->setContentsMargins(0, 0, 0, 0);
  freeLayout->setSpacing(2);
  freeLayout_ = style::toggle("ใช้ตำแหน่งที่ลากจัดเอง", "price_tag_free_layout");
  // Connected to clicked and not toggled: setChecked() in refresh() emits toggled when the state
  // changes, which would lead back into patch().
  connect(freeLayout_, &QCheckBox::clicked, this, [this](bool on) { patch(form_.copyWith({.freeLayout = on})); });
  freeLayout->addWidget(freeLayout_);
  freeLayout->addWidget(style::label("ปิดเพื่อกลับไปใช้การจัดตามแบบฟอร์ม", 13, pos_colors::kSlate));
  layout->addWidget(freeLayoutRow_);

  sizePicker_ = new StickerLabelSizePicker([this](StickerLabelSizeChange change) {
    // A change carries only the values that were altered. Those left empty keep their current
    // value, so picking another size does not lose the custom width and height.
    if (change.labelSize) labelSize_ = *change.labelSize;
    if (change.customWidthMm) customWidthMm_ = *change.customWidthMm;
    if (change.customHeightMm) customHeightMm_ = *change.customHeightMm;
    refresh();
  });
  layout->addWidget(section("ขนาดป้ายเริ่มต้น", sizePicker_));
  layout->addWidget(section("หมุนสติกเกอร์", buildRotationChips(), "หมุนข้อมูลตามเข็มนาฬิกา · ขนาดสติกเกอร์คงเดิม"));
  layout->addWidget(section("รูปแบบเลย์เอาต์", buildLayoutChips()));
  layout->addWidget(section("ตำแหน่งข้อความ", buildAlignChips()));

  auto* orderBox = new QWidget;
  auto* orderLayout = new QVBoxLayout(orderBox);
  orderLayout->setContentsMargins(0, 0, 0, 0);
  orderHint_ = style::label("", 13, pos_colors::kSlate);
  orderHint_->setObjectName("price_tag_order_hint");
  orderLayout->addWidget(orderHint_);
  // Dragging reports a whole new order, while a switch reports one field. The switch changes
  // visibility only and leaves `order_` alone, so a field does not move when it is turned off and
  // on.
  orderList_ = new PriceTagFieldOrderList(
      {.reorder = [this](std::vector<PriceTagField> order) { commitOrder(std::move(order)); },
       .show =
           [this](PriceTagField field, bool on) {
             form_ = form_.withVisibility(field, on);
             refresh();
           }});
  orderLayout->addWidget(orderList_);
  layout->addWidget(section("ลำดับช่องบนป้าย", orderBox));
  layout->addWidget(section("ตัวเลือกเพิ่ม", buildOptions()));

  auto* save = makePosButton(PosButtonKind::filled, "บันทึกแบบฟอร์ม");
  save->setObjectName("price_tag_form_save");
  save->setIcon(materialIcon("save", Qt::white));
  save->setMinimumHeight(48);
  // The `this->` is needed because the local button variable `save` hides the method of the same
  // name.
  connect(save, &QPushButton::clicked, this, [this] { this->save(); });
  layout->addWidget(save);
  auto* saveNote = style::label("ใช้เมื่อพิมพ์จากเมนู “ทำป้ายราคา” · เก็บที่เครื่องนี้", 13, pos_colors::kSlate);
  saveNote->setAlignment(Qt::AlignCenter);
  layout->addWidget(saveNote);
  layout->addStretch(1);
  return content;
}

// One chip per rotation. Each is stored under its value so that refresh() can tick the one
// matching the form, which keeps the choice exclusive without a button group.
QWidget* SettingsPriceTagFormPage::buildRotationChips() {
  auto* chips = new QWidget;
  auto* wrap = new WrapLayout(chips, 8, 8);
  for (const PriceTagRotation rotation : {PriceTagRotation::degree0, PriceTagRotation::degree90,
                                          PriceTagRotation::degree180, PriceTagRotation::degree270}) {
    // The same number serves as the chip's text and as the end of its object name.
    const QString degreesText = QString::number(degrees(rotation));
    PosChip* chip = formChip(degreesText + "°", "price_tag_rotation_" + degreesText);
    connect(chip, &PosChip::clicked, this, [this, rotation] { patch(form_.copyWith({.rotation = rotation})); });
    rotationChips_[rotation] = chip;
    wrap->addWidget(chip);
  }
  return chips;
}

QWidget* SettingsPriceTagFormPage::buildLayoutChips() {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* chips = new QWidget;
  auto* wrap = new WrapLayout(chips, 8, 8);
  for (const PriceTagLayoutStyle layoutStyle : {PriceTagLayoutStyle::standard, PriceTagLayoutStyle::priceFocus,
                                                PriceTagLayoutStyle::compact, PriceTagLayoutStyle::hotSale}) {
    PosChip* chip = formChip(priceTagLayoutName(layoutStyle), QString("price_tag_layout_") + toName(layoutStyle));
    // The three ordinary layouts change the layout alone and leave alignment and visible fields as
    // they are. Going from hotSale to standard therefore keeps the preset's hidden unit and
    // centred text until they are changed or the defaults are applied.
    connect(chip, &PosChip::clicked, this, [this, layoutStyle] {
      if (layoutStyle != PriceTagLayoutStyle::hotSale) {
        patch(form_.copyWith({.layout = layoutStyle}));
        return;
      }
      // The ready-made HOT SALE sticker: its preset in one patch.
      patch(form_.copyWith({.layout = PriceTagLayoutStyle::hotSale,
                            .align = PriceTagAlign::center,
                            .showShopName = true,
                            .showProductName = true,
                            .showPrice = true,
                            .showUnit = false,
                            .showBarcode = true,
                            .showBarcodeText = true,
                            .showCategory = false,
                            .showBorder = false,
                            .showBahtSign = false}));
    });
    layoutChips_[layoutStyle] = chip;
    wrap->addWidget(chip);
  }
  layout->addWidget(chips);
  // Starts empty; refresh() fills it with the note for the current layout.
  styleLine_ = style::label("", 13, pos_colors::kSlate);
  styleLine_->setObjectName("price_tag_layout_note");
  layout->addWidget(styleLine_);
  return box;
}

QWidget* SettingsPriceTagFormPage::buildAlignChips() {
  auto* chips = new QWidget;
  auto* wrap = new WrapLayout(chips, 8, 8);
  const std::pair<PriceTagAlign, const char*> aligns[] = {
      {PriceTagAlign::left, "ชิดซ้าย"}, {PriceTagAlign::center, "กึ่งกลาง"}, {PriceTagAlign::right, "ชิดขวา"}};
  for (const auto& [align, text] : aligns) {
    PosChip* chip = formChip(text, QString("price_tag_align_") + toName(align));
    // The value is copied into the handler, since the `aligns` array is local and gone by the time
    // a chip is clicked.
    connect(chip, &PosChip::clicked, this, [this, align = align] { patch(form_.copyWith({.align = align})); });
    alignChips_[align] = chip;
    wrap->addWidget(chip);
  }
  return chips;
}

QWidget* SettingsPriceTagFormPage::buildOptions() {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  // Each row ties a switch to the form flag it controls through a pointer to member, so one
  // handler serves them all. The key is both the object name and the key in `options_`; refresh()
  // looks up the same keys, so a renamed one must be changed there too.
  const struct {
    const char* key;
    const char* title;
    bool PriceTagFormConfig::*flag;
  } options[] = {{"price_tag_show_original_price", "แสดงราคาเดิมเมื่อมีโปร (ขีดฆ่า)", &PriceTagFormConfig::showOriginalPrice},
                 {"price_tag_show_baht_sign", "สัญลักษณ์ ฿", &PriceTagFormConfig::showBahtSign},
                 {"price_tag_show_barcode_text", "ตัวเลขใต้บาร์โค้ด", &PriceTagFormConfig::showBarcodeText}};
  for (const auto& option : options) {
    QCheckBox* toggle = style::toggle(option.title, option.key);
    connect(toggle, &QCheckBox::clicked, this, [this, flag = option.flag](bool on) {
      // Changes a copy and hands it to patch(), so the order and the widgets are updated together
      // as with the other controls.
      PriceTagFormConfig next = form_;
      next.*flag = on;
      patch(std::move(next));
    });
    options_[option.key] = toggle;
    layout->addWidget(toggle);
  }
  return box;
}

// Gives null for an unknown key, unlike the at() calls in refresh(), which throw.
QCheckBox* SettingsPriceTagFormPage::optionSwitch(const char* key) const {
  const auto found = options_.find(key);
  return found == options_.end() ? nullptr : found->second;
}

// The usual way in for a changed form: it replaces the whole form, derives `order_` from it again
// and redraws. Pass a form made from `form_`, or the edits not in it are lost.
void SettingsPriceTagFormPage::patch(PriceTagFormConfig form) {
  form_ = std::move(form);
  order_ = form_.resolvedFieldOrder();
  refresh();
}

// The reverse of patch(): the order is given and the form follows it. Writing it into `form_`
// matters, because the next patch() derives `order_` from the form and would otherwise undo the
// drag.
void SettingsPriceTagFormPage::commitOrder(std::vector<PriceTagField> order) {
  order_ = std::move(order);
  form_ = withOrder(form_, order_);
  refresh();
}

// The record's defaults are the form's: standard, left, upright, the
// default order, every field but category shown, no boxes.
void SettingsPriceTagFormPage::applyDefaults() { patch(PriceTagFormConfig{}); }

// Brings every control in line with the working copy. It runs after each change, so handlers need
// not update widgets themselves, and it must not change `form_` or `order_`.
void SettingsPriceTagFormPage::refresh() {
  const StickerPrinterConfig working = workingConfig();
  const auto [widthMm, heightMm] = working.pageSizeMm();
  preview_->present(working.form, widthMm, heightMm, qs(working.sizeLabel()));
  // The row stays while there are saved boxes, so switching free layout off does not take away the
  // switch that turns it on again.
  freeLayoutRow_->setVisible(form_.freeLayout || !form_.fieldBoxes.empty());
  freeLayout_->setChecked(form_.freeLayout);
  sizePicker_->present(labelSize_, customWidthMm_, customHeightMm_);
  // Every chip is set, not just the new one: this clears the old choice and keeps a chip ticked
  // when it is clicked a second time.
  for (const auto& [rotation, chip] : rotationChips_) chip->setChecked(rotation == form_.rotation);
  for (const auto& [layoutStyle, chip] : layoutChips_) chip->setChecked(layoutStyle == form_.layout);
  for (const auto& [align, chip] : alignChips_) chip->setChecked(align == form_.align);
  styleLine_->setText(priceTagStyleNote(form_.layout));
  orderHint_->setText(form_.freeLayout ? "สวิตช์เพื่อเปิด/ปิดช่อง · ตำแหน่งใช้จากการลากจัดเอง"
                                       : "ลาก ≡ เพื่อจัดตำแหน่งบน–ล่าง · สวิตช์เพื่อเปิด/ปิด");
  orderList_->present(order_, form_);
  options_.at("price_tag_show_original_price")->setChecked(form_.showOriginalPrice);
  // The original price and the baht sign depend on the price being shown, and the digits on the
  // barcode. A disabled switch keeps its setting, which applies again once the field is back.
  options_.at("price_tag_show_original_price")->setEnabled(form_.showPrice);
  options_.at("price_tag_show_baht_sign")->setChecked(form_.showBahtSign);
  options_.at("price_tag_show_baht_sign")->setEnabled(form_.showPrice);
  options_.at("price_tag_show_barcode_text")->setChecked(form_.showBarcodeText);
  options_.at("price_tag_show_barcode_text")->setEnabled(form_.showBarcode);
}

// Opens the editor on the working copy, including changes not yet saved. Its result goes back
// through patch(), so moved boxes also wait for save().
Future<void> SettingsPriceTagFormPage::editPositions() {
  const StickerPrinterConfig working = workingConfig();
  const auto [widthMm, heightMm] = working.pageSizeMm();
  // The page size is the one after rotation, while the editor wants the tag before it. When the
  // rotation swaps the axes, a page of 30 × 40 mm is passed on as 40 × 30.
  const bool swap = swapsAxes(working.form.rotation);
  std::weak_ptr<bool> alive = alive_;
  return services_.editPositions(this, working.form, swap ? heightMm : widthMm, swap ? widthMm : heightMm)
      .then([this, alive](const std::optional<PriceTagFormConfig>& edited) {
        // An empty result means the editor was closed without applying, and the working copy stays
        // as it was.
        if (auto still = alive.lock(); !still || !*still || !edited) return;
        patch(*edited);
      });
}

Future<void> SettingsPriceTagFormPage::save() {
  // A copy, taken before the provider is changed below; it also supplies the slip printer and card
  // reader passed on with the label printer.
  const ShopSettings settings = services_.shared.shopSettingsProvider.value();
  const StickerPrinterConfig sticker = settings.stickerPrinter.copyWith({.labelSize = labelSize_,
                                                                         .customWidthMm = customWidthMm_,
                                                                         .customHeightMm = customHeightMm_,
                                                                         .form = withOrder(form_, order_)});
  // Assigned, not set: the settings' equality looks at the devices' summaries.
  services_.shared.shopSettingsProvider.modify([&sticker](ShopSettings& active) {
    // Replaces the label printer alone, so the other active settings stay as they are. This
    // happens before the device record is written; the result of that write only decides the
    // notice.
    active = active.copyWith({.stickerPrinter = sticker});
    return true;
  });
  const std::optional<StoreSession>& session = services_.shared.sessionProvider.value();
  // Stays empty when nobody is signed in, and the save goes ahead without a shop.
  std::optional<std::string> shop;
  if (session) shop = session->storeId;
  std::weak_ptr<bool> alive = alive_;
  // Worked out now and captured as text, so the notice names the size that was saved even if
  // another is picked in the meantime.
  const QString sizeText = qs(sticker.sizeLabel());
  return services_.printers.save(settings.slipPrinter, sticker, settings.idCardReader, shop)
      .then([this, alive, sizeText](bool written) {
        if (auto still = alive.lock(); !still || !*still) return;
        // The saved notice only after the device record was written.
        notice(written ? "บันทึกแล้ว · ขนาด " + sizeText : QString(kPriceTagFormSaveFailed));
      });
}

void SettingsPriceTagFormPage::notice(const QString& text) {
  // Without a messenger for this page the notice is silently dropped.
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain(text));
}

}  // namespace tamberlo
