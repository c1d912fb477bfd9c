/*
 * Edits the shop's earning rule, which is stored as one number, points per baht, but shown as its
 * inverse, baht per point, with an on/off switch. enabled_ and the field's text form the unsaved
 * draft: syncFromStored fills both from the shop settings, and rebuild derives the visible state
 * from them. Input and changes to settings, permissions or ownership lead to rebuild, which keeps
 * an editor's draft but reloads it for a viewer. syncing_ mutes the widgets' signals while code
 * writes to them. save turns the draft back into points per baht and passes it to
 * persistShopSettings.
 */
#include "features/admin/members/settings_points_page.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "features/admin/members/member_page_texts.hpp"
#include "features/admin/parts/setting_access_rules.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/state/qt_subscription.hpp"
#include "ui/app_bar/pos_app_bar_save_button.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr const char* kDefaultBahtPerPoint = "25";
// Runs parallel to kPreviewLabels, and its three entries match previewRows_ and the loops that
// stop at 3, so they must all change together.
constexpr double kPreviewAmounts[] = {100, 250, 1000};
constexpr const char* kPreviewLabels[] = {"ซื้อ 100 บาท", "ซื้อ 250 บาท", "ซื้อ 1,000 บาท"};

QFrame* ruleBox(const char* name, const PosBoxLook& look) {
  auto* box = new QFrame;
  box->setObjectName(name);
  setPosBoxLook(box, look);
  return box;
}

}  // namespace

// Whole values lose their decimals and others are rounded to two, so a stored 0.3 gives 3.333… and
// reads "3.33".
QString SettingsPointsPage::formatNum(double value) {
  return value == std::round(value) ? QString::number(value, 'f', 0) : QString::number(value, 'f', 2);
}

// The base is initialised before services_, so services.back and services.scheduler are read
// before the struct is moved from. The app bar's save button starts with an empty callback and
// gets its real one at the end of the body.
SettingsPointsPage::SettingsPointsPage(SettingsPointsServices services, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("ตั้งค่าแต้ม", {.onBack = services.back,
                                                   .actions = {new PosAppBarSaveButton(services.scheduler, {})}}),
                   new QScrollArea, parent),
      services_(std::move(services)) {
  setObjectName("settings_points_page");
  setBackground(QColor::fromRgba(pos_colors::kPage));
  appBar_ = findChild<PosChromeAppBar*>();
  auto* scroll = static_cast<QScrollArea*>(body());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  setPosScrollTransparent(scroll);
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(16, 16, 16, 24);
  layout->setSpacing(12);
  scroll->setWidget(content);

  viewerNotice_ = posWrappedLabel("ใช้กติกาแต้มที่เจ้าของร้านตั้งค่า · พนักงานเปลี่ยนการตั้งค่าไม่ได้", 14, 0xFFB54708, 600);
  viewerNotice_->setObjectName("points_owner_settings_notice");
  layout->addWidget(viewerNotice_);
  auto* info = ruleBox("points_rule_info", posPanelLook(pos_colors::kBrandPale, 14));
  auto* infoRow = new QHBoxLayout(info);
  infoRow->addWidget(new MaterialIconView(MaterialIcon("star"), pos_colors::color(pos_colors::kBrand), 20), 0,
                     Qt::AlignTop);
  infoRow->addWidget(
      posWrappedLabel("เมื่อเปิดใช้งาน ระบบจะสะสมแต้มให้อัตโนมัติหลังขายสำเร็จ ถ้าตะกร้ามีสมาชิก และสินค้านั้นเปิด “สะสมแต้ม”", 14,
                      pos_colors::kInk),
      1);
  layout->addWidget(info);

  auto* switchBox = ruleBox("points_switch_box", posCardLook(14));
  auto* switchLayout = new QVBoxLayout(switchBox);
  switch_ = new QCheckBox("เปิดสะสมแต้มเมื่อขาย");
  switch_->setObjectName("points_enabled");
  PosTheme::thai(QColor::fromRgba(pos_colors::kInk), 16, 700).applyTo(switch_);
  switchSubtitle_ = posWrappedLabel("", 13, pos_colors::kSlate);
  switchLayout->addWidget(switch_);
  switchLayout->addWidget(switchSubtitle_);
  layout->addWidget(switchBox);
  // toggled also fires on setChecked, so only a change made outside a sync may count as the user's
  // choice.
  connect(switch_, &QCheckBox::toggled, this, [this](bool on) {
    if (!syncing_) setEnabledSwitch(on);
  });

  layout->addWidget(posWrappedLabel("ทุก ๆ กี่บาท ได้ 1 แต้ม", 14, pos_colors::kInk, 600));
  auto* fieldRow = new QHBoxLayout;
  bahtPerPoint_ = new QLineEdit;
  bahtPerPoint_->setObjectName("points_baht_per_point");
  bahtPerPoint_->setPlaceholderText("เช่น 25");
  // Limits the characters, not the shape: "1.2.3" can be typed, and bahtValue then turns it into
  // 0.
  bahtPerPoint_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.,]*"), bahtPerPoint_));
  bahtPerPoint_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  fieldRow->addWidget(bahtPerPoint_, 1);
  fieldRow->addWidget(posWrappedLabel("บาท / 1 แต้ม", 14, pos_colors::kSlate));
  layout->addLayout(fieldRow);
  layout->addWidget(posWrappedLabel("ตัวอย่าง: ใส่ 25 = ซื้อครบ 25 บาท ได้ 1 แต้ม", 12, pos_colors::kSlate));
  connect(bahtPerPoint_, &QLineEdit::textChanged, this, [this] {
    if (!syncing_) rebuild();
  });

  preview_ = new QWidget;
  auto* previewLayout = new QVBoxLayout(preview_);
  previewLayout->setContentsMargins(0, 0, 0, 0);
  previewLayout->addWidget(posWrappedLabel("ตัวอย่าง", 15, pos_colors::kInk, 700));
  for (int i = 0; i < 3; ++i) {
    auto* row = ruleBox("points_preview_row", posCardLook(12));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->addWidget(posWrappedLabel(kPreviewLabels[i], 14, pos_colors::kInk), 1);
    previewRows_[i] = posWrappedLabel("", 14, pos_colors::kBrand, 700);
    previewRows_[i]->setObjectName(QString("points_preview_%1").arg(i));
    rowLayout->addWidget(previewRows_[i]);
    previewLayout->addWidget(row);
  }
  previewNote_ = posWrappedLabel("", 12, pos_colors::kSlate);
  previewNote_->setObjectName("points_preview_note");
  previewLayout->addWidget(previewNote_);
  layout->addWidget(preview_);

  members_ = makePosButton(PosButtonKind::outlined, "จัดการแต้มรายคน");
  members_->setObjectName("points_members");
  connect(members_, &QPushButton::clicked, this, [this] {
    if (services_.go) services_.go("/admin/members");
  });
  layout->addWidget(members_);
  saveButton_ = makePosButton(PosButtonKind::filled, "บันทึก");
  saveButton_->setObjectName("points_save_rule");
  saveButton_->setMinimumHeight(48);
  connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
  layout->addWidget(saveButton_);
  layout->addStretch(1);

  auto* saveAction = findChild<PosAppBarSaveButton*>();
  saveAction->setObjectName("points_app_bar_save");
  saveAction->setOnPressed([this] { save(); });
  saveAction_ = saveAction;

  // Needed before the first rebuild: for an editor, rebuild never reads the stored rule, so the
  // form would otherwise open switched off with an empty field.
  syncFromStored();
  bindToLifetime(this, services_.shared.shopSettingsProvider.listen([this](const auto&) { rebuild(); }));
  bindToLifetime(this, services_.access.permissions.listen([this](const auto&) { rebuild(); }));
  bindToLifetime(this, services_.access.isShopOwner.listen([this](const auto&) { rebuild(); }));
  rebuild();
}

// Ownership and the permission are both required; either one alone leaves the page in its viewing
// state.
bool SettingsPointsPage::canEdit() const {
  return services_.access.isShopOwner.value() && services_.access.may(StaffPermission::pointsSettings);
}

double SettingsPointsPage::bahtValue() const {
  QString text = bahtPerPoint_->text().trimmed();
  // Commas are dropped as thousands separators, so "1,000" reads as 1000; they never act as a
  // decimal point.
  text.remove(',');
  bool ok = false;
  const double value = text.toDouble(&ok);
  return ok && std::isfinite(value) && value > 0 ? value : 0;
}

// Zero doubles as the stored form of "off", so a switched-off rule and an unusable field both give
// 0. A field of 25 gives 0.04.
double SettingsPointsPage::pointsPerBaht() const {
  const double baht = bahtValue();
  return enabled_ && baht > 0 ? 1 / baht : 0;
}

// Rounds down to whole points: at 30 baht per point, 100 baht earns 3, 250 earns 8 and 1,000 earns
// 33.
int64_t SettingsPointsPage::previewEarn(double amount) const {
  // A hair of slack so that 250 × (1/25) is 10, not 9.999….
  const double earned = std::floor(amount * pointsPerBaht() + 1e-9);
  return earned > 0 ? static_cast<int64_t>(earned) : 0;
}

// With syncing_ set, the two setters below can't call back into rebuild, which for a viewer would
// start this sync again halfway through. A stored 0.04 shows as 25; a stored 0 turns the switch
// off and shows the default.
void SettingsPointsPage::syncFromStored() {
  const double stored = services_.shared.shopSettingsProvider.value().pointsPerBaht;
  syncing_ = true;
  enabled_ = stored > 0;
  switch_->setChecked(enabled_);
  bahtPerPoint_->setText(enabled_ ? formatNum(1 / stored) : QString(kDefaultBahtPerPoint));
  syncing_ = false;
}

// Turning the rule on with an empty or invalid field fills in the default, while a usable value is
// kept. The field's own signal is muted because rebuild runs once at the end anyway.
void SettingsPointsPage::setEnabledSwitch(bool on) {
  enabled_ = on;
  if (on && bahtValue() <= 0) {
    syncing_ = true;
    bahtPerPoint_->setText(kDefaultBahtPerPoint);
    syncing_ = false;
  }
  rebuild();
}

void SettingsPointsPage::rebuild() {
  const bool editor = canEdit();
  // Must come before enabled_ is read below. It also discards the draft of someone who loses the
  // right to edit while the page is open.
  if (!editor) syncFromStored();
  const bool permittedMembers = services_.access.may(StaffPermission::members);
  appBar_->titleLabel()->setText(editor ? "ตั้งค่าแต้ม" : "กติกาแต้มของร้าน");
  saveAction_->setVisible(editor);
  saveButton_->setVisible(editor);
  viewerNotice_->setVisible(!editor);
  switch_->setEnabled(editor);
  switchSubtitle_->setText(enabled_ ? "คำนวณจากยอดสินค้าที่เปิดสะสมแต้ม" : "ปิดไว้ — ไม่เพิ่มแต้มอัตโนมัติหลังขาย");
  // Two separate conditions: rights decide whether the text can be changed, and the switch decides
  // whether the field is active at all.
  bahtPerPoint_->setReadOnly(!editor);
  bahtPerPoint_->setEnabled(enabled_);
  members_->setVisible(permittedMembers);
  const bool showPreview = enabled_ && pointsPerBaht() > 0;
  preview_->setVisible(showPreview);
  // The hidden rows keep their old text; they are filled again before the preview is next of use,
  // since input that makes the rule valid also passes through here.
  if (!showPreview) return;
  for (int i = 0; i < 3; ++i) {
    previewRows_[i]->setText("ได้ " + QString::number(previewEarn(kPreviewAmounts[i])) + " แต้ม");
  }
  previewNote_->setText("เศษที่ยังไม่ครบ " + formatNum(bahtValue()) + " บาทจะไม่ปัดขึ้น");
}

// Both save buttons end here, and rights are checked again rather than relying on the buttons
// being hidden. Ownership is tested first, so a non-owner gets the message about owners.
void SettingsPointsPage::save() {
  if (!services_.access.isShopOwner.value()) {
    memberPageNotice(this, "เจ้าของร้านเท่านั้นที่ตั้งค่าแต้มได้");
    return;
  }
  if (!allowStaffSetting(services_.access, this, StaffPermission::pointsSettings)) return;
  // Without this check an invalid field would be saved as 0, which means "off" although the switch
  // is on. With the switch off, the field's content doesn't matter.
  if (enabled_ && bahtValue() <= 0) {
    memberPageNotice(this, "ใส่จำนวนบาทต่อ 1 แต้มให้ถูกต้อง");
    return;
  }
  // Starts from the current settings so that the other shop settings are passed on unchanged with
  // the new rate.
  ShopSettings next = services_.shared.shopSettingsProvider.value();
  next.pointsPerBaht = pointsPerBaht();
  // Captured now because the form can change before the save completes; the message must describe
  // what was sent.
  const bool on = enabled_;
  const QString baht = formatNum(bahtValue());
  // The page can be closed while the save is pending; the QPointer then becomes null and the
  // callback stops.
  QPointer<SettingsPointsPage> self(this);
  services_.persistShopSettings(std::move(next)).onComplete([self, on, baht](const Future<bool>& saved) {
    // A thrown failure is not the page's to tell.
    if (!self || saved.hasError()) return;
    if (!saved.get()) {
      memberPageNotice(self, "บันทึกไม่สำเร็จ — ลองใหม่อีกครั้ง");
      return;
    }
    memberPageNotice(self, on ? "บันทึกแล้ว · ทุก " + baht + " บาท ได้ 1 แต้ม" : QString("บันทึกแล้ว · ปิดสะสมแต้มอัตโนมัติ"));
  });
}

}  // namespace tamberlo
