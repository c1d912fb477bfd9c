/*
 * Lets a customer join a shop by name and phone number, then shows a picture of the member card
 * and saves it. The constructor builds both views and posts loadShop, which fills in the shop's
 * name and logo. submit sends the form; on success it stores the member and hands over to
 * prepareImage, whose PNG saveImage writes out. The steps change state fields and then call
 * refresh, which derives from them what is visible and enabled. Callbacks hold a QPointer, since
 * the page may be destroyed before they run.
 */
#include "features/share/member_join_page.hpp"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/demo_shop.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "domain/models/members/member_barcode.hpp"
#include "domain/models/shop/shop_name_rules.hpp"
#include "services/shop_rules/shop_phone.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_spinner.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/layout/pos_content_frame.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

using namespace pos_colors;

constexpr int kLogoSize = 80;
constexpr QRgb kJoinError = 0xFF9B1C1C;
constexpr QRgb kJoinSuccess = 0xFF1E8E3E;

// Plain text format shows names and messages literally, where Qt would otherwise try to detect
// markup in them.
QLabel* joinLabel(const QString& text, PosTextStyle style, const char* name = nullptr) {
  auto* label = new PosWrappedLabel(text);
  label->setAlignment(Qt::AlignHCenter);
  label->setTextFormat(Qt::PlainText);
  if (name) label->setObjectName(name);
  style.applyTo(label);
  return label;
}

// Only digits, "+", "-" and blanks stay in the phone field.
QString joinPhoneText(const QString& text) {
  // The comparison covers ASCII digits only, so Thai digits are dropped like letters: "๐81-2a34"
  // becomes "81-234".
  QString kept;
  for (QChar c : text) {
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == ' ') kept += c;
  }
  return kept;
}

// The pixmap is sized in device pixels but painted in logical ones: at a ratio of 2 it holds 160
// by 160 pixels, while the painter still works in an 80 by 80 square.
QPixmap roundedLogo(const QPixmap& logo, qreal ratio) {
  QPixmap out(QSize(kLogoSize, kLogoSize) * ratio);
  out.setDevicePixelRatio(ratio);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(0, 0, kLogoSize, kLogoSize), 16, 16);
  // The clip has to be set before the picture is drawn; the corners outside it keep the
  // transparent fill.
  painter.setClipPath(clip);
  painter.drawPixmap(
      QRect(0, 0, kLogoSize, kLogoSize),
      logo.scaled(QSize(kLogoSize, kLogoSize) * ratio, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
  return out;
}

// The failure's own text when it is a refusal of the request, else the
// general one.
std::string joinFailure(const std::exception_ptr& error) {
  // An exception_ptr cannot be inspected directly, so it is rethrown and sorted by type. The last
  // catch also takes exceptions not derived from std::exception, so none escapes into the
  // completion callback.
  try {
    std::rethrow_exception(error);
  } catch (const StateError& refused) {
    return refused.what();
  } catch (const DemoShopError& refused) {
    return refused.what();
  } catch (...) {
    return "สมัครไม่สำเร็จ ลองใหม่ภายหลัง";
  }
}

}  // namespace

// The store id passes through normalizePhone once here, and both the branding request and the join
// use that form. The shop name from the link is provisional: loadShop replaces it when the
// branding brings a usable one.
MemberJoinPage::MemberJoinPage(std::optional<std::string> storeId, std::optional<std::string> shop,
                               MemberJoinPageServices services, QWidget* parent)
    : QWidget(parent), storeId_(normalizePhone(storeId.value_or(""))), services_(std::move(services)) {
  // A name of blanks alone counts as absent, so heading() falls back to its generic word instead
  // of leaving the title empty.
  if (shop && !trimWhitespace(*shop).empty()) shopName_ = trimWhitespace(*shop);
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(20, 32, 20, 32);
  layout->setSpacing(10);
  logoLabel_ = new QLabel;
  logoLabel_->setObjectName("memberJoinLogo");
  logoLabel_->setAccessibleName("โลโก้ร้าน");
  logoLabel_->setFixedSize(kLogoSize, kLogoSize);
  layout->addWidget(logoLabel_, 0, Qt::AlignHCenter);
  auto* brand = joinLabel("TAMBERLO", PosTheme::thai(color(kBrand), 12, 700));
  QFont spaced = brand->font();
  spaced.setLetterSpacing(QFont::AbsoluteSpacing, 3);
  brand->setFont(spaced);
  layout->addWidget(brand);
  headingLabel_ = joinLabel("", PosTheme::thai(color(kInk), 24, 700), "memberJoinHeading");
  layout->addWidget(headingLabel_);
  layout->addWidget(joinLabel("สมัครสมาชิกร้าน", PosTheme::thai(color(kSlate), 16)));
  progress_ = new QProgressBar;
  progress_->setObjectName("memberJoinProgress");
  // A range of 0 to 0 puts QProgressBar into its busy animation, as there is no progress figure to
  // show.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(3);
  layout->addWidget(progress_);
  stack_ = new QStackedWidget;
  form_ = buildForm();
  success_ = buildSuccess();
  stack_->addWidget(form_);
  stack_->addWidget(success_);
  layout->addWidget(stack_);
  layout->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setWidget(new PosContentFrame(column, 420));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, color(kPage));
  setPalette(palette);
  // refresh leaves the logo label alone, so showLogo is called separately. Both dereference
  // widgets created above and cannot run any earlier.
  showLogo();
  refresh();
  // The first frame shows before the branding is asked for.
  QPointer<MemberJoinPage> self(this);
  services_.scheduler.post([self] {
    if (self) self->loadShop();
  });
}

QWidget* MemberJoinPage::buildForm() {
  auto* form = new QWidget;
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(0, 16, 0, 0);
  layout->setSpacing(12);
  name_ = new QLineEdit;
  name_->setObjectName("memberJoinName");
  name_->setPlaceholderText("ชื่อ-นามสกุล");
  name_->setMinimumHeight(48);
  phone_ = new QLineEdit;
  phone_->setObjectName("memberJoinPhone");
  phone_->setPlaceholderText("เบอร์โทรศัพท์");
  // The hint only suggests an on-screen keyboard. Letters can still be typed or pasted, so the
  // textChanged filter below does the enforcing.
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  phone_->setMinimumHeight(48);
  // Enter walks through the form: from the name to the phone field, and from there to submit.
  connect(name_, &QLineEdit::returnPressed, phone_, [this] { phone_->setFocus(); });
  connect(phone_, &QLineEdit::textChanged, this, [this](const QString& text) {
    const QString kept = joinPhoneText(text);
    // setText emits textChanged again. The second pass finds nothing left to filter, and this
    // comparison then ends the recursion.
    if (kept != text) phone_->setText(kept);
  });
  connect(phone_, &QLineEdit::returnPressed, this, [this] { submit(); });
  messageLabel_ = joinLabel("", PosTheme::thai(color(kJoinError), 15), "memberJoinMessage");
  submitButton_ = makePosButton(PosButtonKind::filled, "สมัครสมาชิก");
  submitButton_->setObjectName("memberJoinSubmit");
  submitButton_->setMinimumHeight(52);
  connect(submitButton_, &QPushButton::clicked, this, [this] { submit(); });
  // The spinner sits in a layout on the button itself and takes the place of the caption, which
  // refresh blanks while submitting_ is set.
  auto* spinner = new PosSpinner(services_.scheduler, 22, 2.5, submitButton_);
  spinner->setColor(Qt::white);
  submitSpinner_ = spinner;
  auto* buttonRow = new QVBoxLayout(submitButton_);
  buttonRow->addWidget(spinner, 0, Qt::AlignCenter);
  for (QWidget* w : std::initializer_list<QWidget*>{name_, phone_, messageLabel_, submitButton_}) {
    layout->addWidget(w);
  }
  layout->addWidget(joinLabel("ข้อมูลใช้สะสมแต้มและยืนยันตัวตนที่ร้านนี้เท่านั้น", PosTheme::thai(color(kSlate), 13)));
  return form;
}

// Built up front with empty labels, before any member exists. refresh fills in the texts and
// prepareImage the picture, so a successful join only has to switch the stack.
QWidget* MemberJoinPage::buildSuccess() {
  auto* success = new QWidget;
  auto* layout = new QVBoxLayout(success);
  layout->setContentsMargins(0, 16, 0, 0);
  layout->setSpacing(10);
  auto* check = new QLabel;
  check->setPixmap(materialIconPixmap("check", color(kJoinSuccess), 72, devicePixelRatioF()));
  check->setAlignment(Qt::AlignHCenter);
  layout->addWidget(check);
  joinedLabel_ = joinLabel("", PosTheme::thai(color(kInk), 20, 700), "memberJoinJoined");
  layout->addWidget(joinedLabel_);
  layout->addWidget(joinLabel("ใช้เบอร์โทรหรือบาร์โค้ดนี้สะสมแต้มที่ร้าน", PosTheme::thai(color(kSlate), 15)));
  phoneCodeLabel_ = joinLabel("", PosTheme::thai(color(kInk), 22, 700), "memberJoinPhoneCode");
  layout->addWidget(phoneCodeLabel_);
  card_ = new QLabel;
  card_->setObjectName("memberJoinCard");
  card_->setAccessibleName("บัตรสมาชิกพร้อมบาร์โค้ดเบอร์โทร");
  card_->setAlignment(Qt::AlignHCenter);
  layout->addWidget(card_);
  saveButton_ = makePosButton(PosButtonKind::filled, "บันทึกรูปบัตรสมาชิก");
  saveButton_->setObjectName("memberJoinSave");
  saveButton_->setIcon(materialIcon("download", Qt::white));
  saveButton_->setMinimumHeight(48);
  connect(saveButton_, &QPushButton::clicked, this, [this] { saveImage(); });
  layout->addWidget(saveButton_);
  saveHint_ = joinLabel("รูปจะอยู่ในโฟลเดอร์ดาวน์โหลด หากต้องการเก็บในแอปรูปภาพ ให้เปิดไฟล์แล้วเลือกบันทึกรูป",
                        PosTheme::thai(color(kSlate), 13));
  layout->addWidget(saveHint_);
  auto* spinner = new PosSpinner(services_.scheduler, 32, 3);
  spinner->setObjectName("memberJoinCardSpinner");
  cardSpinner_ = spinner;
  layout->addWidget(cardSpinner_, 0, Qt::AlignHCenter);
  cardMessageLabel_ = joinLabel("", PosTheme::thai(color(kJoinError), 15), "memberJoinCardMessage");
  layout->addWidget(cardMessageLabel_);
  retryButton_ = makePosButton(PosButtonKind::text, "สร้างรูปบัตรอีกครั้ง");
  retryButton_->setObjectName("memberJoinCardRetry");
  // The retry repeats only the picture, using the stored member; it does not send the join again.
  connect(retryButton_, &QPushButton::clicked, this, [this] { prepareImage(); });
  layout->addWidget(retryButton_, 0, Qt::AlignHCenter);
  return success;
}

QString MemberJoinPage::heading() const { return shopName_ ? qs(*shopName_) : QString("ร้านค้า"); }

// There are three cases: no logo hides the label, bytes that Qt can decode give the rounded
// picture, and bytes that it cannot decode give a storefront icon.
void MemberJoinPage::showLogo() {
  logoLabel_->setVisible(logo_.has_value());
  if (!logo_) return;
  QPixmap logo;
  const qreal ratio = devicePixelRatioF();
  if (logo.loadFromData(logo_->data(), uint(logo_->size()))) {
    logoLabel_->setPixmap(roundedLogo(logo, ratio));
  } else {
    logoLabel_->setPixmap(materialIconPixmap("storefront", color(kBrand), kLogoSize, ratio));
  }
}

// Brings the whole page in line with the state fields, so a new field that affects the display
// belongs here. The success view replaces the form once phoneCode_ is set; nothing resets that
// field, so the page does not return to the form.
void MemberJoinPage::refresh() {
  headingLabel_->setText(heading());
  progress_->setVisible(loadingShop_);
  stack_->setCurrentWidget(phoneCode_ ? success_ : form_);
  messageLabel_->setVisible(message_.has_value());
  messageLabel_->setText(qs(message_.value_or("")));
  submitButton_->setEnabled(!submitting_);
  submitButton_->setText(submitting_ ? QString() : QString("สมัครสมาชิก"));
  submitSpinner_->setVisible(submitting_);
  joinedLabel_->setText(qs("สมัครสำเร็จ · " + joinedName_.value_or("")));
  phoneCodeLabel_->setText(qs(phoneCode_.value_or("")));
  card_->setVisible(cardPng_.has_value());
  saveButton_->setVisible(cardPng_.has_value());
  saveHint_->setVisible(cardPng_.has_value());
  // The spinner stands for "neither picture nor message yet". After a failed save both exist, so
  // the card, the message and the retry button show together.
  cardSpinner_->setVisible(!cardPng_ && !cardMessage_);
  cardMessageLabel_->setVisible(cardMessage_.has_value());
  cardMessageLabel_->setText(qs(cardMessage_.value_or("")));
  retryButton_->setVisible(cardMessage_.has_value());
}

// A failed or empty branding reply is not reported: the page keeps the name from the link, or the
// generic heading, and the form stays usable.
void MemberJoinPage::loadShop() {
  // Without a store id there is no branding to ask for, so the progress bar goes away and the
  // message appears at once.
  if (storeId_.empty()) {
    loadingShop_ = false;
    message_ = kBadLink;
    return refresh();
  }
  QPointer<MemberJoinPage> self(this);
  services_.loadBranding(storeId_).onComplete([self](const Future<std::optional<MemberJoinBranding>>& done) {
    if (!self) return;
    self->loadingShop_ = false;
    // The order matters: the error is ruled out before get() is used, and the optional is tested
    // before shopName is read through it. When isBootstrapShopName matches the name, the logo is
    // ignored along with it.
    if (!done.hasError() && done.get() && !isBootstrapShopName(done.get()->shopName)) {
      self->shopName_ = trimWhitespace(done.get()->shopName);
      self->logo_ = done.get()->logoBytes;
      self->showLogo();
    }
    self->refresh();
  });
}

// The guard is needed besides the disabled button, because Enter in the phone field also lands
// here. submitting_ stops a second request while one runs, and member_ stops another after
// success.
void MemberJoinPage::submit() {
  if (submitting_ || member_) return;
  // Trimming comes first, so a name made of blanks is treated as missing.
  const std::string name = trimWhitespace(name_->text().toStdString());
  const std::string phone = trimWhitespace(phone_->text().toStdString());
  message_.reset();
  if (name.empty()) {
    message_ = "กรุณาใส่ชื่อ";
    return refresh();
  }
  submitting_ = true;
  refresh();
  QPointer<MemberJoinPage> self(this);
  services_.joins.submitJoin(name, phone, storeId_).onComplete([self, name](const Future<Member>& done) {
    if (!self) return;
    self->submitting_ = false;
    if (done.hasError()) {
      self->message_ = joinFailure(done.exception());
      return self->refresh();
    }
    const Member& member = done.get();
    self->member_ = member;
    self->phoneCode_ = MemberBarcode::phoneCode(member.phone);
    // The returned record may have no name. The trimmed one from the form, captured by value, then
    // appears in the greeting.
    self->joinedName_ = member.name.value_or(name);
    self->refresh();
    // prepareImage returns at once without member_, so it must follow the assignment above. If the
    // picture fails, the join still stands and only the card part shows an error.
    self->prepareImage();
  });
}

// Runs by itself after a join and again from the retry button. preparing_ keeps two builds from
// overlapping.
void MemberJoinPage::prepareImage() {
  if (!member_ || preparing_) return;
  preparing_ = true;
  // Clearing the message lets refresh bring the spinner back. A picture from an earlier build
  // stays visible while the new one is made.
  cardMessage_.reset();
  refresh();
  QPointer<MemberJoinPage> self(this);
  // The card gets the shop name known at this moment. Branding that arrives later changes the
  // heading but not a card already built.
  MemberCardImage::build(*member_, services_.cardLink, shopName_.value_or("ร้านค้า"), {})
      .onComplete([self](const Future<MemberCardImage::Bytes>& done) {
        if (!self) return;
        self->preparing_ = false;
        if (done.hasError()) {
          self->cardMessage_ = kCardFailed;
          return self->refresh();
        }
        self->cardPng_ = done.get();
        QPixmap card;
        // Only this preview is scaled; cardPng_ keeps the bytes as built for saveImage.
        card.loadFromData(self->cardPng_->data(), uint(self->cardPng_->size()));
        const qreal ratio = self->devicePixelRatioF();
        // The width is clamped in logical pixels and then multiplied by the ratio. A page 360 wide
        // gives 320, or 640 device pixels at a ratio of 2; a page 500 wide gives 380 rather than
        // 460. Setting the ratio on the pixmap afterwards makes it display at the logical width.
        card = card.scaledToWidth(int(std::clamp(self->width() - 40, 200, 380) * ratio), Qt::SmoothTransformation);
        card.setDevicePixelRatio(ratio);
        self->card_->setPixmap(card);
        self->refresh();
      });
}

void MemberJoinPage::saveImage() {
  if (!cardPng_ || !member_) return;
  const std::string fileName = "tamberlo-member-" + MemberBarcode::phoneCode(member_->phone) + ".png";
  QPointer<MemberJoinPage> self(this);
  downloadMemberImage(services_.dialogs, *cardPng_, fileName)
      .onComplete([self](const Future<std::optional<std::string>>& done) {
        // Any result without an error, with or without a value, leaves the page as it is; only a
        // failure produces a message.
        if (!self || !done.hasError()) return;
        self->cardMessage_ = kSaveFailed;
        self->refresh();
      });
}

}  // namespace tamberlo
