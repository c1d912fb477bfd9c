/*
 * Edits the online-order switch and LINE details held in the shared ShopSettings. The constructor
 * fills the widgets from the current settings; save() takes those settings afresh, lays the fields
 * over them and waits for persistShopSettings. The token travels apart from the other fields:
 * tokenMasked_ and tokenEdited_, together with an owner check, decide whether the field's text or
 * the stored token is used. Sending the LINE QR to the customer display changes the shared
 * settings at once but does not persist them.
 */
#include "features/admin/settings/shop/online_order_settings_page.hpp"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/demo_shop.hpp"
#include "features/admin/parts/pop_or_leave.hpp"
#include "features/admin/parts/settings_form_parts.hpp"
#include "features/hub/till_shared_state.hpp"
#include "services/bridge/local_customer_display_bridge.hpp"
#include "ui/app_bar/pos_app_bar_save_button.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/system/url_launcher.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

QLabel* onlineLabel(const QString& text) {
  auto* label = new PosWrappedLabel(text);
  label->setTextFormat(Qt::PlainText);
  PosTheme::thai(pos_colors::color(pos_colors::kInk), 14, 700).applyTo(label);
  return label;
}

QLineEdit* onlineField(const QString& hint, const char* objectName) {
  auto* field = new QLineEdit;
  field->setObjectName(objectName);
  field->setPlaceholderText(hint);
  field->setMinimumHeight(44);
  return field;
}

QPushButton* softLinkButton(const QString& text, const char* objectName) {
  auto* button = makePosButton(PosButtonKind::text, text);
  button->setObjectName(objectName);
  setPosButtonInfoLink(button);
  button->setIcon(materialIcon(MaterialIcon("open_in_new"), pos_colors::color(pos_colors::kInfo), 16));
  return button;
}

QPushButton* outlineActionButton(const QString& text, const char* objectName) {
  auto* button = makePosButton(PosButtonKind::outlined, text);
  button->setObjectName(objectName);
  button->setMinimumHeight(44);
  return button;
}

// Used by save() and showLineQrOnCustomerDisplay(), which both return without a notice in a demo
// session.
bool isDemoSession(const TillSharedState& shared) { return DemoShop::isDemo(shared.sessionStoreId()); }

}  // namespace

// The base is built before s_, so the scheduler is taken from the parameter. The back and save
// lambdas capture this and reach s_ only when clicked, after construction; services must not be
// moved before the base has read it.
OnlineOrderSettingsPage::OnlineOrderSettingsPage(OnlineOrderSettingsPageServices services, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("ตั้งค่าออเดอร์ออนไลน์",
                                       {.onBack = [this] { popOrLeave(this, s_.leave); },
                                        .actions = {new PosAppBarSaveButton(services.scheduler, [this] { save(); })}}),
                   new QWidget, parent),
      s_(std::move(services)) {
  setObjectName("OnlineOrderSettingsPage");
  // The save button was created in the base initialiser, so it is looked up by type here;
  // markChanged() and save() depend on this pointer.
  appBarSave_ = findChild<PosAppBarSaveButton*>();
  auto* outer = new QVBoxLayout(body());
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  QVBoxLayout* column = settingsScrollColumn(scroll, 720);
  column->setSpacing(10);
  QLabel* subtitle = nullptr;
  enabled_ = settingsSwitch("เปิดรับออเดอร์ออนไลน์", column, &subtitle);
  enabled_->setObjectName("online_orders_enabled");
  subtitle->setText("รับออเดอร์จาก LINE เข้า Inbox ในเมนูจัดการร้าน");
  auto* heading = onlineLabel("เชื่อมกับ LINE (ตั้งครั้งเดียว)");
  PosTheme::thai(pos_colors::color(pos_colors::kInk), 16, 800).applyTo(heading);
  column->addWidget(heading);
  column->addWidget(lineCard());
  auto* saveButton = makePosButton(PosButtonKind::filled, "บันทึกการตั้งค่า");
  saveButton->setObjectName("online_orders_save");
  saveButton->setMinimumHeight(48);
  connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
  column->addWidget(saveButton);
  auto* inbox = outlineActionButton("กลับ / ไปดู Inbox ออเดอร์", "online_orders_inbox");
  connect(inbox, &QPushButton::clicked, this, [this] {
    // Goes back only when there is a page to return to; the app bar's back action uses
    // popOrLeave() with the leave callback instead.
    if (PosNavigator* navigator = PosNavigator::of(this); navigator && navigator->canPop()) navigator->maybePop();
  });
  column->addWidget(inbox);
  column->addStretch(1);
  outer->addWidget(scroll);

  // The fields are filled before their change signals are connected, because setText() and
  // setChecked() would otherwise mark the freshly opened page as changed.
  const ShopSettings& settings = s_.shared.shopSettingsProvider.value();
  enabled_->setChecked(settings.onlineOrdersEnabled);
  // With no stored ID the field holds the hint as real text, and lineIdText() turns it back into
  // an empty ID, so an untouched field saves as empty.
  lineId_->setText(settings.lineId.empty() ? QString(kLineIdHint) : qs(settings.lineId));
  liffId_->setText(qs(settings.liffId));
  // Only whether a token exists is used here; the field receives the mask, not the token.
  tokenMasked_ = !settings.lineChannelAccessToken.empty();
  token_->setText(tokenMasked_ ? QString(kTokenMask) : QString());
  // Only the owner changes the channel token; others never touch it.
  token_->setEnabled(s_.checks.isCurrentOwner(s_.shared.sessionProvider.value()));
  connect(enabled_, &QCheckBox::toggled, this, [this] { markChanged(); });
  for (QLineEdit* field : {lineId_, liffId_}) {
    connect(field, &QLineEdit::textChanged, this, [this] { markChanged(); });
    // Moving the caret in these two fields counts as a change too, unlike in the token field,
    // which reacts only to edits of its text.
    connect(field, &QLineEdit::cursorPositionChanged, this, [this] { markChanged(); });
  }
  // textEdited fires for user input but not for setText(), so onTokenEdited() can rewrite the
  // field without calling itself again.
  connect(token_, &QLineEdit::textEdited, this, [this](const QString& text) { onTokenEdited(text); });
  changed_ = false;
  appBarSave_->button()->setEnabled(false);
}

// Creates lineId_, liffId_, token_ and reveal_, so the constructor must call it before it loads
// the settings. settingsCard() hands back the outer box and sets card to the layout that the rows
// go into.
QWidget* OnlineOrderSettingsPage::lineCard() {
  QVBoxLayout* card = nullptr;
  QWidget* box = settingsCard(&card, "online_orders_line_card");
  card->addWidget(onlineLabel("LINE ID ของร้าน (สำหรับ QR เพิ่มเพื่อน)"));
  lineId_ = onlineField(kLineIdHint, "online_orders_line_id");
  card->addWidget(lineId_);
  card->addWidget(posWrappedLabel("ดูได้ในแอป LINE OA — ใช้สร้าง QR ให้ลูกค้าเพิ่มเพื่อน", 13, pos_colors::kSlate));
  auto* manager = softLinkButton("เปิด LINE Official Account Manager", "online_orders_open_manager");
  connect(manager, &QPushButton::clicked, this, [this] { s_.urls.openUrl(s_.build.lineOfficialAccountManagerUrl); });
  card->addWidget(manager);
  auto* qr = outlineActionButton("แสดง QR LINE บนจอลูกค้า", "online_orders_line_qr");
  connect(qr, &QPushButton::clicked, this, [this] { showLineQrOnCustomerDisplay(); });
  card->addWidget(qr, 0, Qt::AlignLeft);
  card->addSpacing(8);

  card->addWidget(onlineLabel("LIFF ID (ไม่บังคับ)"));
  liffId_ = onlineField("ตัวอย่าง: 1234567890-AbCdEfGh", "online_orders_liff_id");
  card->addWidget(liffId_);
  card->addWidget(posWrappedLabel("ให้ลูกค้าที่สั่งผ่าน LINE ได้รับแจ้งสถานะอัตโนมัติ", 13, pos_colors::kSlate));
  auto* liffConsole = softLinkButton("เปิด LINE Developers Console เพื่อดู LIFF ID", "online_orders_open_liff_console");
  connect(liffConsole, &QPushButton::clicked, this,
          [this] { s_.urls.openUrl(s_.build.lineDevelopersBase + "/console/"); });
  card->addWidget(liffConsole);
  auto* copy = outlineActionButton("คัดลอกลิงก์สำหรับใส่ใน LIFF", "online_orders_copy_liff");
  connect(copy, &QPushButton::clicked, this, [this] { copyLiffLink(); });
  card->addWidget(copy, 0, Qt::AlignLeft);
  card->addSpacing(8);

  card->addWidget(onlineLabel("LINE OA Channel Access Token (ไม่บังคับ)"));
  auto* tokenRow = new QHBoxLayout;
  token_ = onlineField("Channel access token", "online_orders_token");
  token_->setEchoMode(QLineEdit::Password);
  // The hints ask an input method not to remember, predict or capitalise what is typed, since any
  // of these could leak or alter a token.
  token_->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
  tokenRow->addWidget(token_, 1);
  reveal_ = outlineActionButton("แสดง", "online_orders_token_reveal");
  // The caption names what the next click does. While the mask is in place, revealing shows just
  // its dots, as the stored token is not in the field.
  connect(reveal_, &QPushButton::clicked, this, [this] {
    const bool hidden = token_->echoMode() == QLineEdit::Password;
    token_->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
    reveal_->setText(hidden ? "ซ่อน" : "แสดง");
  });
  tokenRow->addWidget(reveal_);
  card->addLayout(tokenRow);
  card->addWidget(posWrappedLabel("ระบบเก็บ Token เดิมไว้และแสดงเป็นจุดเพื่อความปลอดภัย · กด “แสดง” เมื่อต้องการตรวจสอบ", 13,
                                  pos_colors::kSlate));
  auto* tokenConsole = softLinkButton("เปิด LINE Developers Console เพื่อออก Token", "online_orders_open_token_console");
  connect(tokenConsole, &QPushButton::clicked, this,
          [this] { s_.urls.openUrl(s_.build.lineDevelopersBase + "/console/"); });
  card->addWidget(tokenConsole);
  return box;
}

void OnlineOrderSettingsPage::markChanged() {
  changed_ = true;
  appBarSave_->button()->setEnabled(true);
}

void OnlineOrderSettingsPage::onTokenEdited(const QString& text) {
  if (tokenMasked_) {
    // The first edit of the mask starts a new token: typed text replaces
    // it, a deletion empties the field.
    tokenMasked_ = false;
    // Typing a after the mask gives the dots plus a, which leaves a. Backspace makes the text
    // shorter than the mask, and typing in the middle breaks the prefix, so both leave the field
    // empty.
    const QString mask(kTokenMask);
    token_->setText(text.startsWith(mask) ? text.mid(mask.size()) : QString());
  }
  tokenEdited_ = true;
  markChanged();
}

// The owner is checked again here because the session may have changed since the field was
// enabled. An owner who emptied the field gets an empty string, which removes the token on save.
std::string OnlineOrderSettingsPage::tokenToKeep(const ShopSettings& active) const {
  if (!tokenEdited_ || tokenMasked_ || !s_.checks.isCurrentOwner(s_.shared.sessionProvider.value())) {
    return active.lineChannelAccessToken;
  }
  return token_->text().trimmed().toStdString();
}

std::string OnlineOrderSettingsPage::lineIdText() const {
  const QString id = lineId_->text().trimmed();
  return id == kLineIdHint ? std::string() : id.toStdString();
}

void OnlineOrderSettingsPage::notice(const QString& text) const { settingsNotice(this, text); }

// Stops early in a demo session or when the staff check refuses. The page may be destroyed while
// the write is pending, so everything it needs from the widgets is read before the wait.
Future<void> OnlineOrderSettingsPage::save() {
  if (isDemoSession(s_.shared)) co_return;
  if (!s_.checks.allowStaff(this, StaffPermission::onlineOrders)) co_return;
  // A weak pointer lets the coroutine notice that the page is gone without keeping alive_ alive
  // itself.
  std::weak_ptr<bool> alive = alive_;
  // Starting from the shared settings carries over the values this page does not edit.
  ShopSettings next = s_.shared.shopSettingsProvider.value();
  next.onlineOrdersEnabled = enabled_->isChecked();
  next.lineId = lineIdText();
  next.liffId = liffId_->text().trimmed().toStdString();
  // At this point next still holds the stored token, so it can serve as the active settings from
  // which the token is kept.
  next.lineChannelAccessToken = tokenToKeep(next);
  Future<bool> saved = s_.persistShopSettings(std::move(next));
  // Waits on a separate promise that onComplete fulfils without a value, so the outcome of saved
  // is first examined below. There hasError() is tested before get().
  Promise<void> settled;
  saved.onComplete([settled](const Future<bool>&) { settled.setValue(); });
  co_await settled.future();
  // Once the page is gone no member may be touched, not even to show a notice.
  if (!alive.lock()) co_return;
  // An error and a false result are treated alike; changed_ stays set and the save button enabled,
  // so the user can try again.
  if (saved.hasError() || !saved.get()) {
    notice("บันทึกไม่สำเร็จ — ลองใหม่");
    co_return;
  }
  changed_ = false;
  appBarSave_->button()->setEnabled(false);
  notice("บันทึกการตั้งค่าออเดอร์ออนไลน์แล้ว");
}

// Works from the text in the fields, saved or not, and needs a LINE ID because the link is built
// from it.
void OnlineOrderSettingsPage::showLineQrOnCustomerDisplay() {
  if (isDemoSession(s_.shared)) return;
  std::string id = lineIdText();
  if (id.empty()) {
    notice("กรอก LINE ID ของร้านก่อน");
    return;
  }
  // The link needs the leading @, so shop1 becomes @shop1 and the link ends in /R/ti/p/@shop1.
  if (!id.starts_with("@")) id = "@" + id;
  const std::string link = s_.build.lineShortLinkBase + "/R/ti/p/" + id;
  // Shown now, stored only by a save; the channel token stays as it is.
  ShopSettings active = s_.shared.shopSettingsProvider.value();
  active.lineId = id;
  active.onlineOrdersEnabled = enabled_->isChecked();
  active.liffId = liffId_->text().trimmed().toStdString();
  s_.shared.shopSettingsProvider.set(active);
  CustomerDisplaySnapshot snapshot;
  snapshot.mode = CustomerDisplayMode::lineFriend;
  // In lineFriend mode the promptPayPayload field carries the LINE link instead of a payment.
  snapshot.promptPayPayload = link;
  snapshot.message = "เพิ่มเพื่อน LINE " + id;
  s_.display.pushLean(snapshot);
  notice("ส่ง QR LINE ไปจอลูกค้าแล้ว — เปิดหน้าจอลูกค้าเพื่อแสดง");
}

// Joins the base and the ID with a slash, so 1234567890-AbCdEfGh ends up as the last part of the
// link. The ID comes from the field, so it need not be saved first.
void OnlineOrderSettingsPage::copyLiffLink() {
  const QString liff = liffId_->text().trimmed();
  if (liff.isEmpty()) {
    notice("ยังไม่มีค่าให้คัดลอก — กรอกข้อมูลก่อน");
    return;
  }
  QGuiApplication::clipboard()->setText(qs(s_.build.lineLiffBase) + "/" + liff);
  notice("คัดลอกลิงก์ LIFF แล้ว");
}

}  // namespace tamberlo
