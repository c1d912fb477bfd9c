/*
 * Builds the owner's form for the shop's identity, tax, logo, cost and receipt data and turns its
 * contents into new shop settings. The constructor records the session that opened the page,
 * builds the fields, fills them once from the stored settings, and then shows either the form or
 * the owner-only notice. Edits stay in the widgets, workingLogo_ and logoRemoved_ until save()
 * merges them into the settings current at that moment. pickLogo() and save() are coroutines:
 * after waiting they check through alive_ that the page still exists, and check ownership again
 * before going on.
 */
#include "features/admin/settings/shop/settings_shop_page.hpp"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/demo_shop.hpp"
#include "features/admin/parts/settings_section_card.hpp"
#include "features/admin/settings/security/shop_security_cards.hpp"
#include "features/admin/settings/security/shop_social_link_card.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/state/qt_subscription.hpp"
#include "ui/app_bar/pos_app_bar_save_button.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

using namespace pos_colors;

constexpr const char* kShopPageTitle = "ข้อมูลร้าน";
// Serves both as the branch field's placeholder and as the value settingsToSave() stores when that
// field is left blank.
constexpr const char* kShopHeadOffice = "สำนักงานใหญ่";
constexpr const char* kShopSyncBanner =
    "ชื่อร้าน ที่อยู่ เบอร์ VAT PromptPay โลโก้ร้าน ซิงค์ข้ามเครื่องอัตโนมัติ เมื่อบันทึก — "
    "เครื่องอื่นกดปุ่ม「ซิงค์」ที่หน้าขาย หรือเปิดแอปใหม่";
// The demo shop keeps its identity fixed and stores nothing in the cloud.
constexpr const char* kDemoShopBanner =
    "ร้านเดโม่ใช้ชื่อร้าน ที่อยู่ เบอร์ ข้อมูลใบกำกับภาษี โลโก้ และข้อความท้ายใบเสร็จตัวอย่างแบบคงที่ · "
    "แก้ไขได้ในร้านจริง";
constexpr const char* kShopSaved = "บันทึกข้อมูลร้านแล้ว · ซิงค์ไปทุกเครื่องอัตโนมัติ (เครื่องอื่นกด「ซิงค์」หรือเปิดแอปใหม่)";
constexpr const char* kDemoShopSaved = "โหมดเดโม่ · บันทึกข้อมูลในเครื่องนี้ ไม่ส่งข้อมูลทดลองขึ้นคลาวด์";

// The tolerance absorbs binary rounding: 0.07 * 100 gives 7.000000000000001, which has to count as
// the whole number 7.
bool profileIsWhole(double value) { return std::fabs(value - std::round(value)) < 1e-9; }

// The trimmed text as a finite decimal number, or none.
std::optional<double> profileDecimal(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Selects the whole text on a tap when it reads as zero, so that typing
// replaces the zero.
class ZeroSelectOnTap : public QObject {
 public:
  using QObject::QObject;
  // The cast requires that the filter is installed on QLineEdit objects only. Returning false lets
  // the field handle the event as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::FocusIn) {
      auto* field = static_cast<QLineEdit*>(watched);
      const auto value = profileDecimal(field->text());
      // Deferred to the next event loop turn, so the selection is made after the field has
      // processed the click, which would otherwise clear it. With the field as context, the call
      // is dropped if the field is destroyed first.
      if (value && *value == 0) QTimer::singleShot(0, field, [field] { field->selectAll(); });
    }
    return false;
  }
};

QLineEdit* profileLine(const char* key) {
  auto* field = new QLineEdit;
  field->setObjectName(key);
  field->setMinimumHeight(44);
  return field;
}

QPlainTextEdit* profileLines(const char* key) {
  auto* field = new QPlainTextEdit;
  field->setObjectName(key);
  // Tab moves on to the next field instead of typing a tab character into the address or footer.
  field->setTabChangesFocus(true);
  const int line = field->fontMetrics().lineSpacing();
  // Room for two text lines plus 20 pixels for frame and margins: a line spacing of 17 gives 54.
  // Longer text scrolls inside the field.
  field->setFixedHeight(2 * line + 20);
  return field;
}

// A field under its label with an optional help line and suffix.
QWidget* profileField(const QString& label, QWidget* field, const QString& help = {}, const QString& suffix = {}) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(posWrappedLabel(label, 13, kInk, 600));
  if (suffix.isEmpty()) {
    column->addWidget(field);
  } else {
    // The field takes all the spare width, so the suffix keeps its natural size at the right edge.
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(posWrappedLabel(suffix, 15, kSlate));
    column->addLayout(row);
  }
  if (!help.isEmpty()) column->addWidget(posWrappedLabel(help, 12, kSlate));
  return box;
}

// Stacks the given widgets in the order listed; the layout makes them children of the returned
// body, which then owns them.
QWidget* profileSectionBody(std::initializer_list<QWidget*> children) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  for (QWidget* child : children) column->addWidget(child);
  return body;
}

QCheckBox* profileSwitch(const char* key, const QString& title) {
  auto* box = new QCheckBox(title);
  box->setObjectName(key);
  box->setMinimumHeight(36);
  return box;
}

}  // namespace

// Takes a fraction and returns percent text without the sign; settingsToSave() reverses this by
// dividing by 100.
QString SettingsShopPage::vatRateText(double rate) {
  const double percent = rate * 100;
  return profileIsWhole(percent) ? QString::number(std::round(percent), 'f', 0) : QString::number(percent, 'f', 2);
}

// Unlike vatRateText(), the argument is already a percentage and is not scaled.
QString SettingsShopPage::costPercentText(double percent) {
  return profileIsWhole(percent) ? QString::number(std::round(percent), 'f', 0) : QString::number(percent, 'f', 1);
}

// The app bar copies what it needs from services before the member initialiser moves it, so the
// body must use s_. The bar's save button starts with an empty callback and is connected further
// down.
SettingsShopPage::SettingsShopPage(SettingsShopPageServices services, QWidget* parent)
    : PosWorkspace(
          new PosChromeAppBar(kShopPageTitle, {.onBack = services.back,
                                               .actions = {new PosAppBarSaveButton(services.security.scheduler, {})}}),
          new QStackedWidget, parent),
      s_(std::move(services)) {
  setObjectName("SettingsShopPage");
  setBackground(QColor::fromRgba(kPage));
  TillSharedState& shared = s_.security.shared;
  picker_ = s_.makePicker(this);
  // Must be set before buildOwnerView(), because demo() reads it to choose the banner and lock
  // fields. Later ownership checks also compare against this session, not whichever one is
  // current.
  openedSession_ = shared.sessionProvider.value();
  views_ = static_cast<QStackedWidget*>(body());
  ownerView_ = buildOwnerView();
  views_->addWidget(ownerView_);
  QLabel* ownerOnly = posWrappedLabel(ShopAuthStore::kOwnerOnly, 16, kSlate, 600);
  ownerOnly->setObjectName("shop_owner_settings_notice");
  ownerOnly->setAlignment(Qt::AlignCenter);
  ownerOnly->setContentsMargins(24, 24, 24, 24);
  noticeView_ = ownerOnly;
  views_->addWidget(noticeView_);

  auto* saveAction = findChild<PosAppBarSaveButton*>();
  saveAction->setObjectName("shop_profile_app_bar_save");
  saveAction->setOnPressed([this] { save(); });
  saveAction_ = saveAction;

  // Needs the fields and logo widgets that buildOwnerView() created. It runs only here, so a later
  // change of the stored settings does not overwrite what the owner is typing.
  fillFromSettings(shared.shopSettingsProvider.value());
  bindToLifetime(this, s_.security.isShopOwner.listen([this](const auto&) { rebuild(); }));
  bindToLifetime(this, shared.sessionProvider.listen([this](const auto&) { rebuild(); }));
  // Picks the first view directly instead of waiting for the ownership or session state to change.
  rebuild();
}

SettingsShopPage::~SettingsShopPage() = default;

QWidget* SettingsShopPage::buildOwnerView() {
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  setPosScrollTransparent(scroll);
  auto* content = new QWidget;
  content->setMaximumWidth(760);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 16, 16, 24);
  column->setSpacing(14);

  QLabel* banner = posWrappedLabel(demo() ? kDemoShopBanner : kShopSyncBanner, 13, kInk);
  banner->setObjectName("shop_profile_sync_banner");
  banner->setContentsMargins(12, 10, 12, 10);
  setPosBoxLook(banner, posPanelLook(pos_colors::kInfoSoft, 14));
  column->addWidget(banner);
  column->addWidget(shopSection());
  column->addWidget(new ShopSocialLinkCard(s_.security));
  column->addWidget(new ShopSecurityCards(s_.security));
  column->addWidget(taxSection());
  column->addWidget(logoSection());

  f_.costPercent = profileLine("shop_profile_cost_percent");
  f_.costPercent->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // The field is the filter's parent, so the filter is deleted along with it.
  f_.costPercent->installEventFilter(new ZeroSelectOnTap(f_.costPercent));
  column->addWidget(
      profileField("ต้นทุนประมาณ (% ของราคาขาย)", f_.costPercent, "ใช้เป็นค่าเริ่มต้นตอนกำหนดราคาเอง / ประมาณกำไร", "%"));
  f_.footer = profileLines("shop_profile_footer");
  column->addWidget(profileField("ข้อความท้ายใบเสร็จ", f_.footer));

  QPushButton* saveButton = makePosButton(PosButtonKind::filled, "บันทึก");
  saveButton->setObjectName("shop_profile_save");
  saveButton->setMinimumHeight(48);
  connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
  column->addWidget(saveButton);
  column->addStretch(1);
  // Has to come after every section is built, since it dereferences the field pointers and
  // pickLogo_.
  if (demo()) lockDemoFields();

  // The content stops growing at 760 pixels; this wrapper fills the scroll area and its layout
  // centres the content in wider windows.
  auto* centred = new QWidget;
  auto* row = new QHBoxLayout(centred);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(content);
  scroll->setWidget(centred);
  return scroll;
}

QWidget* SettingsShopPage::shopSection() {
  f_.shopName = profileLine("shop_profile_name");
  f_.address = profileLines("shop_profile_address");
  f_.phone = profileLine("shop_profile_phone");
  f_.phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  return new SettingsSectionCard("ข้อมูลร้าน", "ชื่อร้านและข้อมูลติดต่อที่แสดงบนใบเสร็จ", MaterialIcon("storefront"),
                                 profileSectionBody({profileField("ชื่อร้าน", f_.shopName),
                                                     profileField("ที่อยู่", f_.address, "แสดงบนใบเสร็จ / ใบกำกับภาษี"),
                                                     profileField("เบอร์โทร", f_.phone, "แสดงบนใบเสร็จ / ใบกำกับภาษี")}));
}

QWidget* SettingsShopPage::taxSection() {
  f_.taxCompanyName = profileLine("shop_profile_tax_company");
  f_.taxId = profileLine("shop_profile_tax_id");
  f_.taxId->setInputMethodHints(Qt::ImhDigitsOnly);
  f_.taxId->installEventFilter(new ZeroSelectOnTap(f_.taxId));
  f_.branchName = profileLine("shop_profile_branch");
  f_.branchName->setPlaceholderText(kShopHeadOffice);
  f_.vatEnabled = profileSwitch("shop_profile_vat_enabled", "เปิด VAT");
  f_.vatRate = profileLine("shop_profile_vat_rate");
  f_.vatRate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  f_.vatRate->installEventFilter(new ZeroSelectOnTap(f_.vatRate));
  f_.pricesIncludeVat = profileSwitch("shop_profile_prices_include_vat", "ราคารวม VAT แล้ว");
  // The slot also touches vatRate and pricesIncludeVat, so both must exist before the switch is
  // first toggled; fillFromSettings() does that once the form is complete.
  connect(f_.vatEnabled, &QCheckBox::toggled, this, [this] { refreshVat(); });
  auto* vatSwitch = new QWidget;
  auto* vatColumn = new QVBoxLayout(vatSwitch);
  vatColumn->setContentsMargins(0, 0, 0, 0);
  vatColumn->setSpacing(0);
  vatColumn->addWidget(f_.vatEnabled);
  vatColumn->addWidget(posWrappedLabel("คำนวณภาษีมูลค่าเพิ่มในการขาย", 12, kSlate));
  return new SettingsSectionCard(
      "ภาษี / VAT", "ข้อมูลบนใบเสร็จ · คำนวณ VAT · พิมพ์ลงสลิป", MaterialIcon("privacy_tip"),
      profileSectionBody({profileField("ชื่อในใบกำกับภาษี / นิติบุคคล", f_.taxCompanyName, "ว่างไว้จะใช้ชื่อร้านแทน"),
                          profileField("เลขประจำตัวผู้เสียภาษีอากร", f_.taxId, "13 หลัก ตามสรรพากร"),
                          profileField("สาขา", f_.branchName), vatSwitch,
                          profileField("อัตรา VAT", f_.vatRate, "ค่ามาตรฐานของไทยคือ 7", "%"), f_.pricesIncludeVat}));
}

QWidget* SettingsShopPage::logoSection() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(posWrappedLabel("โลโก้ร้าน (ใบกำกับภาษี)", 15, kInk, 700));
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  logoBox_ = new QLabel;
  logoBox_->setObjectName("shop_profile_logo");
  logoBox_->setFixedSize(72, 72);
  logoBox_->setAlignment(Qt::AlignCenter);
  setPosBoxLook(logoBox_, posCardLook(12));
  row->addWidget(logoBox_);
  pickLogo_ = makePosButton(PosButtonKind::outlined, "เลือกรูป");
  pickLogo_->setObjectName("shop_profile_pick_logo");
  connect(pickLogo_, &QPushButton::clicked, this, [this] { pickLogo(); });
  row->addWidget(pickLogo_);
  removeLogo_ = makePosButton(PosButtonKind::text, "ลบโลโก้");
  removeLogo_->setObjectName("shop_profile_remove_logo");
  connect(removeLogo_, &QPushButton::clicked, this, [this] { removeLogo(); });
  row->addWidget(removeLogo_);
  row->addStretch(1);
  column->addLayout(row);
  return box;
}

void SettingsShopPage::fillFromSettings(const ShopSettings& settings) {
  f_.shopName->setText(QString::fromStdString(settings.shopName));
  f_.phone->setText(QString::fromStdString(settings.phone));
  f_.address->setPlainText(QString::fromStdString(settings.address));
  f_.taxCompanyName->setText(QString::fromStdString(settings.taxCompanyName));
  f_.taxId->setText(QString::fromStdString(settings.taxId));
  f_.branchName->setText(QString::fromStdString(settings.branchName));
  f_.vatEnabled->setChecked(settings.vatEnabled);
  f_.pricesIncludeVat->setChecked(settings.pricesIncludeVat);
  f_.vatRate->setText(vatRateText(settings.vatRate));
  f_.footer->setPlainText(QString::fromStdString(settings.receiptFooter));
  f_.costPercent->setText(costPercentText(settings.approxCostPercent));
  workingLogo_ = settings.logoBytes;
  // Called explicitly because toggled is not emitted when the stored value equals the switch's
  // initial unchecked state; the rate would then stay enabled with VAT off.
  refreshVat();
  refreshLogo();
}

// Judged by the session that opened the page, so the answer stays the same if the device's session
// changes. Without a session it is false.
bool SettingsShopPage::demo() const { return openedSession_ && DemoShop::isDemo(openedSession_->storeId); }

void SettingsShopPage::lockDemoFields() {
  // The VAT switch, VAT rate, prices-include-VAT switch and cost percentage are not in the list
  // and stay editable. The element type is spelled out because the pointers have different types.
  for (QWidget* fixed : std::initializer_list<QWidget*>{f_.shopName, f_.address, f_.phone, f_.taxCompanyName, f_.taxId,
                                                        f_.branchName, f_.footer, pickLogo_}) {
    fixed->setEnabled(false);
  }
}

bool SettingsShopPage::ownerView() const { return s_.security.checks.isCurrentOwner(openedSession_); }

// Switching views only hides the form, so unsaved edits are still there if the owner's view
// returns. The app bar button lies outside the stack and has to be hidden separately.
void SettingsShopPage::rebuild() {
  const bool owner = ownerView();
  views_->setCurrentWidget(owner ? ownerView_ : noticeView_);
  saveAction_->setVisible(owner);
}

// Disabling leaves the values in place: settingsToSave() still reads the rate and the price switch
// while VAT is off, so they are there when it is switched on again.
void SettingsShopPage::refreshVat() {
  const bool on = f_.vatEnabled->isChecked();
  f_.vatRate->setEnabled(on);
  f_.pricesIncludeVat->setEnabled(on);
}

// The removal flag overrides the bytes, and an empty byte array counts as no logo.
bool SettingsShopPage::hasLogo() const { return !logoRemoved_ && workingLogo_ && !workingLogo_->empty(); }

void SettingsShopPage::refreshLogo() {
  QPixmap logo;
  if (hasLogo()) logo.loadFromData(workingLogo_->data(), static_cast<uint>(workingLogo_->size()));
  // Covers both no logo and bytes that cannot be decoded. In the second case the remove button
  // still shows outside the demo shop, because hasLogo() looks at the bytes and not at the decoded
  // picture.
  if (logo.isNull()) {
    logoBox_->setPixmap(materialIconPixmap("storefront", QColor::fromRgba(kSlate), 32));
  } else {
    // Fits the logo into 64 by 64 inside the 72-pixel box without distortion: 384 by 192 becomes
    // 64 by 32.
    logoBox_->setPixmap(logo.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
  removeLogo_->setVisible(hasLogo() && !demo());
}

void SettingsShopPage::removeLogo() {
  workingLogo_.reset();
  // An empty workingLogo_ alone could also mean there never was a logo; the flag is what makes
  // settingsToSave() ask for the stored one to be cleared. Nothing is stored before save().
  logoRemoved_ = true;
  refreshLogo();
}

void SettingsShopPage::notice(const QString& text) const {
  // Where no messenger is found for the page, the text is silently dropped.
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain(text));
}

bool SettingsShopPage::stillOwner() { return s_.security.checks.allowOwner(this, openedSession_); }

Future<void> SettingsShopPage::pickLogo() {
  if (demo() || !stillOwner()) co_return;
  // alive_ is destroyed with the page, so lock() yields null afterwards. The weak copy lives in
  // the coroutine and can be tested without touching the page.
  std::weak_ptr<bool> alive = alive_;
  ProductImageCodec& codec = s_.codec;
  Future<std::optional<ImageBytes>> picking = picker_->pickImage(
      ImageSource::gallery, {.maxWidth = kLogoSide, .maxHeight = kLogoSide, .quality = kLogoQuality});
  std::optional<ImageBytes> picked;
  try {
    picked = co_await picking;
  } catch (...) {
  }
  // The alive test must come first, since stillOwner() uses the page. Ownership is asked again
  // because the device may have changed hands while the gallery was open.
  if (!picked || !alive.lock() || !stillOwner()) co_return;
  bool failed = false;
  try {
    Future<ProductImageResult> compressing = codec.compress(std::move(*picked), kLogoSide, kLogoBytes);
    const ProductImageResult result = co_await compressing;
    if (!alive.lock() || !stillOwner()) co_return;
    workingLogo_ = result.bytes;
    // A new picture cancels an earlier removal; otherwise hasLogo() would keep hiding it and the
    // save would clear the logo.
    logoRemoved_ = false;
    refreshLogo();
  } catch (...) {
    failed = true;
  }
  if (failed && alive.lock()) notice("อ่านรูปไม่ได้ — ลองเลือกรูปอื่น");
}

// Blank fields are treated differently: a blank name keeps the current one, a blank branch becomes
// the head office, while a blank address, phone, tax id, company name or footer is stored as
// empty. The store id comes from the session unless that is missing or blank.
ShopSettings SettingsShopPage::settingsToSave(const ShopSettings& current,
                                              const std::optional<StoreSession>& session) const {
  const auto trimmed = [](const QString& text) { return text.trimmed().toStdString(); };
  const std::string sessionStore = session ? QString::fromStdString(session->storeId).trimmed().toStdString() : "";
  const std::string name = trimmed(f_.shopName->text());
  const std::string branch = trimmed(f_.branchName->text());
  // Works in percent and is divided by 100 below: "7" is stored as 0.07, "150" is cut to 100 and
  // stored as 1, and "abc" falls back to the current rate.
  const double ratePercent = std::clamp(profileDecimal(f_.vatRate->text()).value_or(current.vatRate * 100), 0.0, 100.0);
  const double cost =
      std::clamp(profileDecimal(f_.costPercent->text()).value_or(current.approxCostPercent), 0.0, 100.0);
  ShopSettings next = current.copyWith({.storeId = sessionStore.empty() ? current.storeId : sessionStore,
                                        .shopName = name.empty() ? current.shopName : name,
                                        .address = trimmed(f_.address->toPlainText()),
                                        .phone = trimmed(f_.phone->text()),
                                        .taxId = trimmed(f_.taxId->text()),
                                        .branchName = branch.empty() ? std::string(kShopHeadOffice) : branch,
                                        .vatEnabled = f_.vatEnabled->isChecked(),
                                        .vatRate = ratePercent / 100,
                                        .pricesIncludeVat = f_.pricesIncludeVat->isChecked(),
                                        .receiptFooter = trimmed(f_.footer->toPlainText()),
                                        .approxCostPercent = cost,
                                        .taxCompanyName = trimmed(f_.taxCompanyName->text()),
                                        .clearLogo = logoRemoved_});
  // Bytes are handed over only when there is a logo that was not removed, so removal goes through
  // clearLogo alone.
  if (!logoRemoved_ && workingLogo_) next = next.copyWith({.logoBytes = *workingLogo_});
  return next;
}

Future<void> SettingsShopPage::save() {
  if (!stillOwner()) co_return;
  std::weak_ptr<bool> alive = alive_;
  // The working logo is compressed again before storing, whether it was picked now or loaded when
  // the page opened. If it cannot be read, the save stops here and none of the other fields are
  // stored.
  if (!logoRemoved_ && workingLogo_) {
    bool unreadable = false;
    try {
      Future<ProductImageResult> compressing = s_.codec.compress(*workingLogo_, kLogoSide, kLogoBytes);
      const ProductImageResult result = co_await compressing;
      if (!alive.lock()) co_return;
      workingLogo_ = result.bytes;
    } catch (...) {
      unreadable = true;
    }
    // Repeated after the try block because a failed compression can also finish after the page is
    // gone, and notice() needs the page.
    if (!alive.lock()) co_return;
    if (unreadable) {
      notice("อ่านโลโก้ไม่ได้ — กรุณาเลือกรูปใหม่");
      co_return;
    }
  }
  if (!stillOwner()) co_return;
  TillSharedState& shared = s_.security.shared;
  // The settings and session are read after the compression wait, so the form is merged into their
  // latest values.
  const ShopSettings next = settingsToSave(shared.shopSettingsProvider.value(), shared.sessionProvider.value());
  Future<bool> persisting = s_.persistShopSettings(next, logoRemoved_);
  bool saved = false;
  try {
    saved = co_await persisting;
  } catch (...) {
  }
  // Whoever took over the device meanwhile is not told about the owner's save.
  if (!alive.lock() || !ownerView()) co_return;
  if (!saved) {
    notice("บันทึกไม่สำเร็จ — ตรวจการเชื่อมต่อแล้วลองใหม่");
  } else {
    notice(demo() ? kDemoShopSaved : kShopSaved);
  }
}

}  // namespace tamberlo
