/*
 * Runs the settings page for the devices of one till, in two forms chosen by stickerOnly_: the
 * full page with till code, slip printer and card reader, or a page for the sticker printer alone.
 * Choices collect in a draft made of slip_, two print flags and the text fields, and refreshSlip()
 * redraws the slip widgets from it after a change. save() joins the draft with the stored
 * settings, puts the result into the shared provider, then starts the writes to storage. Replies
 * that arrive later go through a QPointer, since the page may be gone by then.
 */
#include "features/admin/settings/devices/settings_printers_page.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/demo_shop.hpp"
#include "features/admin/parts/pop_or_leave.hpp"
#include "features/admin/settings/devices/printer_settings_style.hpp"
#include "features/admin/settings/devices/settings_printer_section_card.hpp"
#include "features/admin/settings/devices/slip_preview_card.hpp"
#include "features/admin/settings/devices/sticker_printer_section.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/settings/demo_profile.hpp"
#include "ui/app_bar/pos_app_bar_save_button.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/fields/select_zero_on_tap.hpp"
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

constexpr const char* kPrintersPageTitle = "อุปกรณ์เชื่อมต่อ";
constexpr const char* kStickerPageTitle = "เครื่องพิมพ์สติกเกอร์";
constexpr const char* kLocalSaveFailed = "บันทึกข้อมูลในเครื่องไม่สำเร็จ";

// Runs while the page's base class is still being constructed, so page may only be stored here,
// not used. The lambdas reach it later, when a button is pressed.
QWidget* makePrintersAppBar(Scheduler& scheduler, bool stickerOnly, SettingsPrintersPage* page,
                            std::function<void(const std::string&)> go) {
  auto* save = new PosAppBarSaveButton(scheduler, [page] { page->save(); });
  save->setObjectName("printersAppBarSave");
  const std::string back = stickerOnly ? "/admin/price-tags" : "/admin/settings";
  // The sticker page is pushed over the price-tag page, whose working
  // selection a pop keeps; the device page keeps going to its parent.
  auto onBack = stickerOnly ? std::function<void()>([page, go, back] { popOrLeave(page, [go, back] { go(back); }); })
                            : std::function<void()>([go = std::move(go), back] { go(back); });
  return new PosChromeAppBar(stickerOnly ? kStickerPageTitle : kPrintersPageTitle,
                             {.onBack = std::move(onBack), .actions = {save}});
}

// The return after the switch gives a value outside the listed scales the same label as normal.
QString slipScaleLabel(SlipFontScale scale) {
  switch (scale) {
    case SlipFontScale::small:
      return "เล็ก";
    case SlipFontScale::normal:
      return "ปกติ";
    case SlipFontScale::large:
      return "ใหญ่";
    case SlipFontScale::xlarge:
      return "ใหญ่มาก";
  }
  return "ปกติ";
}

QLineEdit* printersField(const QString& objectName, const QString& text = {}) {
  auto* field = new QLineEdit(text);
  field->setObjectName(objectName);
  field->setMinimumHeight(40);
  return field;
}

}  // namespace

// The app bar reads services.scheduler and services.go before services is moved into services_.
// That order holds because base classes are initialised before members.
SettingsPrintersPage::SettingsPrintersPage(SettingsPrintersPageServices services, bool stickerOnly, QWidget* parent)
    : PosWorkspace(makePrintersAppBar(services.scheduler, stickerOnly, this, services.go), new QScrollArea, parent),
      services_(std::move(services)),
      stickerOnly_(stickerOnly) {
  setObjectName(stickerOnly ? "StickerPrinterPage" : "SettingsPrintersPage");
  setBackground(pos_colors::color(pos_colors::kPage));
  const ShopSettings& settings = services_.shared.shopSettingsProvider.value();
  // The draft is copied from the settings once. The settings listener below redraws but does not
  // copy again, so an unsaved choice survives a settings change made elsewhere.
  slip_ = settings.slipPrinter;
  printTaxOnSlip_ = settings.printTaxOnSlip;
  printLogoOnSlip_ = settings.printLogoOnSlip;
  // The cast relies on body() being the QScrollArea handed to PosWorkspace in the initialiser
  // list.
  auto* scroll = static_cast<QScrollArea*>(body());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  setPosScrollTransparent(scroll);
  // The body is built before the listeners are attached, because their callbacks use demoCard_ and
  // the section widgets.
  scroll->setWidget(buildBody());
  // The callback captures this as a plain pointer, so the subscription must not outlive the page;
  // bindToLifetime ties the two together.
  bindToLifetime(this, services_.shared.shopSettingsProvider.listen([this](const ShopSettings&) {
    refreshSlip();
    if (stickerSection_) stickerSection_->refresh();
  }));
  // A change of session can turn the demo shop on or off, which affects the demo card as well as
  // the drawer switch that refreshSlip() locks.
  bindToLifetime(this, services_.shared.sessionProvider.listen([this](const auto&) {
    demoCard_->setVisible(isDemo());
    refreshSlip();
  }));
  // Ownership decides whether the tax switch can be used and whether the draft or the stored value
  // is shown.
  bindToLifetime(this, services_.isShopOwner.listen([this](bool) { refreshSlip(); }));
  refreshSlip();
  // Comes after buildBody(), because the reply writes into tillCode_.
  loadTillCode();
}

SettingsPrintersPage::~SettingsPrintersPage() = default;

QWidget* SettingsPrintersPage::buildBody() {
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(16, 16, 16, 32);
  layout->setSpacing(16);
  demoCard_ = buildDemoCard();
  layout->addWidget(demoCard_);
  // The dots stand in until loadTillCode() delivers the number. save() tells the two apart by
  // tillCodeLoaded_, not by the text.
  tillCode_ = printersField("tillCode", "…");
  // The slip fields are created ahead of the sections because the slip card takes them as parts,
  // and slipDraft() later reads what was typed from the same pointers.
  slipHost_ = printersField("slipHost", qs(slip_.device.host));
  slipPort_ = printersField("slipPort", QString::number(slip_.device.port));
  slipDeviceName_ = printersField("slipDeviceName", qs(slip_.device.deviceName));
  slipMac_ = printersField("slipMac", qs(slip_.device.macAddress));
  selectZeroOnTap(tillCode_);
  // Just one side of this branch is built, so stickerSection_ exists on the sticker page alone,
  // and slipCard_ and idCard_ on the device page alone. save() and finishSave() branch on the same
  // flag and must stay in line with it.
  if (stickerOnly_) {
    stickerSection_ = new StickerPrinterSection({.shared = services_.shared,
                                                 .devices = services_.devices,
                                                 .scheduler = services_.scheduler,
                                                 .printDialog = services_.printDialog,
                                                 .notice = [this](const QString& text) { notice(text); }});
    layout->addWidget(stickerSection_);
  } else {
    layout->addWidget(buildDeviceNotice());
    layout->addWidget(buildTillCode());
    layout->addWidget(buildSlipSection());
    // The reader section gets the stored configuration once, as its starting point; save() asks it
    // for its draft. Its own save callback runs the save of the whole page.
    idCard_ = new IdCardReaderSection({.reader = services_.devices.cardReader,
                                       .scheduler = services_.scheduler,
                                       .notice = [this](const QString& text) { notice(text); },
                                       .save = [this] { save(); }},
                                      services_.shared.shopSettingsProvider.value().idCardReader);
    layout->addWidget(idCard_);
  }
  auto* save = makePosButton(PosButtonKind::filled, "บันทึก");
  save->setObjectName("printersSave");
  save->setMinimumHeight(48);
  // The local button named save hides the method of that name, hence the explicit this.
  connect(save, &QPushButton::clicked, this, [this] { this->save(); });
  layout->addWidget(save);
  layout->addStretch(1);
  // Sets the first visibility; afterwards the session listener keeps it current.
  demoCard_->setVisible(isDemo());
  return content;
}

QWidget* SettingsPrintersPage::buildDemoCard() {
  auto* card = style::card("printersDemoCard");
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->addWidget(style::label("เดโม่ · ตั้งค่าเครื่องพิมพ์แยกจากร้านจริง ใช้ทดสอบพิมพ์ได้ ไม่เปิดลิ้นชักเงินจริงและไม่อ่านบัตรประชาชนจริง",
                                 14, pos_colors::kBrandDeep, 600));
  return card;
}

QWidget* SettingsPrintersPage::buildDeviceNotice() {
  auto* box = style::card("printersDeviceNotice");
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(12);
  row->addWidget(style::avatar("เครื่อง"), 0, Qt::AlignTop);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(4);
  for (const char* line : {"ตั้งค่านี้เก็บที่เครื่องนี้เท่านั้น — ไม่ตามยูสเซอร์/บัญชีร้าน", "เครื่องอื่นตั้งอุปกรณ์เชื่อมต่อของตัวเอง",
                           "รหัสเครื่องขายระบบจองให้อัตโนมัติ (กันเลขใบเสร็จชน)"}) {
    lines->addWidget(style::label(line, 14, pos_colors::kInk));
  }
  row->addLayout(lines, 1);
  return box;
}

QWidget* SettingsPrintersPage::buildTillCode() {
  auto* card = style::card("printersTillCode");
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->setSpacing(6);
  layout->addWidget(style::label("รหัสเครื่องขาย (ระบบตั้งให้)", 15, pos_colors::kInk, 700));
  // The digits hint merely suggests a keyboard and does not reject letters, so save() still has to
  // parse the text.
  tillCode_->setMaxLength(2);
  tillCode_->setInputMethodHints(Qt::ImhDigitsOnly);
  layout->addWidget(tillCode_);
  layout->addWidget(style::label("จองอัตโนมัติต่อเครื่อง · เปลี่ยนเองได้ถ้าต้องการ → เลขที่ใบเสร็จเป็น YYMMDD + รหัสเครื่อง + ลำดับ", 12,
                                 pos_colors::kSlate));
  return card;
}

QWidget* SettingsPrintersPage::buildSlipSection() {
  // buildSlipOptions() runs as an argument, before slipCard_ is assigned, so the option widgets
  // already exist when refreshSlip() first gets past its check of slipCard_. No onConnectionChange
  // is passed: typed connection values are read when a check or a save asks for them.
  slipCard_ = new SettingsPrinterSectionCard(services_.scheduler, {.title = "เครื่องพิมพ์สลิป",
                                                                   .subtitle = "ใบเสร็จ / สลิปชำระเงิน · ของเครื่องนี้",
                                                                   .avatarTag = "สลิป",
                                                                   .optionsHeading = "ขนาดกระดาษ / ตัวหนังสือ",
                                                                   .options = buildSlipOptions(),
                                                                   .host = slipHost_,
                                                                   .port = slipPort_,
                                                                   .name = slipDeviceName_,
                                                                   .mac = slipMac_,
                                                                   .onEnabled =
                                                                       [this](bool on) {
                                                                         // The nested device is copied, changed in one field
                                                                         // and put back through copyWith, leaving the other
                                                                         // slip choices as they are. Text already typed is
                                                                         // kept too, since the redraw does not write to the
                                                                         // fields.
                                                                         PrinterDeviceConfig device = slip_.device;
                                                                         device.enabled = on;
                                                                         slip_ = slip_.copyWith({.device = device});
                                                                         refreshSlip();
                                                                       },
                                                                   .onLinkType =
                                                                       [this](PrinterLinkType type) {
                                                                         // The link type goes into the draft the same way;
                                                                         // the redraw then has the card swap its visible
                                                                         // fields.
                                                                         PrinterDeviceConfig device = slip_.device;
                                                                         device.linkType = type;
                                                                         slip_ = slip_.copyWith({.device = device});
                                                                         refreshSlip();
                                                                       },
                                                                   .onCheck = [this] { checkSlip(); },
                                                                   .onUsbSearch = [this] { scanUsb(); }});
  return slipCard_;
}

QWidget* SettingsPrintersPage::buildSlipOptions() {
  auto* options = new QWidget;
  auto* layout = new QVBoxLayout(options);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(style::label("ขนาดกระดาษ", 14, pos_colors::kInk, 700));
  auto* papers = new QWidget;
  auto* paperRow = new WrapLayout(papers, 8, 8);
  for (const auto& [size, text] :
       {std::pair{SlipPaperSize::mm58, "58 มม."}, std::pair{SlipPaperSize::mm80, "80 มม."}}) {
    auto* chip = new PosChip(text);
    chip->setCheckable(true);
    chip->setObjectName(QString("slipPaper_") + toName(size));
    // A chip flips itself on a click, so the redraw is needed even when the value stays the same.
    // With 58 mm chosen, clicking 58 again unchecks the chip, and refreshSlip() checks it because
    // size still equals slip_.paperSize.
    connect(chip, &PosChip::clicked, this, [this, size = size] {
      slip_ = slip_.copyWith({.paperSize = size});
      refreshSlip();
    });
    paperChips_[size] = chip;
    paperRow->addWidget(chip);
  }
  layout->addWidget(papers);
  layout->addWidget(style::label(
      "ต้องตรงกับม้วนในเครื่อง · 58 มม. = กว้าง 384 จุด · 80 มม. = 576 จุด\n· ชิดซ้ายเหลือขอบขาวขวากว้าง → ม้วน 80 มม. แต่ตั้ง 58 — "
      "เปลี่ยนเป็น 80 มม.\n· สลิปยืด/ไหลกระดาษยาวผิดปกติ → ม้วน 58 แต่ตั้ง 80 — เปลี่ยนเป็น 58 มม.",
      12, pos_colors::kSlate));
  layout->addWidget(style::label("ขนาดตัวหนังสือใบเสร็จ", 14, pos_colors::kInk, 700));
  auto* scales = new QWidget;
  auto* scaleRow = new WrapLayout(scales, 8, 8);
  for (SlipFontScale scale :
       {SlipFontScale::small, SlipFontScale::normal, SlipFontScale::large, SlipFontScale::xlarge}) {
    auto* chip = new PosChip(slipScaleLabel(scale));
    chip->setCheckable(true);
    chip->setObjectName(QString("slipFont_") + toName(scale));
    // scale is captured by value, as the loop variable is gone when the click arrives.
    connect(chip, &PosChip::clicked, this, [this, scale] {
      slip_ = slip_.copyWith({.fontScale = scale});
      refreshSlip();
    });
    scaleChips_[scale] = chip;
    scaleRow->addWidget(chip);
  }
  layout->addWidget(scales);
  // Left empty here; refreshSlip() writes the current scale into it.
  scaleLine_ = style::label("", 13, pos_colors::kSlate);
  layout->addWidget(scaleLine_);
  preview_ = new SlipPreviewCard(services_.clock);
  layout->addWidget(preview_);
  layout->addWidget(buildSlipSwitches());
  return options;
}

QWidget* SettingsPrintersPage::buildSlipSwitches() {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  // Puts a switch and its note directly under one another. Notes whose wording depends on the
  // switch are kept in switches_ for refreshSlip(), while the tax note is fixed and needs no
  // pointer.
  const auto addSwitch = [layout](QCheckBox* toggle, QLabel* note) {
    layout->addWidget(toggle);
    layout->addWidget(note);
  };
  switches_.logo = style::toggle("พิมพ์โลโก้ร้านลงสลิป", "slipLogoSwitch");
  switches_.logoNote = style::label("", 12, pos_colors::kSlate);
  addSwitch(switches_.logo, switches_.logoNote);
  switches_.tax = style::toggle("พิมพ์ข้อมูลภาษีลงสลิป", "slipTaxSwitch");
  addSwitch(switches_.tax, style::label("แสดงที่อยู่ / เบอร์ / เลขผู้เสียภาษี / สาขา / VAT บนใบเสร็จ", 12, pos_colors::kSlate));
  switches_.drawer = style::toggle("เปิดลิ้นชักตอนพิมพ์สลิป", "slipDrawerSwitch");
  switches_.drawerNote = style::label("", 12, pos_colors::kSlate);
  addSwitch(switches_.drawer, switches_.drawerNote);
  switches_.cut = style::toggle("ตัดกระดาษอัตโนมัติ", "slipCutSwitch");
  switches_.cutNote = style::label("", 12, pos_colors::kSlate);
  addSwitch(switches_.cut, switches_.cutNote);
  // The handlers listen to clicked, which setChecked() does not emit. refreshSlip() can therefore
  // set the switches without running these handlers again.
  connect(switches_.logo, &QCheckBox::clicked, this, [this](bool on) {
    printLogoOnSlip_ = on;
    refreshSlip();
  });
  connect(switches_.tax, &QCheckBox::clicked, this, [this](bool on) {
    // For a user who is not the owner the draft stays untouched, and the redraw sets the switch
    // back to the stored value.
    if (isOwner()) printTaxOnSlip_ = on;
    refreshSlip();
  });
  connect(switches_.drawer, &QCheckBox::clicked, this, [this](bool on) {
    // In the demo shop the click changes nothing in slip_, and the redraw shows the switch as off
    // again.
    if (!isDemo()) slip_ = slip_.copyWith({.openDrawerOnPrint = on});
    refreshSlip();
  });
  connect(switches_.cut, &QCheckBox::clicked, this, [this](bool on) {
    slip_ = slip_.copyWith({.cutAfterPrint = on});
    refreshSlip();
  });
  return box;
}

// Gives an empty string when nobody is signed in, which loadTillCode() uses to choose how it
// loads.
std::string SettingsPrintersPage::sessionStoreId() const {
  const auto& session = services_.shared.sessionProvider.value();
  return session ? session->storeId : std::string();
}

// Unlike sessionStoreId(), this keeps a missing session apart from a session whose store id is
// empty: the first gives nullopt, the second an optional holding an empty string.
std::optional<std::string> SettingsPrintersPage::sessionShop() const {
  const auto& session = services_.shared.sessionProvider.value();
  return session ? std::optional(session->storeId) : std::nullopt;
}

bool SettingsPrintersPage::isDemo() const { return DemoShop::isDemo(sessionStoreId()); }

bool SettingsPrintersPage::isOwner() const { return services_.isShopOwner.value(); }

void SettingsPrintersPage::notice(const QString& text) {
  // Without a messenger around the page the text is dropped silently.
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain(text));
}

// Redraws the slip widgets from the draft, the stored settings and the current rights. Handlers
// change the draft first and then call this, so the widgets are not themselves the source of the
// choices.
void SettingsPrintersPage::refreshSlip() {
  // The sticker page has no slip card, and none of the widgets used below either, yet its
  // listeners still call this method.
  if (!slipCard_) return;
  slipCard_->present({.enabled = slip_.device.enabled,
                      .linkType = slip_.device.linkType,
                      .status = slipStatus_,
                      .statusText = slipStatusText_,
                      .busy = slipChecking_,
                      .usbSearching = false});
  for (const auto& [size, chip] : paperChips_) chip->setChecked(size == slip_.paperSize);
  for (const auto& [scale, chip] : scaleChips_) chip->setChecked(scale == slip_.fontScale);
  scaleLine_->setText("ปรับชื่อร้าน / รายการ / ยอดสุทธิบนสลิป · ค่าปัจจุบัน: " + slipScaleLabel(slip_.fontScale));
  // The preview mixes two sources: shop name, address, logo and footer are the stored ones, while
  // paper, font scale and logo printing come from the unsaved draft.
  const ShopSettings& settings = services_.shared.shopSettingsProvider.value();
  const bool owner = isOwner();
  // An owner sees the draft and others see the stored value. With a draft of true and a stored
  // false, someone who is not the owner sees the switch off and a preview without tax data. save()
  // applies the same rule.
  const bool taxOnSlip = owner ? printTaxOnSlip_ : settings.printTaxOnSlip;
  preview_->present({.shopName = settings.shopName,
                     .address = settings.address,
                     .phone = settings.phone,
                     .taxId = settings.taxId,
                     .headerText = "",
                     .footer = settings.receiptFooter,
                     .printTaxId = taxOnSlip,
                     .printLogo = printLogoOnSlip_,
                     .logoBytes = settings.logoBytes,
                     .paperSize = slip_.paperSize,
                     .fontScale = slip_.fontScale,
                     .staffName = "พนักงานตัวอย่าง"});
  switches_.logo->setChecked(printLogoOnSlip_);
  switches_.logoNote->setText(printLogoOnSlip_ ? "พิมพ์รูปโลโก้ด้านบนใบเสร็จ (ตั้งโลโก้ที่ข้อมูลร้าน)"
                                               : "ปิดไว้ · สลิปขึ้นชื่อร้านอย่างเดียว ไม่พิมพ์รูปโลโก้");
  switches_.tax->setChecked(taxOnSlip);
  switches_.tax->setEnabled(owner);
  const bool demo = isDemo();
  // The demo shop shows the drawer as off without altering the draft: openDrawerOnPrint may be
  // true in slip_ while drawer is false here. Switch, note and colour all use this combined value.
  const bool drawer = !demo && slip_.openDrawerOnPrint;
  switches_.drawer->setChecked(drawer);
  switches_.drawer->setEnabled(!demo);
  switches_.drawerNote->setText(drawer ? "เปิดอยู่ — สาเหตุหลักที่กระดาษไหล/ดึงเปล่าบนเครื่องไม่มีลิ้นชัก · ควรปิด"
                                       : "ปิดไว้ (แนะนำ) · เปิดลิ้นชักจากปุ่มบนหน้าขายแทน");
  setPosTextColor(switches_.drawerNote, drawer ? pos_colors::kAlert : pos_colors::kSlate);
  switches_.cut->setChecked(slip_.cutAfterPrint);
  switches_.cutNote->setText(slip_.cutAfterPrint ? "เปิดอยู่ — เครื่องไม่มีใบมีดจะดึงกระดาษเปล่ายาว · ควรปิด"
                                                 : "ปิดไว้ (แนะนำ) · ดึงสั้น ๆ แล้วฉีกมือ · หยุดกระดาษไหล");
  setPosTextColor(switches_.cutNote, slip_.cutAfterPrint ? pos_colors::kAlert : pos_colors::kSlate);
}

void SettingsPrintersPage::loadTillCode() {
  const std::string storeId = sessionStoreId();
  // With no store id the plain load() is used; otherwise the number is requested for that store.
  Future<int> code = storeId.empty() ? services_.stations.load() : services_.stations.ensureForStore(storeId);
  QPointer<SettingsPrintersPage> self(this);
  code.then([self](int number) {
    if (!self) return;
    // From here on save() may store the field's content. Before this point the field holds just
    // the dots, and save() leaves the stored code alone.
    self->tillCodeLoaded_ = true;
    self->tillCode_->setText(qs(TillStationStore::twoDigits(number)));
  });
}

// Combines the choices kept in slip_ with the connection details now in the text fields. slip_
// itself is not changed, so typed values reach storage through save() alone.
SlipPrinterConfig SettingsPrintersPage::slipDraft() const {
  return slip_.copyWith({.device = readPrinterDevice(slip_.device, slipHost_, slipPort_, slipDeviceName_, slipMac_)});
}

// Tests the connection as typed, before it is saved. Setting slipChecking_ and redrawing first
// makes the card disable its check button, so a second check cannot be started from it while one
// is running.
void SettingsPrintersPage::checkSlip() {
  slipChecking_ = true;
  slipStatus_ = PrinterLinkStatus::checking;
  slipStatusText_ = "กำลังตรวจสอบ…";
  refreshSlip();
  QPointer<SettingsPrintersPage> self(this);
  withTimeout(services_.scheduler, services_.devices.probe().check(slipDraft().device, true), kSlipCheckLimit,
              "slip check")
      .onError([](std::exception_ptr) {
        return PrinterProbeResult{PrinterLinkStatus::offline, "หมดเวลาตรวจสลิป — เสียบ USB / ตรวจ IP แล้วกดเช็คอีกครั้ง"};
      })
      .then([self](const PrinterProbeResult& result) {
        // The answer can arrive after the page has been closed.
        if (!self) return;
        self->slipChecking_ = false;
        self->slipStatus_ = result.status;
        self->slipStatusText_ = qs(result.message);
        self->refreshSlip();
      });
}

void SettingsPrintersPage::scanUsb() { notice("อุปกรณ์นี้ไม่รองรับค้นหา USB"); }

void SettingsPrintersPage::save() {
  // The sticker draft is checked before anything is stored. If validatedDraft() throws, its
  // message is shown and the method returns with settings and storage unchanged.
  std::optional<StickerPrinterConfig> stickerDraft;
  if (stickerOnly_) {
    try {
      stickerDraft = stickerSection_->validatedDraft();
    } catch (const std::exception& e) {
      notice(qs(e.what()));
      return;
    }
  }
  const ShopSettings settings = services_.shared.shopSettingsProvider.value();
  // A section that is not on this page keeps its stored configuration: the sticker page passes the
  // slip printer and reader through unchanged, the device page the sticker printer. The optional
  // is filled whenever stickerOnly_ is true, so it can be dereferenced below.
  const SlipPrinterConfig slip = stickerOnly_ ? settings.slipPrinter : slipDraft();
  const StickerPrinterConfig sticker = stickerOnly_ ? *stickerDraft : settings.stickerPrinter;
  const ThaiIdCardReaderConfig reader = stickerOnly_ ? settings.idCardReader : idCard_->draft();
  std::optional<int> tillCode;
  if (tillCodeLoaded_) {
    bool whole = false;
    // Text that is not a whole number leaves whole false and counts as 1: an empty field gives 1,
    // while 7 with a space before it gives 7. The number then goes through clampCode().
    const int typed = tillCode_->text().trimmed().toInt(&whole);
    tillCode = TillStationStore::clampCode(whole ? typed : 1);
    // Writes the adjusted number back, so the field shows what is about to be stored.
    tillCode_->setText(qs(TillStationStore::twoDigits(*tillCode)));
  }
  // Checks ownership again at the moment of saving, so that a draft made while the user was owner
  // is not stored after that right has gone.
  const bool taxOnSlip = isOwner() ? printTaxOnSlip_ : settings.printTaxOnSlip;
  // next is used both for the shared settings and for persistShopSettings(), so the running till
  // and the stored shop get the same protected values.
  const ShopSettings next = protectDemoProfile(settings.copyWith({.printTaxOnSlip = taxOnSlip,
                                                                  .printLogoOnSlip = printLogoOnSlip_,
                                                                  .slipPrinter = slip,
                                                                  .stickerPrinter = sticker,
                                                                  .idCardReader = reader}));
  // Assigned, not set: the settings' equality looks at the devices' summaries
  // only, and a new paper size or sticker language must still take effect.
  services_.shared.shopSettingsProvider.modify([&next](ShopSettings& active) {
    active = next;
    return true;
  });
  // The shared settings already hold the new values when the writes start, so the till uses them
  // without waiting for storage. This result alone goes on to finishSave() and decides the notice.
  Future<bool> written = services_.printers.save(slip, sticker, reader, sessionShop());
  // A till code not loaded yet is the stored one: nothing typed replaces it.
  if (tillCode) services_.stations.save(*tillCode, sessionShop()).onError([](std::exception_ptr) {});
  // The page does not wait for this write; a failure becomes false and is not reported.
  services_.persistShopSettings(next).onError([](std::exception_ptr) { return false; });
  finishSave(std::move(written), slip, reader);
}

// Reports the outcome once the device write has answered. slip and reader are taken by value and
// copied into the callback, since save() has returned by then and the draft may have changed
// again.
Future<void> SettingsPrintersPage::finishSave(Future<bool> printersWritten, SlipPrinterConfig slip,
                                              ThaiIdCardReaderConfig reader) {
  QPointer<SettingsPrintersPage> self(this);
  return printersWritten.then([self, slip, reader](bool written) {
    if (!self) return;
    // Failure is tested first, so both forms of the page share one message for it; success is then
    // worded by stickerOnly_.
    if (!written) {
      self->notice(kLocalSaveFailed);
    } else if (self->stickerOnly_) {
      self->notice("บันทึกเครื่องพิมพ์สติกเกอร์ของเครื่องนี้แล้ว");
    } else {
      // The explicit std::string is needed because the conditional yields a plain character
      // pointer, and two of those cannot be joined with a plus. The text names the paper saved:
      // mm58 gives 58, the other size 80.
      self->notice(qs("บันทึกของเครื่องนี้แล้ว · กระดาษ " +
                      std::string(slip.paperSize == SlipPaperSize::mm58 ? "58 มม." : "80 มม.") + " · อ่านบัตร " +
                      reader.summary()));
    }
  });
}

}  // namespace tamberlo
