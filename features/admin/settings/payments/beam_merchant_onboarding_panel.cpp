/*
 * Builds the card through which a shop asks for its Beam link, and keeps the request's state in
 * step with what the server reports. Both actions go through run(), which calls the Beam Bolt
 * service with or without form data and stores the status and note of the reply. refresh() then
 * derives what is shown and enabled from status_, busy_ and canRequest_, so a change to these
 * fields becomes visible only once it runs. For a demo shop just a notice is built and the widget
 * pointers stay null.
 */
#include "features/admin/settings/payments/beam_merchant_onboarding_panel.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/demo_shop.hpp"
#include "features/admin/parts/settings_form_parts.hpp"
#include "services/payments/beam_bolt_api.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/notices/demo_feature_notice.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

// Reads a text without throwing: a missing key, a null, or a value of another type gives the
// fallback. A status of 3, read with the fallback "unknown", returns "unknown".
std::string replyText(const nlohmann::ordered_json& reply, const char* key, const char* fallback) {
  auto found = reply.find(key);
  return found != reply.end() && found->is_string() ? found->get<std::string>() : std::string(fallback);
}

// The length limit is enforced by the input itself, for typed text as well as for text set by
// code, so validate() does not have to check it.
QLineEdit* onboardingField(QVBoxLayout* layout, const QString& label, int maxLength, const char* name) {
  layout->addWidget(posWrappedLabel(label, 13, pos_colors::kSlate, 600));
  auto* field = new QLineEdit;
  field->setObjectName(name);
  field->setMaxLength(maxLength);
  layout->addWidget(field);
  return field;
}

// Starts hidden so that an empty line takes no room in the form; validate() shows it once it has a
// text.
QLabel* fieldError(QVBoxLayout* layout, const char* name) {
  QLabel* label = posWrappedLabel("", 12, 0xFFB42318);
  label->setObjectName(name);
  label->hide();
  layout->addWidget(label);
  return label;
}

}  // namespace

// The last line also covers "unknown", which is held before the first check and after a reply
// without a text status, and any status not listed here.
QString BeamMerchantOnboardingPanel::statusText(const std::string& status) {
  if (status == "not_requested") return "ยังไม่ได้ส่งคำขอเชื่อมต่อ";
  if (status == "pending_review") return "ส่งคำขอแล้ว · รอตรวจสิทธิ์เจ้าของร้านและบัญชี Beam";
  if (status == "changes_requested") return "ต้องแก้ไขข้อมูล · ตรวจข้อความจากผู้ดูแลแล้วส่งใหม่";
  if (status == "approved_waiting_setup") return "ตรวจคำขอแล้ว · รอตั้งค่าบัญชีบนเซิร์ฟเวอร์";
  if (status == "test_ready") return "พร้อมจับคู่เพื่อทดสอบ · ยังไม่รับเงินจริง";
  if (status == "ready") return "เปิดสิทธิ์ใช้งานแล้ว · จับคู่และตรวจเครื่องก่อนรับชำระ";
  return "กดตรวจสถานะเพื่อดูขั้นตอนของร้านนี้";
}

BeamMerchantOnboardingPanel::BeamMerchantOnboardingPanel(PaymentSettingsServices& services, std::string storeId,
                                                         std::string shopName, bool canRequest, QWidget* parent)
    : QWidget(parent), services_(services), storeId_(std::move(storeId)), canRequest_(canRequest) {
  setObjectName("beam_onboarding_panel");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // Has to come before the widgets are built. refresh() is not reached on this path and run()
  // makes the same check, so neither touches the null pointers.
  if (DemoShop::isDemo(storeId_)) {
    outer->addWidget(new DemoFeatureNotice("เชื่อมต่อ Beam Bolt+"));
    return;
  }
  QVBoxLayout* layout = nullptr;
  outer->addWidget(settingsCard(&layout, "beam_onboarding_card"));
  layout->addWidget(posWrappedLabel("สมัครเชื่อมต่อ Beam / Bolt+", 18, pos_colors::kInk, 800));
  layout->addWidget(
      posWrappedLabel("1. สมัครร้านค้ากับ Beam\n2. ส่งคำขอเชื่อมต่อ TAMBERLO\n"
                      "3. ตรวจเจ้าของร้านและตั้งค่าบัญชี\n4. จับคู่ Bolt+ ของร้านนี้",
                      14, pos_colors::kInk));
  layout->addWidget(
      posWrappedLabel("แต่ละร้านใช้บัญชีรับเงินของตนเอง การส่งคำขอนี้ไม่ใช่การสมัคร Beam หรืออนุมัติรับเงินจริง "
                      "ไม่ต้องกรอก API Key ในแอป",
                      13, pos_colors::kSlate));
  auto* copy = makePosButton(PosButtonKind::text, "คัดลอกลิงก์สมัคร Beam");
  copy->setObjectName("beam_copy_sign_up");
  connect(copy, &QPushButton::clicked, this, [this] {
    if (services_.copyText) services_.copyText(services_.beamSignUpUrl);
    settingsNotice(this, "คัดลอกลิงก์สมัคร Beam แล้ว");
  });
  layout->addWidget(copy, 0, Qt::AlignLeft);
  statusLine_ = posWrappedLabel("", 14, pos_colors::kInk, 600);
  statusLine_->setObjectName("beam_onboarding_status");
  setPosBoxLook(statusLine_, posPanelLook(pos_colors::kPage, 10).withPadding({10, 10, 10, 10}));
  layout->addWidget(statusLine_);
  reviewNoteLine_ = posWrappedLabel("", 13, pos_colors::kSlate);
  reviewNoteLine_->setObjectName("beam_review_note");
  layout->addWidget(reviewNoteLine_);
  check_ = makePosButton(PosButtonKind::outlined, "ตรวจสถานะคำขอ");
  check_->setObjectName("beam_check_status");
  connect(check_, &QPushButton::clicked, this, [this] { run(false); });
  layout->addWidget(check_, 0, Qt::AlignLeft);

  // The inputs, the consent and the submit button share one parent widget, so refresh() can hide
  // them together.
  form_ = new QWidget;
  auto* form = new QVBoxLayout(form_);
  form->setContentsMargins(0, 4, 0, 0);
  form->setSpacing(4);
  form->addWidget(
      posWrappedLabel("ใช้บัญชี Google/Apple ที่ยืนยันอีเมลแล้วของผู้สมัคร ทีมงานจะตรวจเจ้าของร้านก่อนให้สิทธิ์", 13, pos_colors::kSlate));
  shop_ = onboardingField(form, "ชื่อร้าน", 120, "beam_shop_name");
  shop_->setText(qs(shopName));
  fieldErrors_[0] = fieldError(form, "beam_shop_name_error");
  contact_ = onboardingField(form, "ชื่อผู้ติดต่อ / เจ้าของร้าน", 120, "beam_contact_name");
  fieldErrors_[1] = fieldError(form, "beam_contact_name_error");
  phone_ = onboardingField(form, "เบอร์ติดต่อ", 10, "beam_contact_phone");
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  fieldErrors_[2] = fieldError(form, "beam_contact_phone_error");
  // Optional, so it has no error line; an empty text is sent as it is.
  merchantId_ = onboardingField(form, "Beam Merchant ID (ถ้ามี)", 100, "beam_merchant_id");
  form->addWidget(posWrappedLabel("ไม่ใช่ API Key หรือรหัสผ่าน", 12, pos_colors::kSlate));
  consent_ = settingsSwitch("ยินยอมส่งข้อมูลผู้ติดต่อและบัญชีที่ยืนยันแล้วให้ TAMBERLO ตรวจคำขอเชื่อมต่อ", form);
  consent_->setObjectName("beam_consent");
  submit_ = makePosButton(PosButtonKind::filled, "ส่งคำขอเชื่อมต่อของร้านนี้");
  submit_->setObjectName("beam_submit_request");
  connect(submit_, &QPushButton::clicked, this, [this] { run(true); });
  form->addWidget(submit_);
  layout->addWidget(form_);
  staffLine_ = posWrappedLabel("ให้เจ้าของร้านหรือผู้จัดการส่งคำขอเชื่อมต่อ", 13, 0xFFB54708, 600);
  staffLine_->setObjectName("beam_request_staff_line");
  layout->addWidget(staffLine_);
  progress_ = new QProgressBar;
  // Equal bounds make Qt draw a moving bar without a percentage, as the length of a call is not
  // known.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(4);
  layout->addWidget(progress_);
  error_ = posWrappedLabel("", 13, 0xFFB42318, 600);
  error_->setObjectName("beam_onboarding_error");
  layout->addWidget(error_);
  refresh();
}

// Needs every widget of the constructor, so it is called there last. It reads only fields and the
// error text, and can be repeated at any time.
void BeamMerchantOnboardingPanel::refresh() {
  statusLine_->setText(statusText(status_));
  reviewNoteLine_->setText(qs(reviewNote_));
  reviewNoteLine_->setVisible(!reviewNote_.empty());
  check_->setEnabled(!busy_);
  // The form is offered before the first check, when nothing was requested and when changes are
  // asked for. Under "pending_review" it is hidden, so a waiting request is not sent a second time
  // from here.
  const bool open = status_ == "unknown" || status_ == "not_requested" || status_ == "changes_requested";
  form_->setVisible(canRequest_ && open);
  staffLine_->setVisible(!canRequest_);
  consent_->setEnabled(!busy_);
  submit_->setEnabled(!busy_);
  progress_->setVisible(busy_);
  error_->setVisible(!error_->text().isEmpty());
}

// Goes through all three required fields without stopping at the first error, so the user sees
// every message at once, and clears the messages of fields that are now right. For the phone,
// "0812345678" passes, while "812345678" fails for its first digit and its length.
bool BeamMerchantOnboardingPanel::validate() {
  static const QRegularExpression kPhone("^0\\d{9}$");
  const QString messages[] = {
      shop_->text().trimmed().isEmpty() ? "กรอกชื่อร้าน" : "",
      contact_->text().trimmed().isEmpty() ? "กรอกชื่อผู้ติดต่อ" : "",
      kPhone.match(phone_->text().trimmed()).hasMatch() ? "" : "กรอกเบอร์ 10 หลักขึ้นต้นด้วย 0",
  };
  bool valid = true;
  for (int i = 0; i < 3; ++i) {
    fieldErrors_[i]->setText(messages[i]);
    fieldErrors_[i]->setVisible(!messages[i].isEmpty());
    valid = valid && messages[i].isEmpty();
  }
  return valid;
}

// Runs both actions: with submit it sends the form, without it it only asks for the status. While
// the call is pending, busy_ keeps both buttons disabled, which is what prevents a second call
// from the panel.
Future<void> BeamMerchantOnboardingPanel::run(bool submit) {
  if (DemoShop::isDemo(storeId_)) co_return;
  // validate() comes first so that the field messages are updated even if the consent is missing
  // too. The line below the form is the same in both cases.
  if (submit && (!validate() || !consent_->isChecked())) {
    error_->setText("กรอกข้อมูลให้ครบและยอมรับการส่งคำขอ");
    refresh();
    co_return;
  }
  busy_ = true;
  error_->clear();
  refresh();
  // A status check sends an empty object; only a request carries the contact data.
  nlohmann::ordered_json fields = nlohmann::ordered_json::object();
  if (submit) {
    fields = {{"shopName", shop_->text().trimmed().toStdString()},
              {"contactName", contact_->text().trimmed().toStdString()},
              {"contactPhone", phone_->text().trimmed().toStdString()},
              {"merchantId", merchantId_->text().trimmed().toStdString()},
              {"consent", true}};
  }
  // The panel can be closed while the call is pending. The members are reached through this
  // pointer after the wait, as "this" may be gone by then.
  QPointer<BeamMerchantOnboardingPanel> self(this);
  std::exception_ptr failure;
  try {
    const nlohmann::ordered_json reply = co_await services_.beamBolt.call(
        submit ? "onboarding_request" : "onboarding_status", storeId_, std::move(fields));
    if (!self) co_return;
    // A reply without a status gives "unknown", which opens the form again. A failed call skips
    // these two lines and keeps the last known status and note.
    self->status_ = replyText(reply, "status", "unknown");
    self->reviewNote_ = replyText(reply, "reviewNote", "");
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // Success and failure meet here, so busy_ is reset and the buttons come back in both cases. The
  // error text is set before refresh(), which shows the line only if it has a text.
  if (failure) self->error_->setText(failureRendering(failure));
  self->busy_ = false;
  self->refresh();
}

}  // namespace tamberlo
