/*
 * Pairs a Beam Bolt+ terminal with this till and clears up payments left open on it. A button
 * passes its action name to run(), which locks the buttons, awaits perform() for the server's JSON
 * and shows it as one sentence from resultMessage(). Demo shops get a notice in place of the
 * controls. Both coroutines can outlive the panel, so run() looks at a QPointer after the wait
 * before it touches a widget.
 */
#include "features/admin/settings/payments/beam_bolt_pairing_panel.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/demo_shop.hpp"
#include "core/shell_errors.hpp"
#include "features/admin/parts/settings_form_parts.hpp"
#include "services/payments/beam_bolt_api.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/notices/demo_feature_notice.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;

// A missing key, a null or the text "true" counts as false; just a real JSON true passes.
bool flagAt(const ordered_json& object, const char* key) {
  auto found = object.find(key);
  return found != object.end() && found->is_boolean() && found->get<bool>();
}

// Missing and null both give an empty text. Other values that are not strings are written as JSON,
// so a deviceId sent as the number 123 reads "123".
std::string pairingTextAt(const ordered_json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return "";
  return found->is_string() ? found->get<std::string>() : found->dump();
}

}  // namespace

// The order decides when a reply fits several cases. Status is tested before paired, so a paired
// terminal with a pending payment gives the warning not to take money twice, not the pairing line.
// Whatever fits nothing, such as an empty object, reads as not ready.
QString BeamBoltPairingPanel::resultMessage(const ordered_json& result) {
  const std::string status = pairingTextAt(result, "status");
  if (flagAt(result, "recorded")) return "แจ้งบิลที่บันทึกแล้วสำเร็จ";
  if (status == "approved") return "รายการรับเงินแล้ว ห้ามยกเลิกเฉพาะใน POS ต้องตรวจบิล/คืนเงินใน Lighthouse";
  if (status == "pending") return "ยังมีรายการค้าง/กำลังชำระ ห้ามรับเงินซ้ำ";
  if (status == "cancelled") return "ยกเลิกยอดแล้ว รอเครื่องพร้อม 5 วินาทีก่อนสร้างยอดใหม่";
  if (flagAt(result, "paired")) {
    return QString("จับคู่แล้ว · ") + (flagAt(result, "testMode") ? "Playground (ไม่ปิดบิลจริง)" : "Production") + " · เครื่อง " +
           qs(pairingTextAt(result, "deviceId"));
  }
  return "ยังไม่พร้อม";
}

BeamBoltPairingPanel::BeamBoltPairingPanel(PaymentSettingsServices& services, std::string storeId, QWidget* parent)
    : QWidget(parent), services_(services), storeId_(std::move(storeId)) {
  setObjectName("beam_pairing_panel");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 8, 0, 0);
  // The early return leaves the code field, buttons, progress bar and message unmade. message()
  // and run() allow for that.
  if (DemoShop::isDemo(storeId_)) {
    outer->addWidget(new DemoFeatureNotice("จับคู่ Beam Bolt+"));
    return;
  }
  QVBoxLayout* layout = nullptr;
  outer->addWidget(settingsCard(&layout, "beam_pairing_card"));
  layout->addWidget(posWrappedLabel("จับคู่ Bolt+ เครื่องขายนี้", 16, pos_colors::kInk, 800));
  layout->addWidget(posWrappedLabel(
      "เปิด Pairing Mode บน Bolt+ แล้วนำรหัส 6 หลักมากรอก ต้องมีบัญชี Firebase ที่ได้รับสิทธิ์ Beam ของร้าน", 13, pos_colors::kSlate));
  layout->addWidget(posWrappedLabel("รหัสจับคู่ Bolt+", 13, pos_colors::kSlate, 600));
  code_ = new QLineEdit;
  code_->setObjectName("beam_pairing_code");
  code_->setMaxLength(6);
  // This is a hint for on-screen keyboards and does not filter what is typed; the line above
  // limits the length alone.
  code_->setInputMethodHints(Qt::ImhDigitsOnly);
  layout->addWidget(code_);
  auto* row = new QWidget;
  auto* wrap = new WrapLayout(row);
  const struct {
    const char* text;
    PosButtonKind kind;
    const char* action;
  } actions[] = {{"จับคู่เครื่อง", PosButtonKind::filled, "pair"},
                 {"ตรวจการเชื่อมต่อ", PosButtonKind::outlined, "connection"},
                 {"ยกเลิกยอดค้าง", PosButtonKind::outlined, "cancel"},
                 {"แจ้งบิลที่บันทึกแล้วอีกครั้ง", PosButtonKind::text, "ack"}};
  // The count must match both the table above and buttons_. A new action name goes to the server
  // as it stands unless perform() gets a branch for it.
  for (int i = 0; i < 4; ++i) {
    buttons_[i] = makePosButton(actions[i].kind, actions[i].text);
    buttons_[i]->setObjectName(QString("beam_pairing_") + actions[i].action);
    connect(buttons_[i], &QPushButton::clicked, this, [this, action = std::string(actions[i].action)] { run(action); });
    wrap->addWidget(buttons_[i]);
  }
  layout->addWidget(row);
  progress_ = new QProgressBar;
  // Equal ends of 0 make Qt draw a moving bar without a percentage, as the length of the wait is
  // unknown.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(4);
  progress_->hide();
  layout->addWidget(progress_);
  message_ = posWrappedLabel("จับคู่ผ่านเซิร์ฟเวอร์ Beam · API Key เก็บบนเซิร์ฟเวอร์เท่านั้น", 13, pos_colors::kInk);
  message_->setObjectName("beam_pairing_message");
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(message_);
}

QString BeamBoltPairingPanel::message() const { return message_ ? message_->text() : QString(); }

void BeamBoltPairingPanel::setBusy(bool busy) {
  // Locks all the buttons together, so a cancel cannot start while a pairing is still waiting.
  for (QPushButton* button : buttons_) button->setEnabled(!busy);
  progress_->setVisible(busy);
}

Future<ordered_json> BeamBoltPairingPanel::perform(const std::string& action) {
  // Nothing of the panel is read after a wait: it may be gone by then.
  BeamBoltApi& api = services_.beamBolt;
  const std::string storeId = storeId_;
  if (action == "cancel") co_return co_await api.cancel(storeId);
  if (action == "ack") {
    const auto record = co_await api.pending(storeId);
    // An open payment may be acknowledged only once its bill is saved, which the receipt number
    // shows. Without a record or a number this throws before acknowledge(), so the open payment is
    // not cleared.
    if (!record || pairingTextAt(*record, "receiptNo").empty()) {
      throw StateError("ต้องตรวจว่ามีบิลบันทึกแล้วก่อน ห้ามล้างรายการรับเงินค้าง");
    }
    co_await api.acknowledge(storeId);
    // Made here rather than taken from the server; resultMessage() tests this flag first.
    co_return ordered_json{{"recorded", true}};
  }
  ordered_json fields = ordered_json::object();
  // Reads the field before this path's first wait, while the panel still exists.
  if (action == "pair") fields["pairingCode"] = code_->text().trimmed().toStdString();
  co_return co_await api.call(action, storeId, std::move(fields));
}

// Takes action by value: perform() holds a reference to it across its waits, and it must live in
// this coroutine's frame. The button handler drops the returned future, so errors are turned into
// text here.
Future<void> BeamBoltPairingPanel::run(std::string action) {
  if (DemoShop::isDemo(storeId_)) co_return;
  setBusy(true);
  QPointer<BeamBoltPairingPanel> self(this);
  QString text;
  try {
    const ordered_json result = co_await perform(action);
    if (!self) co_return;
    text = resultMessage(result);
    // Cleared once the server has replied; after an exception the code stays for another try.
    if (action == "pair") self->code_->clear();
  } catch (...) {
    text = failureRendering(std::current_exception());
  }
  // Needed again for the exception path, which skips the check inside the try.
  if (!self) co_return;
  self->message_->setText(text);
  self->setBusy(false);
}

}  // namespace tamberlo
