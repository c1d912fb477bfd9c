/*
 * Opens the editor for one payment channel and returns the user's answer.
 * openPaymentChannelEditor() first gathers the draft, including QR data and a picture that are
 * loaded asynchronously, and only then shows the form. Choices such as kind, icon and switch go
 * straight into draft_, while texts stay in their fields until edited() or save() reads them.
 * save() leaves checking and storing to the save service, and on success puts the returned payload
 * into the draft before closing. Pointers to fields a channel does not need stay null.
 */
#include "features/admin/settings/payments/payment_channel_editor.hpp"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <any>

#include "domain/models/common/record_text.hpp"
#include "features/admin/parts/settings_form_parts.hpp"
#include "features/admin/settings/payments/payment_channel_icon_tile.hpp"
#include "features/admin/settings/payments/promptpay_settings_panel.hpp"
#include "services/media/image_picker.hpp"
#include "services/media/product_image_codec.hpp"
#include "services/payments/box_bill_payment_qr.hpp"
#include "services/payments/paotang_bill_payment_qr.hpp"
#include "services/settings/device_merchant_qr_store.hpp"
#include "services/settings/device_payment_qr_store.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/fields/focus_when_shown.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

// Matched with the labels below by index, and addKindAndIconChoices() runs over exactly four
// entries. Both arrays and that loop have to change together.
constexpr PaymentChannelKind kEditorKinds[] = {PaymentChannelKind::cash, PaymentChannelKind::promptPay,
                                               PaymentChannelKind::edc, PaymentChannelKind::custom};
constexpr const char* kEditorKindLabels[] = {"เงินสด", "พร้อมเพย์", "EDC / SoftPOS", "อื่นๆ"};
// Used twice: as the size limit for the picker and again for the compression that follows.
constexpr int kEditorPictureSide = 720;
constexpr int kEditorPictureQuality = 82;

// Takes the lowest digit first and inserts each one in front. For 1000 the remainder 28 gives "s",
// then 27 gives "r", so the result is "rs". Zero and negative values give "0".
std::string base36(int64_t value) {
  if (value <= 0) return "0";
  std::string out;
  while (value > 0) {
    const int digit = static_cast<int>(value % 36);
    out.insert(out.begin(), static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10));
    value /= 36;
  }
  return out;
}

// Accepts a null field, because the biller and reference fields exist only for some channels;
// those are sent as empty text.
std::string trimmedText(const QLineEdit* field) { return field ? field->text().trimmed().toStdString() : ""; }

QLineEdit* editorField(QVBoxLayout* layout, const QString& label, const std::string& text, const char* name,
                       const QString& helper = {}) {
  layout->addWidget(posWrappedLabel(label, 13, pos_colors::kSlate, 600));
  auto* field = new QLineEdit(qs(text));
  field->setObjectName(name);
  layout->addWidget(field);
  if (!helper.isEmpty()) layout->addWidget(posWrappedLabel(helper, 12, pos_colors::kSlate));
  return field;
}

// Listens to textEdited, which Qt sends for user input but not for setText(), so the replacement
// does not trigger itself.
void upperCaseAsTyped(QLineEdit* field) {
  QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
    // Read before setText(), which moves the cursor to the end; without restoring it, typing in
    // the middle of a text would jump.
    const int cursor = field->cursorPosition();
    if (text != text.toUpper()) {
      field->setText(text.toUpper());
      field->setCursorPosition(cursor);
    }
  });
}

}  // namespace

// The icons on offer, in the order they are shown. A channel whose key is not listed gets a
// fallback when the editor opens, so removing a key changes the icon of such channels on their
// next save.
const std::vector<std::string>& paymentChannelIconKeys() {
  static const std::vector<std::string> keys{"cash",  "qr",          "bank",  "card", "heart",  "wallet",
                                             "phone", "transfer",    "gift",  "star", "coupon", "points",
                                             "scan",  "contactless", "money", "store"};
  return keys;
}

// The parameters are taken by value because the coroutine uses them across its waits. An empty
// answer means cancelled, or that the context widget or the owner's session was gone before the
// form could open.
Future<std::optional<PaymentChannelEditorAnswer>> openPaymentChannelEditor(QWidget* context,
                                                                           PaymentSettingsServices& services,
                                                                           std::vector<PaymentChannel> channels,
                                                                           std::optional<PaymentChannel> channel) {
  using Answer = std::optional<PaymentChannelEditorAnswer>;
  QPointer<QWidget> alive(context);
  TillSharedState& shared = services.shared;
  PaymentChannelDraft d;
  d.openingSession = shared.sessionProvider.value();
  d.storeId = d.openingSession ? d.openingSession->storeId : std::string();
  d.channel = channel;
  const bool hasTransfer =
      std::any_of(channels.begin(), channels.end(), [](const PaymentChannel& c) { return c.id == "transfer"; });
  // Opening without a channel while the list has no "transfer" offers to bring that channel back
  // instead of adding a new one. The draft then has the id "transfer", the bank icon and the
  // picture field.
  d.restoreMode = !channel && !hasTransfer;
  d.name = channel ? channel->name : (d.restoreMode ? "เงินโอน" : "");
  d.iconKey = channel ? channel->iconKey : (d.restoreMode ? "bank" : "payments");
  const auto& keys = paymentChannelIconKeys();
  // A new channel starts with "payments", which is not in the list, and so ends up with "cash".
  if (std::find(keys.begin(), keys.end(), d.iconKey) == keys.end()) d.iconKey = d.restoreMode ? "bank" : "cash";
  d.isPromptPay = channel && (channel->id == "promptpay" || channel->kind == PaymentChannelKind::promptPay);
  d.isTrueMoneyBox = channel && channel->isTrueMoneyBox();
  d.isLinePayBox = channel && channel->isLinePayBox();
  d.isPaotang = channel && channel->isPaotang();
  d.kind = channel ? channel->kind : PaymentChannelKind::custom;
  // Known channels get a fixed kind whatever was stored: one with the id "promptpay" becomes
  // PromptPay, and a Paotang channel becomes custom.
  if (d.isPromptPay) d.kind = PaymentChannelKind::promptPay;
  if (d.isPaotang) d.kind = PaymentChannelKind::custom;
  d.enabled = channel ? channel->enabled : true;
  // A new id comes from the clock in milliseconds, written in base 36 to keep it short. An
  // existing channel keeps its id, as the stores are read with it.
  d.id = channel ? channel->id
                 : (d.restoreMode ? "transfer" : "pay_" + base36(services.clock.now().millisecondsSinceEpoch()));
  d.usesPicture = d.id == "transfer" || d.restoreMode;

  const auto& stored = shared.shopSettingsProvider.value().paymentChannels;
  auto storedChannel =
      std::find_if(stored.begin(), stored.end(), [&d](const PaymentChannel& c) { return c.id == d.id; });
  const bool merchantBox = d.isTrueMoneyBox || d.isLinePayBox || d.isPaotang;
  DeviceMerchantQrStore& merchantQrs = services.merchantQrs;
  if (merchantBox) {
    // The shared shop settings win over the channel passed in, which may be older. channel is set
    // here, since the three box flags are true only with a channel. The iterator is used before
    // the first wait, as the list may change during one.
    d.qrPayload = storedChannel != stored.end() ? storedChannel->qrPayload : channel->qrPayload;
    // The device's own copy is asked only if the shop has no payload. Keeping it in legacyPayload
    // as well lets the form tell the user that saving will share it.
    if (d.qrPayload.empty()) d.legacyPayload = co_await merchantQrs.load(d.id, d.storeId);
    // The user may change during the wait, and box data is meant for the owner only, so the
    // session is checked again before the payload is used.
    if (!alive || !services.checks.isCurrentOwner(d.openingSession)) co_return Answer();
    if (!d.legacyPayload.empty()) d.qrPayload = d.legacyPayload;
  } else {
    // For the other channels the payload comes from the device store alone.
    d.qrPayload = co_await merchantQrs.load(d.id, d.storeId);
  }
  if (!alive) co_return Answer();
  // Splits the payload into the values the form shows, so the user edits the biller and references
  // and not the raw QR text. An absent value should simply leave its field blank.
  const MerchantQrSubFields bill = BoxBillPaymentQr::read(d.qrPayload);
  d.billerId = bill.valueOf("01");
  d.boxReference1 = bill.valueOf("02");
  d.boxReference2 = bill.valueOf("03");
  d.reference3 = PaotangBillPaymentQr::readReference3(d.qrPayload);
  // A new or restored channel starts without a picture, even if the device holds one under this
  // id.
  if (d.usesPicture && channel) d.picture = co_await services.paymentQrs.load(d.id, d.storeId);
  if (!alive) co_return Answer();
  const QString title = channel ? "แก้ไขช่องทางชำระเงิน" : "เพิ่มช่องทางชำระเงิน";
  co_return co_await pushPosForm<PaymentChannelEditorAnswer>(alive, title,
                                                             new PaymentChannelEditorForm(services, std::move(d)));
}

// build() must run first: refresh() uses the save button and the error line without a null check.
PaymentChannelEditorForm::PaymentChannelEditorForm(PaymentSettingsServices& services, PaymentChannelDraft draft,
                                                   QWidget* parent)
    : QWidget(parent), services_(services), draft_(std::move(draft)) {
  setObjectName("payment_channel_editor");
  build();
  refresh();
}

// False for a new channel, which has no original to ask.
bool PaymentChannelEditorForm::ownerManaged() const { return draft_.channel && draft_.channel->isOwnerManaged(); }

// Creates only the widgets this draft needs, from top to bottom. Code that runs later has to check
// the optional ones for null, as refresh() does with pictureView_ and trimmedText() with the
// references.
void PaymentChannelEditorForm::build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  outer->addWidget(scroll);
  QVBoxLayout* column = settingsScrollColumn(scroll, 520);
  const bool merchantBox = draft_.isTrueMoneyBox || draft_.isLinePayBox || draft_.isPaotang;
  const bool isNew = !draft_.channel;
  column->addWidget(
      posWrappedLabel(draft_.restoreMode ? "กู้คืนเงินโอน + อัพโหลด QR" : (isNew ? "เพิ่มช่องทางชำระเงิน" : "แก้ไขช่องทางชำระเงิน"),
                      18, pos_colors::kInk, 800));
  if (!draft_.legacyPayload.empty()) {
    column->addWidget(posWrappedLabel("ข้อมูลเดิมจากเครื่องนี้ · กดบันทึกเพื่อใช้ร่วมกันทั้งร้าน", 13, 0xFFB54708, 600));
  }
  if (draft_.restoreMode) {
    column->addWidget(posWrappedLabel("ช่องเงินโอนหายไป — กู้คืนแล้วอัพรูป QR ได้ทันที", 13, pos_colors::kSlate));
  }
  name_ = editorField(column, "ชื่อช่องทาง", draft_.name, "channel_name");
  // The names of the merchant boxes are fixed; the field is still filled, because edited() reads
  // the name from it.
  name_->setReadOnly(merchantBox);
  focusWhenShown(name_);

  addKindAndIconChoices(column, merchantBox);
  enabled_ = settingsSwitch("เปิดใช้งาน", column);
  enabled_->setObjectName("channel_enabled");
  enabled_->setChecked(draft_.enabled);
  // Kept in the draft at once, so edited() does not ask the switch.
  connect(enabled_, &QCheckBox::toggled, this, [this](bool on) { draft_.enabled = on; });

  if (draft_.isPromptPay) {
    // This panel stores its own settings. save() passes its save function to the service instead
    // of reading its fields.
    promptPay_ = new PromptPaySettingsPanel(services_.shared, services_.isShopOwner, services_.persistShopSettings);
    column->addWidget(promptPay_);
  }
  if (merchantBox) {
    biller_ =
        editorField(column, "Biller ID", draft_.billerId, "box_biller_id", "เลข 15 หลักจากผู้ให้บริการ · ใช้ร่วมกันทั้งร้าน");
  }
  addBoxQrFields(column);
  if (draft_.usesPicture) {
    column->addWidget(posWrappedLabel("รูป QR เงินโอนของร้านนี้", 15, pos_colors::kInk, 700));
    column->addWidget(
        posWrappedLabel("แยกตามร้านและเครื่องนี้ · ร้านอื่นใช้รูปนี้ไม่ได้ · QR เดิมที่ไม่ระบุร้านต้องอัปโหลดใหม่", 13, pos_colors::kSlate));
  }
  error_ = posWrappedLabel("", 13, 0xFFB42318, 600);
  error_->setObjectName("channel_editor_error");
  column->addWidget(error_);
  if (draft_.usesPicture) {
    pictureView_ = new QLabel;
    pictureView_->setObjectName("channel_picture");
    pictureView_->setFixedSize(160, 160);
    pictureView_->setAlignment(Qt::AlignCenter);
    column->addWidget(pictureView_);
    auto* row = new QHBoxLayout;
    pictureButton_ = makePosButton(PosButtonKind::outlined, "");
    pictureButton_->setIcon(materialIcon(MaterialIcon("upload"), pos_colors::color(pos_colors::kInk), 18));
    pictureButton_->setObjectName("channel_picture_pick");
    connect(pictureButton_, &QPushButton::clicked, this, [this] { pickPicture(); });
    row->addWidget(pictureButton_);
    pictureRemove_ = makePosButton(PosButtonKind::text, "ลบรูป");
    pictureRemove_->setObjectName("channel_picture_remove");
    connect(pictureRemove_, &QPushButton::clicked, this, [this] {
      // Nothing is deleted yet. The flag travels with the save request and tells a removed picture
      // from one that never existed; cancelling leaves the stored picture alone.
      pictureRemoved_ = true;
      draft_.picture.reset();
      refresh();
    });
    row->addWidget(pictureRemove_);
    row->addStretch(1);
    column->addLayout(row);
  }

  addActionButtons(column);
  column->addStretch(1);
}

// Adds the kind chips and icon tiles. Each click writes its choice to the draft and calls
// refresh(), so the draft decides what is selected.
void PaymentChannelEditorForm::addKindAndIconChoices(QVBoxLayout* column, bool merchantBox) {
  column->addWidget(posWrappedLabel("ประเภท", 13, pos_colors::kSlate, 600));
  auto* chips = new QWidget;
  auto* chipRow = new WrapLayout(chips);
  const bool owner = services_.isShopOwner.value();
  for (int i = 0; i < 4; ++i) {
    auto* chip = makePosButton(PosButtonKind::chip, kEditorKindLabels[i]);
    chip->setObjectName(QString("channel_kind_%1").arg(toName(kEditorKinds[i])));
    chip->setCheckable(true);
    // The kind cannot be changed for merchant boxes and PromptPay, and only an owner can turn
    // another channel into PromptPay. Ownership is read once, when the form is built.
    const bool locked =
        merchantBox || draft_.isPromptPay || (kEditorKinds[i] == PaymentChannelKind::promptPay && !owner);
    chip->setEnabled(!locked);
    // A checkable button switches itself on a click, so clicking the selected chip would clear it.
    // refresh() sets the marks again from the draft, leaving exactly one chip checked.
    connect(chip, &QPushButton::clicked, this, [this, i] {
      draft_.kind = kEditorKinds[i];
      refresh();
    });
    chipRow->addWidget(chip);
    kindChips_.push_back(chip);
  }
  column->addWidget(chips);

  column->addWidget(posWrappedLabel("ไอคอน", 13, pos_colors::kSlate, 600));
  auto* grid = new QWidget;
  auto* gridLayout = new WrapLayout(grid, 8, 8);
  for (const std::string& key : paymentChannelIconKeys()) {
    auto* tile = new PaymentChannelIconTile(key, PaymentChannelIconTile::Shape::tile);
    tile->setObjectName(qs("channel_icon_" + key));
    // The key is captured by value, so each tile keeps its own after the loop ends.
    connect(tile, &QAbstractButton::clicked, this, [this, key] {
      draft_.iconKey = key;
      refresh();
    });
    gridLayout->addWidget(tile);
    iconTiles_.push_back(tile);
  }
  column->addWidget(grid);
}

// The QR references of a TrueMoney, LINE Pay or Paotang box.
void PaymentChannelEditorForm::addBoxQrFields(QVBoxLayout* column) {
  // This box has two references; ref3_ stays null and is sent as empty text.
  if (draft_.isTrueMoneyBox) {
    column->addWidget(posWrappedLabel("ตั้งค่า QR กล่อง TrueMoney", 15, pos_colors::kInk, 700));
    column->addWidget(posWrappedLabel("ข้อมูล QR ของร้าน · เจ้าของตั้งค่าและพนักงานใช้ร่วมกัน", 13, pos_colors::kSlate));
    ref1_ = editorField(column, "รหัสร้านค้า", draft_.boxReference1, "truemoney_mid", "ค่าอ้างอิง 1 จาก QR ของกล่อง เช่น M…");
    ref2_ =
        editorField(column, "รหัสสาขา", draft_.boxReference2, "truemoney_shop_id", "ค่าอ้างอิง 2 จาก QR ของกล่อง เช่น S…");
    column->addWidget(
        posWrappedLabel("ระบบสร้าง QR ตามยอดบิลเมื่อเลือกช่องทางนี้ · ตรวจเงินเข้าก่อนยืนยัน", 13, pos_colors::kSlate));
  } else if (draft_.isLinePayBox || draft_.isPaotang) {
    // LINE Pay and Paotang use the same three fields and differ only in labels and object names.
    const bool line = draft_.isLinePayBox;
    column->addWidget(
        posWrappedLabel(line ? "ตั้งค่า QR กล่อง LINE Pay" : "ตั้งค่า QR เป๋าตัง / ถุงเงิน", 15, pos_colors::kInk, 700));
    column->addWidget(posWrappedLabel(line ? "ใช้ REF ของกล่องที่ใช้กับเครื่องนี้ · ใช้ร่วมกันทั้งร้าน"
                                           : "ใช้ Biller ID รหัสร้านค้า และรหัสธุรกรรมถุงเงินจากผู้ให้บริการ · ใช้ร่วมกันทั้งร้าน",
                                      13, pos_colors::kSlate));
    const QString helper = "ใช้ค่าจากผู้ให้บริการหรือ QR ต้นฉบับ";
    ref1_ = editorField(column, line ? "เลขอ้างอิง 1" : "รหัสร้านค้า", draft_.boxReference1,
                        line ? "linepay_ref" : "paotang_merchant_id", helper);
    // Only the first reference is turned to capitals while typing; the other two keep the case the
    // user enters.
    upperCaseAsTyped(ref1_);
    ref2_ = editorField(column, line ? "เลขอ้างอิง 2" : "รหัสธุรกรรมถุงเงิน", draft_.boxReference2,
                        line ? "linepay_ref2" : "paotang_transaction_id", helper);
    ref3_ = editorField(column, "เลขอ้างอิง 3 (Ref 3)", draft_.reference3, line ? "linepay_ref3" : "paotang_ref3",
                        "ไม่บังคับ · ใช้ค่าจาก QR เดิมหรือผู้ให้บริการ · ใช้ร่วมกันทั้งร้าน");
    column->addWidget(
        posWrappedLabel("สร้าง QR ตามยอดบิลสำหรับสแกนด้วยแอปธนาคาร · ตรวจเงินเข้าก่อนยืนยัน", 13, pos_colors::kSlate));
  }
}

// Removal is offered for channels the shop added itself. A built-in one shows a line saying it can
// only be switched off, and a new one shows neither.
void PaymentChannelEditorForm::addActionButtons(QVBoxLayout* column) {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  if (draft_.channel && !draft_.channel->isBuiltin()) {
    auto* remove = makePosButton(PosButtonKind::text, "ลบ");
    remove->setObjectName("channel_remove");
    setPosButtonDanger(remove);
    // false hands back an answer with save unset, which the caller can tell from the empty answer
    // of cancelling.
    connect(remove, &QPushButton::clicked, this, [this] { close(false); });
    buttons->addWidget(remove);
  } else if (draft_.channel) {
    QLabel* line = posWrappedLabel(qs(draft_.channel->name) + " ลบไม่ได้ · ปิดสวิตช์ได้", 12, pos_colors::kSlate);
    line->setObjectName("channel_builtin_line");
    buttons->addWidget(line, 1);
  }
  auto* cancel = makePosButton(PosButtonKind::text, "ยกเลิก");
  cancel->setObjectName("channel_cancel");
  connect(cancel, &QPushButton::clicked, this, [this] { close(std::nullopt); });
  buttons->addWidget(cancel);
  saveButton_ = makePosButton(PosButtonKind::filled, "บันทึก");
  saveButton_->setObjectName("channel_save");
  connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
  buttons->addWidget(saveButton_);
  column->addLayout(buttons);
}

// Brings the widgets in line with draft_, busy_ and the error text. It has to be called after each
// change to them, and changes no data itself.
void PaymentChannelEditorForm::refresh() {
  for (size_t i = 0; i < kindChips_.size(); ++i) kindChips_[i]->setChecked(kEditorKinds[i] == draft_.kind);
  for (PaymentChannelIconTile* tile : iconTiles_) tile->setChecked(tile->iconKey() == draft_.iconKey);
  saveButton_->setEnabled(!busy_);
  error_->setVisible(!error_->text().isEmpty());
  // Channels without a picture end here, since the picture widgets below were not created.
  if (!pictureView_) return;
  const bool shown = draft_.picture && !pictureRemoved_;
  QPixmap pixmap;
  if (shown) pixmap.loadFromData(draft_.picture->data(), static_cast<uint>(draft_.picture->size()));
  // Bytes that Qt cannot decode leave the pixmap null, and an empty one is set instead of scaling
  // it. A good picture is fitted into 160 by 160 with its proportions kept: 720 by 360 becomes 160
  // by 80.
  pictureView_->setPixmap(pixmap.isNull() ? QPixmap()
                                          : pixmap.scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  pictureView_->setVisible(shown);
  pictureButton_->setText(shown ? "เปลี่ยนรูป QR" : "อัพโหลดรูป QR");
  pictureRemove_->setVisible(shown);
}

// Asks isHidden(), not isVisible(): the latter is also false while the window itself is not shown,
// and the message would be lost then.
QString PaymentChannelEditorForm::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void PaymentChannelEditorForm::setError(const QString& text) {
  error_->setText(text);
  refresh();
}

// Without a value the form closes with no answer, as on cancelling. With true or false it returns
// the edited channel, and the flag says whether to keep or remove it.
void PaymentChannelEditorForm::close(std::optional<bool> answer) {
  PosNavigator* navigator = PosNavigator::of(this);
  if (!navigator) return;
  if (!answer) {
    navigator->pop();
    return;
  }
  // The payload comes from the draft, so save() has to store the new one there before it calls
  // this.
  navigator->pop(std::any(
      PaymentChannelEditorAnswer{.save = *answer, .channel = edited(draft_.qrPayload), .picture = draft_.picture}));
}

// Replaces the picture in the draft only; it is stored with the next save. A failure shows a
// notice and leaves the previous picture in place.
Future<void> PaymentChannelEditorForm::pickPicture() {
  QPointer<PaymentChannelEditorForm> self(this);
  // Both services are fetched before the first wait, because the form may be closed while the user
  // picks an image and services_ must not be read through it then.
  ImagePicker& picker = services_.imagePicker;
  ProductImageCodec& codec = services_.imageCodec;
  try {
    const auto picked = co_await picker.pickImage(
        ImageSource::gallery,
        {.maxWidth = kEditorPictureSide, .maxHeight = kEditorPictureSide, .quality = kEditorPictureQuality});
    // Cancelling the picker is no error: the draft and an earlier removal stay as they are.
    if (!picked) co_return;
    const ProductImageResult compressed = co_await codec.compress(*picked, kEditorPictureSide);
    if (!self) co_return;
    self->draft_.picture = compressed.bytes;
    // A new picture cancels an earlier removal; otherwise refresh() would keep it hidden and
    // save() would send none.
    self->pictureRemoved_ = false;
    self->refresh();
  } catch (...) {
    if (self) settingsNotice(self, "อ่านรูป QR ไม่ได้");
  }
}

// Starts from the original channel so that fields this form does not show are kept, then
// overwrites the ones it does. A new channel starts with just its id.
PaymentChannel PaymentChannelEditorForm::edited(const std::string& payload) const {
  PaymentChannel channel = draft_.channel.value_or(PaymentChannel{.id = draft_.id});
  channel.id = draft_.id;
  channel.name = trimWhitespace(name_->text().toStdString());
  channel.iconKey = draft_.iconKey;
  channel.kind = draft_.kind;
  channel.enabled = draft_.enabled;
  channel.qrPayload = payload;
  return channel;
}

// Tells the service how to treat the QR data. The first match decides, so Paotang comes before the
// picture, and a channel without special QR fields keeps its payload.
PaymentChannelQrForm PaymentChannelEditorForm::qrForm() const {
  if (draft_.isPaotang) return PaymentChannelQrForm::paotang;
  if (draft_.usesPicture) return PaymentChannelQrForm::picture;
  if (draft_.isTrueMoneyBox) return PaymentChannelQrForm::trueMoneyBox;
  if (draft_.isLinePayBox) return PaymentChannelQrForm::linePayBox;
  return PaymentChannelQrForm::kept;
}

// Collects the whole form into one request before waiting, so later changes to the fields do not
// affect a running save.
Future<void> PaymentChannelEditorForm::save() {
  QPointer<PaymentChannelEditorForm> self(this);
  QPointer<PromptPaySettingsPanel> promptPay(promptPay_);
  PaymentChannelSaveRequest request{.opening = draft_.openingSession,
                                    .channel = edited(""),
                                    .original = draft_.channel,
                                    .form = qrForm(),
                                    .payload = draft_.qrPayload,
                                    .billerId = trimmedText(biller_),
                                    .reference1 = trimmedText(ref1_),
                                    .reference2 = trimmedText(ref2_),
                                    .reference3 = trimmedText(ref3_),
                                    .picture = pictureRemoved_ ? std::nullopt : draft_.picture,
                                    .pictureRemoved = pictureRemoved_};
  if (draft_.isPromptPay) {
    request.savePromptPay = [promptPay](PaymentChannel channel) {
      // The panel may be deleted before the service calls this, and then the PromptPay save counts
      // as failed.
      return promptPay ? promptPay->save(std::move(channel)) : Future<bool>::value(false);
    };
  }
  // Disables the save button during the wait, so a second click cannot start another save.
  busy_ = true;
  refresh();
  const PaymentChannelSaveResult saved = co_await services_.channelSave.save(std::move(request));
  if (!self) co_return;
  // Reset before the outcome is looked at, so a refused form can be corrected and saved again.
  self->busy_ = false;
  self->refresh();
  switch (saved.outcome) {
    case PaymentChannelSaveResult::Outcome::saved:
      // Must come before close(), which builds the answer from the draft; in the other order the
      // caller would get the old payload.
      self->draft_.qrPayload = saved.payload;
      self->close(true);
      break;
    case PaymentChannelSaveResult::Outcome::refused:
      // Shown inside the form, which stays open with the user's input.
      self->setError(qs(saved.message));
      break;
    case PaymentChannelSaveResult::Outcome::ownerOnly:
      // A page no longer shown says nothing.
      if (self->isVisible()) settingsNotice(self, qs(saved.message));
      break;
    case PaymentChannelSaveResult::Outcome::dropped:
      break;
  }
}

}  // namespace tamberlo
