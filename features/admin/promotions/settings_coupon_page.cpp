/*
 * Edits the settings of the coupon printed on receipts and previews its lines while they are
 * typed. The widgets themselves hold the unsaved values: draft() reads them into a
 * ReceiptCouponSettings, and rebuild() derives the texts, enabled states and preview from that
 * draft together with loading_ and saving_. load() fills the widgets from the store and reveals
 * the form, which stays behind a spinner while loading_ is set. save() checks the staff right,
 * takes one draft and keeps both save buttons disabled until the store answers.
 */
#include "features/admin/promotions/settings_coupon_page.hpp"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/format/settings_number.hpp"
#include "features/admin/members/member_page_texts.hpp"
#include "features/admin/parts/labelled_number_field.hpp"
#include "platform/log/logger.hpp"
#include "platform/time/clock.hpp"
#include "services/promo/receipt_coupon_store.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_spinner.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr const char* kCouponSaving = "กำลังบันทึก…";
// Stands in for days that cannot be read and for settings that fail to load.
const ReceiptCouponSettings kCouponDefaults;

QString couponNum(double value) { return qs(formatSettingsNumber(value)); }

QString audienceText(CouponAudience audience) {
  return audience == CouponAudience::membersOnly ? "เฉพาะสมาชิก" : "ทุกคน (สมาชิก + คนทั่วไป)";
}

QFrame* couponBox(const char* name, const PosBoxLook& look) {
  auto* box = new QFrame;
  box->setObjectName(name);
  setPosBoxLook(box, look);
  return box;
}

// Surrounding blanks are dropped, so " 7 " gives 7, and 0 is accepted. Blank or negative text
// gives the default, as does a number too long for 64 bits; one that fits but exceeds
// kMaxValidDays is cut to that limit.
int64_t parseValidDays(const QString& text) {
  bool ok = false;
  const qlonglong days = text.trimmed().toLongLong(&ok);
  if (!ok || days < 0) return kCouponDefaults.validDays;
  return std::min<int64_t>(days, SettingsCouponPage::kMaxValidDays);
}

}  // namespace

// `services.back` is copied for the app bar before `services` is moved into services_. The body is
// the QStackedWidget created here, which is what makes the static_cast valid.
SettingsCouponPage::SettingsCouponPage(SettingsCouponServices services, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("คูปองท้ายสลิป", {.onBack = services.back,
                                                      .actions = {makePosButton(PosButtonKind::text, "บันทึก")}}),
                   new QStackedWidget, parent),
      services_(std::move(services)),
      stack_(static_cast<QStackedWidget*>(body())) {
  setObjectName("settings_coupon_page");
  setBackground(QColor(0xF5, 0xF6, 0xF8));
  // The save button is created inside the base class's arguments, where no member can take hold of
  // it, so it is searched for afterwards. The search takes the first QPushButton in the app bar;
  // adding another there could change which one is found.
  appBarSave_ = findChild<PosChromeAppBar*>()->findChild<QPushButton*>();
  appBarSave_->setObjectName("coupon_app_bar_save");
  connect(appBarSave_, &QPushButton::clicked, this, [this] { save(); });

  auto* spinner = new PosSpinner(services_.scheduler, 32, 3);
  auto* loadingBox = new QWidget;
  auto* loadingLayout = new QVBoxLayout(loadingBox);
  loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
  // Page 0 is the spinner and page 1, added below, the form; rebuild() selects them by index.
  stack_->addWidget(loadingBox);

  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  setPosScrollTransparent(scroll);
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(16, 16, 16, 24);
  layout->setSpacing(12);
  content->setMaximumWidth(720);
  scroll->setWidget(content);
  scroll->setAlignment(Qt::AlignHCenter);
  stack_->addWidget(scroll);

  auto* info = couponBox("coupon_info", posPanelLook(pos_colors::kBrandPale, 14));
  auto* infoLayout = new QHBoxLayout(info);
  infoLayout->addWidget(
      posWrappedLabel("เมื่อลูกค้าซื้อครบยอดที่กำหนด ระบบพิมพ์คูปอง+บาร์โค้ดตัวเลขท้ายใบเสร็จ ครั้งหน้าซื้อครบเงื่อนไขแล้วยิงบาร์โค้ดหรือใส่รหัส 12 "
                      "หลักเพื่อลดได้ — ตั้งค่าซิงค์ทุกเครื่อง · ดูสถานะที่รายงาน → รายงานคูปอง",
                      14, pos_colors::kInk));
  layout->addWidget(info);

  auto* switchBox = couponBox("coupon_switch_box", posCardLook(14));
  auto* switchLayout = new QVBoxLayout(switchBox);
  switch_ = new QCheckBox("เปิดคูปองท้ายสลิป");
  switch_->setObjectName("coupon_enabled");
  PosTheme::thai(QColor::fromRgba(pos_colors::kInk), 16, 700).applyTo(switch_);
  switchSubtitle_ = posWrappedLabel("", 13, pos_colors::kSlate);
  switchLayout->addWidget(switch_);
  switchLayout->addWidget(switchSubtitle_);
  layout->addWidget(switchBox);
  connect(switch_, &QCheckBox::toggled, this, [this] { rebuild(); });

  addAudienceChoice(layout);

  // The signal is connected after the field has its starting text, so rebuild() does not run while
  // later widgets are still missing. textChanged also fires for setText(), and syncing_ keeps
  // load() from redrawing once for each field it fills.
  const auto field = [&](const QString& text, LabelledNumberField::Options options) {
    auto* f = new LabelledNumberField(text, std::move(options));
    connect(f->edit(), &QLineEdit::textChanged, this, [this] {
      if (!syncing_) rebuild();
    });
    layout->addWidget(f);
    return f;
  };
  const QString money = "0-9.,";
  // The starting texts here and below are replaced when load() answers.
  earnMin_ = field("500", {.label = "ซื้อครบกี่บาท จึงได้คูปอง",
                           .help = "ยอดสินค้าหลังส่วนลด (ไม่รวมค่าส่ง)",
                           .suffix = "บาท",
                           .allowed = money,
                           .objectName = "coupon_earn_min"});
  discount_ = field("5", {.label = "มูลค่าคูปองส่วนลด",
                          .help = "เช่น 5 = ครั้งหน้าลด 5 บาท",
                          .suffix = "บาท",
                          .allowed = money,
                          .objectName = "coupon_discount"});
  redeemMin_ = field("500", {.label = "ครั้งหน้าต้องซื้อครบกี่บาท จึงใช้คูปองได้",
                             .help = "ปกติใส่เท่ากับยอดที่ได้คูปอง",
                             .suffix = "บาท",
                             .allowed = money,
                             .objectName = "coupon_redeem_min"});
  validDays_ = field("30", {.label = "อายุคูปอง (นับจากวันซื้อ)",
                            .help = "หมดอายุสิ้นวันของวันที่ครบกำหนด",
                            .suffix = "วัน",
                            .allowed = "0-9",
                            .objectName = "coupon_valid_days"});

  layout->addWidget(previewBox());

  saveButton_ = makePosButton(PosButtonKind::filled, "");
  saveButton_->setObjectName("coupon_save");
  saveButton_->setMinimumHeight(48);
  saveButton_->setIcon(materialIcon("save", Qt::white));
  // A layout on the button itself places the spinner inside it, at the left. While saving,
  // rebuild() takes the icon away and shows the spinner instead.
  auto* saveRow = new QHBoxLayout(saveButton_);
  saveRow->setContentsMargins(16, 0, 0, 0);
  saveSpinner_ = new PosSpinner(services_.scheduler, 16, 2);
  static_cast<PosSpinner*>(saveSpinner_)->setColor(Qt::white);
  saveRow->addWidget(saveSpinner_, 0, Qt::AlignLeft | Qt::AlignVCenter);
  saveRow->addStretch(1);
  connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
  layout->addWidget(saveButton_);
  layout->addStretch(1);

  rebuild();
  // Comes last because the answer writes to the widgets, which must all exist by then.
  load();
}

// Who earns and redeems the coupon: anyone, or members only.
void SettingsCouponPage::addAudienceChoice(QVBoxLayout* layout) {
  layout->addWidget(posWrappedLabel("ใครได้รับ / ใช้คูปองได้", 15, pos_colors::kInk, 700));
  auto* segments = new QHBoxLayout;
  segments->setSpacing(0);
  audience_ = new QButtonGroup(this);
  audience_->setExclusive(true);
  const std::pair<CouponAudience, const char*> audiences[] = {{CouponAudience::anyone, "ทุกคน"},
                                                              {CouponAudience::membersOnly, "เฉพาะสมาชิก"}};
  for (const auto& [value, text] : audiences) {
    QPushButton* segment = makePosButton(PosButtonKind::outlined, text);
    setPosButtonSegment(segment);
    segment->setObjectName(value == CouponAudience::anyone ? "coupon_audience_anyone" : "coupon_audience_members");
    // The button's id is the audience's numeric value: draft() casts the checked id back and
    // load() finds the button by it.
    audience_->addButton(segment, static_cast<int>(value));
    segments->addWidget(segment, 1);
  }
  // One button must be checked from the start, as checkedId() is -1 without one and draft() would
  // cast that to an audience.
  audience_->button(static_cast<int>(CouponAudience::anyone))->setChecked(true);
  // idClicked comes from clicks and not from setChecked(), so load() has to call rebuild() itself
  // after choosing a button.
  connect(audience_, &QButtonGroup::idClicked, this, [this] { rebuild(); });
  layout->addLayout(segments);
  audienceText_ = posWrappedLabel("", 13, pos_colors::kSlate);
  audienceText_->setObjectName("coupon_audience_text");
  layout->addWidget(audienceText_);
}

// The coupon's lines as the slip prints them.
QWidget* SettingsCouponPage::previewBox() {
  PosBoxLook previewLook = posNoticeLook(pos_colors::kWhite, pos_colors::kBrand, 14);
  previewLook.dashed = true;
  preview_ = couponBox("coupon_preview", previewLook);
  auto* previewLayout = new QVBoxLayout(preview_);
  previewLayout->addWidget(posWrappedLabel("ตัวอย่างบนสลิป", 14, pos_colors::kSlate, 600));
  // The loop variable is a reference to the array's element, so the assignment below fills
  // previewLines_ itself.
  for (QLabel*& line : previewLines_) {
    // Short lines: unwrapped, so each keeps its full height.
    line = new QLabel;
    PosTheme::thai(QColor::fromRgba(pos_colors::kBrand), 15, 700).applyTo(line);
    line->setObjectName("coupon_preview_line");
    previewLayout->addWidget(line);
  }
  return preview_;
}

// Runs on each keystroke, so half-typed text must still yield a value. A blank days field, for
// example, counts as the default in the preview and in what is saved, although the field stays
// blank.
ReceiptCouponSettings SettingsCouponPage::draft() const {
  return {.enabled = switch_->isChecked(),
          .earnMinSpend = parseSettingsBaht(earnMin_->text().toStdString(), kCouponDefaults.earnMinSpend),
          .discountAmount = parseSettingsBaht(discount_->text().toStdString(), kCouponDefaults.discountAmount),
          .redeemMinSpend = parseSettingsBaht(redeemMin_->text().toStdString(), kCouponDefaults.redeemMinSpend),
          .validDays = parseValidDays(validDays_->text()),
          .audience = static_cast<CouponAudience>(audience_->checkedId())};
}

// Thai dates count years in the Buddhist era, 543 ahead: 5 March 2025 becomes 05/03/2568.
QString SettingsCouponPage::formatDate(const DateTime& date) {
  return QString("%1/%2/%3")
      .arg(date.day(), 2, 10, QChar('0'))
      .arg(date.month(), 2, 10, QChar('0'))
      .arg(date.year() + 543);
}

void SettingsCouponPage::load() {
  const auto& session = services_.shared.sessionProvider.value();
  std::optional<std::string> shop;
  // Without a session the store is asked with no shop id.
  if (session) shop = session->storeId;
  services_.coupons.loadSettings(shop).onComplete(
      [this, self = QPointer(this)](const Future<ReceiptCouponSettings>& loaded) {
        // The page may have been closed while the settings were loading.
        if (!self) return;
        // A failed load shows the defaults without a notice, and the form opens as usual.
        const ReceiptCouponSettings rule = loaded.hasError() ? kCouponDefaults : loaded.get();
        syncing_ = true;
        switch_->setChecked(rule.enabled);
        audience_->button(static_cast<int>(rule.audience))->setChecked(true);
        earnMin_->setText(couponNum(rule.earnMinSpend));
        discount_->setText(couponNum(rule.discountAmount));
        redeemMin_->setText(couponNum(rule.redeemMinSpend));
        validDays_->setText(QString::number(rule.validDays));
        syncing_ = false;
        // Cleared before the redraw, which then switches to the form and enables the save buttons.
        loading_ = false;
        rebuild();
      });
}

// Can be called at any time once the widgets exist, and repeating it changes nothing. It does not
// write to the input fields, so it cannot set off the textChanged signal that calls it.
void SettingsCouponPage::rebuild() {
  const ReceiptCouponSettings rule = draft();
  stack_->setCurrentIndex(loading_ ? 0 : 1);
  const bool busy = loading_ || saving_;
  appBarSave_->setText(saving_ ? kCouponSaving : "บันทึก");
  appBarSave_->setEnabled(!busy);
  saveButton_->setEnabled(!busy);
  saveButton_->setText(saving_ ? kCouponSaving : "บันทึกการตั้งค่าคูปอง");
  saveButton_->setIcon(saving_ ? QIcon() : materialIcon("save", Qt::white));
  saveSpinner_->setVisible(saving_);

  switchSubtitle_->setText(rule.enabled ? "พิมพ์คูปองเมื่อขายครบเงื่อนไข" : "ปิดอยู่ — ไม่พิมพ์คูปอง");
  // Switching the coupon off only locks the inputs; their values stay and are still part of the
  // draft.
  for (QAbstractButton* segment : audience_->buttons()) segment->setEnabled(rule.enabled);
  audienceText_->setText(audienceText(rule.audience));
  for (LabelledNumberField* f : {earnMin_, discount_, redeemMin_, validDays_}) f->edit()->setEnabled(rule.enabled);

  preview_->setVisible(rule.enabled);
  // The hidden preview keeps the lines it last had, and previewText() goes on returning them.
  if (!rule.enabled) return;
  // The preview shows the expiry of a coupon earned at this moment.
  const DateTime expiry = ReceiptCouponSettings::expiryFor(services_.clock.now(), rule.validDays);
  const QString lines[] = {"ซื้อครบ " + couponNum(rule.earnMinSpend) + " บาท",
                           "→ ได้คูปองลด " + couponNum(rule.discountAmount) + " บาท",
                           "ใช้ได้เมื่อซื้อครบ " + couponNum(rule.redeemMinSpend) + " บาท", "หมดอายุ " + formatDate(expiry),
                           audienceText(rule.audience)};
  // previewLines_ must have a label for each of the five lines above; adding a line needs a larger
  // array.
  for (size_t i = 0; i < std::size(lines); ++i) previewLines_[i]->setText(lines[i]);
}

QString SettingsCouponPage::previewText() const {
  QStringList lines;
  for (const QLabel* line : previewLines_) lines << line->text();
  return lines.join('\n');
}

void SettingsCouponPage::setSaving(bool saving) {
  saving_ = saving;
  rebuild();
}

void SettingsCouponPage::save() {
  // Holds off a second save while one is under way, and a save before load() has replaced the
  // starting texts.
  if (loading_ || saving_) return;
  if (!services_.checks.allowStaff(this, StaffPermission::receiptCoupons)) return;
  // Taken once: the same values are checked, stored and named in the notice, whatever is typed in
  // the meantime.
  const ReceiptCouponSettings rule = draft();
  // Written as a negation so that a NaN is refused along with 0. A switched-off coupon may be
  // stored with any amount.
  if (rule.enabled && !(rule.discountAmount > 0)) {
    memberPageNotice(this, "ใส่จำนวนส่วนลดคูปองให้มากกว่า 0");
    return;
  }
  // Set before the store is called, so that an answer arriving at once still clears it afterwards.
  setSaving(true);
  const auto& session = services_.shared.sessionProvider.value();
  std::optional<std::string> shop;
  if (session) shop = session->storeId;
  // Captured on its own so that a failure is logged even after the page, and services_ with it,
  // has gone.
  Logger& logger = services_.logger;
  services_.coupons.saveSettings(rule, shop)
      .onComplete([this, self = QPointer(this), rule, &logger](const Future<void>& saved) {
        if (saved.hasError()) {
          try {
            // get() rethrows the stored exception, which is how its message is reached.
            saved.get();
          } catch (const std::exception& error) {
            logger.debug(std::string("save coupon settings: ") + error.what());
          }
          if (self) memberPageNotice(this, "บันทึกไม่สำเร็จ — ลองใหม่");
        } else if (self) {
          memberPageNotice(this, rule.enabled ? "บันทึกแล้ว · ซื้อครบ " + couponNum(rule.earnMinSpend) + " ได้คูปองลด " +
                                                    couponNum(rule.discountAmount) + " บาท"
                                              : QString("บันทึกแล้ว · ปิดคูปองท้ายสลิป"));
        }
        // Both outcomes end here, so after a failure the buttons come back and the typed values
        // can be saved again.
        if (self) setSaving(false);
      });
}

}  // namespace tamberlo
