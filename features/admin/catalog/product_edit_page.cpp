/*
 * Runs the full-page form that adds or edits one shop product. form_ holds the entries: the text
 * fields and toggles write their changes into it, and refresh() redraws what depends on them. The
 * page opens with its frame and bottom bar only and builds the two halves of the form in later
 * scheduler turns, so refresh() touches a half only once it exists. Save, archive, photo pick and
 * crop are coroutines that give up while saving_ or photoBusy_ is set, and after a wait they check
 * a weak pointer to alive_ before touching the page. The pop after a save or archive carries true,
 * which openProductEditor passes to its caller.
 */
#include "features/admin/catalog/product_edit_page.hpp"

#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStringListModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/admin/catalog/product_page_kit.hpp"
#include "features/admin/catalog/product_photo_card.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/catalog/inventory_alerts.hpp"
#include "services/catalog/product_barcode_generator.hpp"
#include "services/media/image_picker.hpp"
#include "services/media/product_image_codec.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_card.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/controls/pos_spinner.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/images/product_image_crop_page.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/pos_notice_messenger.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/period/period_picker_dialogs.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

namespace {

// fromRgb makes the colour opaque whatever its top byte holds, so the six digits need no alpha in
// front.
const QColor kDeleteRed = QColor::fromRgb(0xB42318);

// An exception_ptr can only be read by rethrowing it. `error` must not be null, which holds for
// runPick: it calls this only after its catch has stored something. A thrown value that is not a
// std::exception gets the fixed text.
std::string messageOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

QString thaiExpiryDay(const DateTime& date) { return qs(InventoryAlerts::thaiDay(date)); }

// Painted, not styled: a style sheet on a card restyles every field in it.
QFrame* editCard() {
  auto* card = new PosCard(pos_colors::kWhite, pos_colors::kLine, 14);
  card->setObjectName("product_edit_card");
  return card;
}

}  // namespace

// The order matters beyond display: refreshLower pairs unitChoices()[i] with unitChips_[i], and
// the chips' object names carry the same index. The chip handlers keep the bare pointers, which
// stay valid because they point to string literals.
const std::vector<const char*>& ProductEditPage::unitChoices() {
  static const std::vector<const char*> units{"ชิ้น", "แพ็ค",    "กล่อง", "ขวด", "ถุง", "โหล",
                                              "ลัง", "กิโลกรัม", "ลิตร",  "คู่",   "ชุด"};
  return units;
}

// The base is initialised first, so the title still reads the `product` parameter before it is
// moved from. After that the code must use product_ and services_, never the parameters, and both
// members have to be initialised before form_, which is built from them. A new product starts with
// a ledger stock of 0.
ProductEditPage::ProductEditPage(ProductEditServices services, std::optional<Product> product, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar(product ? "แก้ไขสินค้า" : "เพิ่มสินค้า"), new QWidget, parent),
      services_(std::move(services)),
      product_(std::move(product)),
      form_(ProductEditForm::of(product_, product_ ? services_.ledger.of(product_->id) : 0)) {
  setObjectName("ProductEditPage");
  setBackground(pos_colors::color(pos_colors::kPage));
  auto* scroll = new QScrollArea;
  scroll->setObjectName("product_edit_scroll");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* scrolled = new QWidget;
  columns_ = new QBoxLayout(QBoxLayout::TopToBottom, scrolled);
  columns_->setContentsMargins(16, 16, 16, 24);
  columns_->setSpacing(16);
  scroll->setWidget(scrolled);
  // Wide, the photo stays on the left while the fields scroll.
  photoSide_ = new QWidget;
  auto* side = new QVBoxLayout(photoSide_);
  side->setContentsMargins(16, 16, 0, 16);
  photoSide_->hide();
  auto* outer = new QHBoxLayout(body());
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // Stretches 4 and 6 share the width when both sides show: about 400 and 600 of 1000 pixels,
  // minimum sizes permitting. While photoSide_ is hidden the scroll area gets all of it.
  outer->addWidget(photoSide_, 4);
  outer->addWidget(scroll, 6);
  // The bar has to exist before the first refresh(), which uses saveButton_ without a null check.
  // The other widgets are still missing then, and refresh() skips them.
  setBottomBar(buildBottomBar());
  refresh();
  // The form comes in two more turns, into a page already on screen: built
  // whole here it is styled again when pushed, and one turn lays out and
  // styles all of it.
  std::weak_ptr<bool> alive = alive_;
  // The page can be closed before either turn comes, so each one first checks that alive_ still
  // exists. The weak pointer expires with the page's members, and the callback then leaves `this`
  // alone.
  services_.scheduler.post([this, alive] {
    if (!alive.lock()) return;
    buildUpper();
    services_.scheduler.post([this, alive] {
      if (alive.lock()) buildLower();
    });
  });
}

// refresh() takes a non-null photoCard_ as the sign that the whole upper half is there, so
// buildFields() must have made the profit hint, expiry row and generate button before the
// refresh() at the end.
void ProductEditPage::buildUpper() {
  photoCard_ = new ProductPhotoCard(services_.pictures, {.camera = [this] { pickPhoto(true); },
                                                         .gallery = [this] { pickPhoto(false); },
                                                         .crop = [this] { cropPhoto(); },
                                                         .remove = [this] { removePhoto(); }});
  fields_ = buildFields();
  columns_->addWidget(fields_, 0);
  // A resize that came before the card existed could only record wide_; this call applies it and
  // puts the card on the proper side.
  placePhoto();
  photoCard_->setPhoto(form_.photo, photoBytes_);
  refresh();
}

// Adds to the card that buildFields() started, through fieldColumn_, so it must run after
// buildUpper(). The fields take their starting text from form_, which includes anything a lookup
// stored there in the meantime.
void ProductEditPage::buildLower() {
  unit_ = textField("product_unit", "หน่วยสินค้า", "เช่น ชิ้น / แพ็ค / ขวด", &ProductEditForm::unit, fieldColumn_,
                    "พิมพ์เองได้ หรือกดเลือกด้านล่าง");
  fieldColumn_->addWidget(buildUnitChips());
  category_ = textField("product_category", "หมวดหมู่สินค้า", "หมวดหมู่สินค้า", &ProductEditForm::category, fieldColumn_,
                        "พิมพ์ชื่อใหม่ได้ ถ้ายังไม่มีจะสร้างให้อัตโนมัติ");
  categoryNames_ = new QStringListModel(this);
  categoryCompleter_ = new QCompleter(categoryNames_, this);
  categoryCompleter_->setCaseSensitivity(Qt::CaseInsensitive);
  categoryCompleter_->setFilterMode(Qt::MatchContains);
  category_->setCompleter(categoryCompleter_);
  // An empty field offers every name.
  category_->installEventFilter(this);
  source_ =
      textField("product_source", "ที่มาของสินค้า", "เช่น รับจากแม็คโคร / ตลาดไท", &ProductEditForm::source, fieldColumn_);
  fieldColumn_->addSpacing(6);
  fieldColumn_->addWidget(buildToggles());
  // Set only after every widget of the lower half is made, because refreshLower() uses them all
  // without null checks.
  built_ = true;
  refresh();
}

ProductEditPage::~ProductEditPage() { *alive_ = false; }

// Ties a field to one string member of form_ in both directions: the member gives the starting
// text, and each later change is written back. The member pointer lets one function serve every
// text of the form.
QLineEdit* ProductEditPage::textField(const char* name, const QString& label, const QString& hint,
                                      std::string ProductEditForm::*text, QVBoxLayout* into, const QString& helper) {
  into->addWidget(productLabel(label, 13, pos_colors::kSlate, 600));
  // The text goes in through the constructor, before textChanged is connected, so building a field
  // neither writes to form_ nor triggers a refresh() on a half-built page.
  auto* field = new QLineEdit(qs(form_.*text));
  field->setObjectName(name);
  field->setPlaceholderText(hint);
  field->setMinimumHeight(46);
  field->setFont(PosTheme::thai(std::nullopt, 15).font());
  // Only the unit, cost and price texts redraw the page (chips, profit hint).
  const bool redraws =
      text == &ProductEditForm::unit || text == &ProductEditForm::cost || text == &ProductEditForm::price;
  // textChanged also fires for setText, unlike textEdited, so a scan, a lookup, a generated
  // barcode or a unit chip reaches form_ by the same path as typing.
  connect(field, &QLineEdit::textChanged, this, [this, text, redraws](const QString& value) {
    form_.*text = value.toStdString();
    if (redraws) refresh();
  });
  into->addWidget(field);
  if (!helper.isEmpty()) into->addWidget(productLabel(helper, 12, pos_colors::kSlate));
  return field;
}

QWidget* ProductEditPage::buildFields() {
  auto* card = editCard();
  auto* column = new QVBoxLayout(card);
  // Kept so that buildLower() can append its fields to this same card a turn later.
  fieldColumn_ = column;
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(6);
  barcode_ = textField("product_barcode", "บาร์โค้ด", "บาร์โค้ด", &ProductEditForm::barcode, column);
  generate_ = makePosButton(PosButtonKind::outlined, "สร้างบาร์โค้ดอัตโนมัติ");
  generate_->setIcon(materialIcon("auto_awesome", pos_colors::color(pos_colors::kBrand), 18));
  generate_->setObjectName("generate_product_barcode");
  generate_->setMinimumHeight(44);
  connect(generate_, &QPushButton::clicked, this, [this] { generateBarcode(); });
  column->addWidget(generate_);
  auto* tools = new QHBoxLayout;
  auto* scan = makePosButton(PosButtonKind::outlined, "สแกน");
  scan->setIcon(materialIcon("qr_code_scanner", pos_colors::color(pos_colors::kBrand), 18));
  scan->setObjectName("product_scan_barcode");
  scan->setMinimumHeight(44);
  connect(scan, &QPushButton::clicked, this, [this] { scanBarcode(); });
  auto* lookup = makePosButton(PosButtonKind::outlined, "ค้นหาข้อมูลสินค้า");
  lookup->setIcon(materialIcon("search", pos_colors::color(pos_colors::kBrand), 18));
  lookup->setObjectName("product_lookup_info");
  lookup->setMinimumHeight(44);
  connect(lookup, &QPushButton::clicked, this, [this] { lookupProductInfo(); });
  tools->addWidget(scan, 1);
  tools->addWidget(lookup, 2);
  column->addLayout(tools);
  column->addSpacing(6);
  name_ = textField("product_name", "ชื่อสินค้า", "ชื่อสินค้า", &ProductEditForm::name, column);
  auto* money = new QHBoxLayout;
  auto* costBox = new QVBoxLayout;
  auto* priceBox = new QVBoxLayout;
  cost_ = textField("product_cost", "ราคาต้นทุน", "0", &ProductEditForm::cost, costBox);
  price_ = textField("product_price", "ราคาขาย", "0", &ProductEditForm::price, priceBox);
  makeDecimalField(cost_);
  makeDecimalField(price_);
  money->addLayout(costBox, 1);
  money->addLayout(priceBox, 1);
  column->addLayout(money);
  // Follows the cost and price texts through refreshUpper(), which is why those two fields are
  // among the ones that redraw.
  profit_ = new ProductProfitHintView;
  column->addWidget(profit_);
  stock_ = textField("product_stock", "สต็อก", "0", &ProductEditForm::stock, column);
  makeDecimalField(stock_);
  column->addWidget(buildExpiryBox());
  return card;
}

QWidget* ProductEditPage::buildExpiryBox() {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 6, 0, 0);
  auto* texts = new QVBoxLayout;
  texts->addWidget(productLabel("วันหมดอายุ", 13, pos_colors::kSlate, 600));
  expiryText_ = productLabel("", 15, pos_colors::kInk, 600);
  expiryText_->setObjectName("product_expiry_text");
  texts->addWidget(expiryText_);
  row->addLayout(texts, 1);
  auto* clear = makePosIconButton(materialIcon("close", pos_colors::color(pos_colors::kSlate), 20), "ล้างวันหมดอายุ");
  clear->setObjectName("product_expiry_clear");
  clear->setIconSize(QSize(20, 20));
  clear->setMinimumSize(40, 40);
  // Clearing and picking both go through setExpiry, so the text and the clear button's visibility
  // are redrawn together.
  connect(clear, &QToolButton::clicked, this, [this] { setExpiry(std::nullopt); });
  expiryClear_ = clear;
  row->addWidget(clear);
  auto* pick = makePosButton(PosButtonKind::text, "เลือกวัน");
  pick->setObjectName("product_expiry_pick");
  connect(pick, &QPushButton::clicked, this, [this] { pickExpiry(); });
  row->addWidget(pick);
  return box;
}

QWidget* ProductEditPage::buildUnitChips() {
  auto* box = new QWidget;
  auto* wrap = new WrapLayout(box, 6, 6);
  wrap->setContentsMargins(0, 2, 0, 6);
  int index = 0;
  for (const char* unit : unitChoices()) {
    auto* chip = new PosChip(QString::fromUtf8(unit));
    chip->setObjectName(QString("product_unit_chip_%1").arg(index));
    chip->setCheckable(true);
    // The chip writes to the field and not to form_. The field's textChanged stores the unit and
    // refreshes, and that refresh unchecks the chip of the previous unit.
    connect(chip, &PosChip::clicked, this, [this, unit] { unit_->setText(QString::fromUtf8(unit)); });
    unitChips_.push_back(chip);
    wrap->addWidget(chip);
    ++index;
  }
  return box;
}

// The two inputs hold a pending tier: form_ has their texts as they are typed, but the tier joins
// the list only through the + button or a save. The rows above them are filled by refreshTiers().
QWidget* ProductEditPage::buildTierCard() {
  auto* card = new PosCard(0xFFFFF8F9, 0xFFF5C2CC, 12);
  card->setObjectName("product_tier_card");
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(6);
  column->addWidget(productLabel("เรทราคาส่งตามจำนวน", 15, pos_colors::kInk, 700));
  tierRows_ = new QVBoxLayout;
  tierRows_->setSpacing(4);
  column->addLayout(tierRows_);
  auto* inputs = new QHBoxLayout;
  auto* qtyBox = new QVBoxLayout;
  auto* priceBox = new QVBoxLayout;
  tierQty_ = textField("product_tier_qty", "กี่ชิ้นขึ้นไป", "0", &ProductEditForm::tierQty, qtyBox);
  tierPrice_ = textField("product_tier_price", "ราคาส่ง/ชิ้น", "0", &ProductEditForm::tierPrice, priceBox);
  makeDecimalField(tierQty_);
  makeDecimalField(tierPrice_);
  inputs->addLayout(qtyBox, 1);
  inputs->addLayout(priceBox, 1);
  auto* plus = makePosButton(PosButtonKind::filled, "+");
  plus->setObjectName("product_tier_add");
  plus->setToolTip("เพิ่มเรท");
  plus->setFixedSize(48, 46);
  connect(plus, &QPushButton::clicked, this, [this] { addTier(); });
  inputs->addWidget(plus, 0, Qt::AlignBottom);
  column->addLayout(inputs);
  return card;
}

// Binds a switch to one bool of form_. Every change refreshes, since some flags show or hide other
// parts: wholesale the tier card, promo the promo price. The option is returned so the caller can
// name it.
ProductOptionToggle* ProductEditPage::toggle(const QString& label, bool ProductEditForm::*flag, QVBoxLayout* into) {
  auto* option = new ProductOptionToggle(label, form_.*flag);
  connect(option, &ProductOptionToggle::toggled, this, [this, flag](bool on) {
    form_.*flag = on;
    refresh();
  });
  into->addWidget(option);
  return option;
}

QWidget* ProductEditPage::buildToggles() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  toggle("ราคาขายส่ง", &ProductEditForm::enableWholesale, column)->setObjectName("toggle_wholesale");
  // Built even when wholesale is off; refreshLower() only changes its visibility, so typed tier
  // texts survive switching the option off and on again.
  tierCard_ = buildTierCard();
  column->addWidget(tierCard_);
  toggle("ราคาโปรโมชั่น", &ProductEditForm::enablePromo, column)->setObjectName("toggle_promo");
  promoBox_ = new QWidget;
  auto* promo = new QVBoxLayout(promoBox_);
  promo->setContentsMargins(0, 0, 0, 0);
  promoPrice_ = textField("product_promo_price", "ราคาโปรโมชั่น", "0", &ProductEditForm::promoPrice, promo);
  makeDecimalField(promoPrice_);
  column->addWidget(promoBox_);
  toggle("สะสมแต้ม", &ProductEditForm::earnPoints, column)->setObjectName("toggle_points");
  toggle("นับสต็อก", &ProductEditForm::trackStock, column)->setObjectName("toggle_track_stock");
  toggle("แจ้งเตือนสินค้าใกล้หมด", &ProductEditForm::lowStockAlert, column)->setObjectName("toggle_low_stock");
  toggle("กำหนดจำนวนสินค้าเอง", &ProductEditForm::customQty, column)->setObjectName("toggle_custom_qty");
  toggle("กำหนดราคาขายเอง", &ProductEditForm::openPrice, column)->setObjectName("toggle_open_price");
  toggle("แสดงบนหน้าแคชเชียร์", &ProductEditForm::showOnCashier, column)->setObjectName("toggle_show_on_cashier");
  toggle("สินค้าฝากขาย", &ProductEditForm::consignment, column)->setObjectName("toggle_consignment");
  vatNotice_ = new QWidget;
  vatNotice_->setObjectName("product_vat_notice");
  auto* vat = new QHBoxLayout(vatNotice_);
  vat->setContentsMargins(4, 0, 0, 0);
  auto* vatText = posWrappedLabel("ไฟล์ไม่ระบุ VAT · ยังไม่ได้กำหนดประเภทภาษี ไม่ใช่สินค้าที่ได้รับยกเว้น", 12, pos_colors::kSlate);
  vat->addWidget(vatText, 1);
  auto* choose = makePosButton(PosButtonKind::text, "กำหนดให้มี VAT");
  choose->setObjectName("product_vat_choose");
  connect(choose, &QPushButton::clicked, this, [this] { chooseVat(); });
  vat->addWidget(choose);
  column->addWidget(vatNotice_);
  // Not made with toggle(), because a change here must also set vatChosen. That records an
  // explicit tax choice and hides the notice above, even when the switch ends up off again.
  vatToggle_ = new ProductOptionToggle("ได้รับยกเว้นภาษีมูลค่าเพิ่ม", form_.vatExempt);
  vatToggle_->setObjectName("toggle_vat_exempt");
  connect(vatToggle_, &ProductOptionToggle::toggled, this, [this](bool on) {
    form_.vatExempt = on;
    form_.vatChosen = true;
    refresh();
  });
  column->addWidget(vatToggle_);
  return box;
}

QWidget* ProductEditPage::buildBottomBar() {
  auto* bar = new QWidget;
  bar->setObjectName("product_edit_bottom");
  bar->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(bar);
  column->setContentsMargins(16, 8, 16, 12);
  column->setSpacing(8);
  // Decided once, when the page is made. Rights gained later do not bring the button in, while
  // rights lost later are caught by runArchive(), which asks canDelete() again. Without the button
  // deleteButton_ stays null, so refresh() tests it.
  if (product_ && canDelete()) {
    deleteButton_ = makePosButton(PosButtonKind::outlined, "ลบสินค้า");
    deleteButton_->setIcon(materialIcon("delete", kDeleteRed, 18));
    deleteButton_->setObjectName("product_delete");
    deleteButton_->setMinimumHeight(44);
    setPosButtonDanger(deleteButton_);
    connect(deleteButton_, &QPushButton::clicked, this, [this] { archive(); });
    column->addWidget(deleteButton_);
  }
  saveButton_ = makePosButton(PosButtonKind::filled, "บันทึก");
  saveButton_->setObjectName("product_save");
  saveButton_->setFixedHeight(52);
  connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
  column->addWidget(saveButton_);
  return bar;
}

// Acts only when the width crosses kWideFrom, so dragging a window edge does not move the photo
// card between layouts at every step.
void ProductEditPage::resizeEvent(QResizeEvent* event) {
  PosWorkspace::resizeEvent(event);
  const bool wide = body()->width() >= kWideFrom;
  if (wide == wide_) return;
  wide_ = wide;
  placePhoto();
}

// Moves the one photo card between the side panel and the top of the scrolled column. It returns
// early while the card is not built; buildUpper() calls it again once it is.
void ProductEditPage::placePhoto() {
  if (!photoCard_) return;
  if (wide_) {
    columns_->removeWidget(photoCard_);
    photoSide_->layout()->addWidget(photoCard_);
  } else {
    photoSide_->layout()->removeWidget(photoCard_);
    // Index 0 keeps the photo above the fields, which buildUpper() has already added to the
    // column.
    columns_->insertWidget(0, photoCard_);
  }
  photoSide_->setVisible(wide_);
  photoCard_->setWide(wide_);
}

bool ProductEditPage::eventFilter(QObject* watched, QEvent* event) {
  // The till's list is read when the field is entered: making it walks the
  // whole catalogue, too much for every change of it.
  if (watched == category_ && event->type() == QEvent::FocusIn) {
    refreshCategoryNames();
    if (category_->text().trimmed().isEmpty()) {
      categoryCompleter_->setCompletionPrefix("");
      // Deferred to the next event loop turn so that the field finishes taking focus before the
      // popup opens. With category_ as the context object, the call is dropped if the field is
      // destroyed first.
      QTimer::singleShot(0, category_, [completer = categoryCompleter_] { completer->complete(); });
    }
  }
  // The focus event is only observed: it goes on to the base class and the field still handles it.
  return PosWorkspace::eventFilter(watched, event);
}

// Without a systemCategories callback the list is emptied. That takes away suggestions only; a
// typed name is still accepted as it stands.
void ProductEditPage::refreshCategoryNames() {
  QStringList names;
  for (const Category& category : services_.systemCategories ? services_.systemCategories() : std::vector<Category>{}) {
    names.push_back(qs(category.name));
  }
  categoryNames_->setStringList(names);
}

// Redraws from form_ and the two busy flags, and can be called at any stage of building after the
// bottom bar. Code that changes form_ directly has to call it, since only some fields do so by
// themselves.
void ProductEditPage::refresh() {
  const bool blocked = saving_ || photoBusy_;
  saveButton_->setEnabled(!blocked);
  saveButton_->setText(saving_ ? "กำลังบันทึก…" : "บันทึก");
  if (deleteButton_) deleteButton_->setEnabled(!blocked);
  if (photoCard_) refreshUpper(blocked);
  if (built_) refreshLower();
}

void ProductEditPage::refreshUpper(bool blocked) {
  profit_->follow(form_.cost, form_.price);
  expiryText_->setText(form_.expiresAt ? thaiExpiryDay(*form_.expiresAt) : "ไม่ระบุ");
  expiryClear_->setVisible(form_.expiresAt.has_value());
  // Generating a barcode does not touch the photo, so it stays available while a picture is being
  // picked or cropped and stops only during a save or archive.
  generate_->setEnabled(!saving_);
  photoCard_->setBusy(blocked);
}

void ProductEditPage::refreshLower() {
  // Trimmed before comparing, so a unit typed with a space after it still checks its chip. A unit
  // outside the list checks none.
  const QString unit = qs(form_.unit).trimmed();
  for (size_t i = 0; i < unitChips_.size(); ++i) unitChips_[i]->setChecked(unit == QString::fromUtf8(unitChoices()[i]));
  tierCard_->setVisible(form_.enableWholesale);
  promoBox_->setVisible(form_.enablePromo);
  // Appears only for an existing product whose record is neither with VAT nor exempt, and goes
  // once a choice is made on this page. A new product never shows it.
  vatNotice_->setVisible(product_ && !product_->hasVat && !product_->vatExempt && !form_.vatChosen);
  if (vatToggle_->isChecked() != form_.vatExempt) {
    // Setting the switch from code must not look like a user's choice: its toggled handler would
    // set vatChosen and call refresh() again from inside this one.
    const QSignalBlocker quiet(vatToggle_);
    vatToggle_->setChecked(form_.vatExempt);
  }
  refreshTiers();
}

// Rebuilds all rows from form_.tiers on every refresh, so the list on screen needs no tracking of
// single changes.
void ProductEditPage::refreshTiers() {
  while (QLayoutItem* item = tierRows_->takeAt(0)) {
    // deleteLater, because this can run from a remove button's own click, and deleting the row at
    // once would destroy the button while it is still emitting. The layout item has no such tie,
    // and after takeAt it is ours to delete.
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  if (form_.tiers.empty()) {
    auto* none = posWrappedLabel("ยังไม่มีเรทราคาส่ง — ใส่จำนวนกับราคา แล้วกด + หรือกดบันทึกด้านล่าง", 13, pos_colors::kSlate);
    none->setObjectName("product_tier_none");
    tierRows_->addWidget(none);
    return;
  }
  for (const WholesaleTier& tier : form_.tiers) {
    auto* row = new QWidget;
    row->setObjectName("product_tier_row");
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // A tier of 12 pieces at 9.5 reads "ตั้งแต่ 12 ชิ้น" and "ราคาส่ง 9.5 / ชิ้น".
    line->addWidget(productLabel(qs("ตั้งแต่ " + productNumberText(tier.minQty) + " ชิ้น"), 14, pos_colors::kInk, 700));
    line->addWidget(productLabel(qs("ราคาส่ง " + productNumberText(tier.price) + " / ชิ้น"), 14, pos_colors::kSlate), 1);
    auto* bin = makePosIconButton(materialIcon("delete", pos_colors::color(pos_colors::kSlate), 20), QString());
    bin->setObjectName("product_tier_remove");
    bin->setIconSize(QSize(20, 20));
    // The tier is captured by value: a reference into form_.tiers would dangle as soon as the list
    // changed.
    connect(bin, &QToolButton::clicked, this, [this, tier] {
      form_.removeTier(tier);
      refresh();
    });
    line->addWidget(bin);
    tierRows_->addWidget(row);
  }
}

// form_ follows through the field's textChanged. Setting the text already there emits nothing, and
// form_ holds it already.
void ProductEditPage::setTextOf(QLineEdit* field, const std::string& text) { field->setText(qs(text)); }

// With no field yet, the value goes straight into form_ and textField() uses it as the starting
// text later. With a field, form_ must not be set alone, or the field would go on showing the old
// text.
void ProductEditPage::setFormText(std::string ProductEditForm::*text, QLineEdit* field, const std::string& value) {
  if (field)
    setTextOf(field, value);
  else
    form_.*text = value;
}

void ProductEditPage::notice(const QString& text, std::chrono::milliseconds duration) {
  productPageNotice(this, text, duration);
}

// Without a session this gives an empty id, so comparing it with an id taken earlier also notices
// a sign-out.
std::string ProductEditPage::sessionStoreId() const {
  const auto& session = services_.shared.sessionProvider.value();
  return session ? session->storeId : "";
}

// The product must belong to the shop of the current session before any right counts. After that
// an admin passes, then a session whose permissions include products, and last whoever the access
// service allows.
bool ProductEditPage::canDelete() const {
  const auto& session = services_.shared.sessionProvider.value();
  if (!session || !product_ || product_->storeId != session->storeId) return false;
  if (session->isAdmin) return true;
  if (session->permissions && session->permissions->contains(StaffPermission::products)) return true;
  return services_.access.may(StaffPermission::products);
}

// saving_ covers both save and archive. Together with photoBusy_ it keeps save, archive, pick and
// crop from overlapping, as each of them returns early while either flag is set.
void ProductEditPage::setSaving(bool saving) {
  saving_ = saving;
  refresh();
}

void ProductEditPage::setPhotoBusy(bool busy) {
  photoBusy_ = busy;
  refresh();
}

void ProductEditPage::addTier() {
  if (!form_.addTier()) {
    notice("ใส่จำนวนชิ้นและราคาส่งให้ครบ");
    return;
  }
  // The form has already dropped both texts when it took the tier. The fields only catch up, so
  // their signals are blocked.
  const QSignalBlocker quietQty(tierQty_), quietPrice(tierPrice_);
  tierQty_->clear();
  tierPrice_->clear();
  refresh();
}

void ProductEditPage::setExpiry(std::optional<DateTime> date) {
  form_.expiresAt = std::move(date);
  refresh();
}

// Records the choice as well as the value: vatExempt may already be false, and only vatChosen
// tells a deliberate "with VAT" from a product never classified.
void ProductEditPage::chooseVat() {
  form_.vatChosen = true;
  form_.vatExempt = false;
  refresh();
}

void ProductEditPage::pickExpiry() {
  const DateTime today = services_.clock.now();
  const DateTime initial = form_.expiresAt.value_or(today);
  std::weak_ptr<bool> alive = alive_;
  // The dialog works on plain calendar days. The range runs from 1 January of last year to 1
  // January ten years ahead: with a clock in 2025, from 2024-01-01 to 2035-01-01.
  const CivilDate start{initial.year(), initial.month(), initial.day()};
  const CivilDate first{today.year() - 1, 1, 1};
  const CivilDate last{today.year() + 10, 1, 1};
  showFormDialog<CivilDate>(this, [start, first, last] {
    return makeDatePickerDialog(start, last, first, {.title = "เลือกวันหมดอายุ", .confirm = "ตกลง"});
  }).onComplete([this, alive](const Future<std::optional<CivilDate>>& done) {
    // A closed page, a failed dialog and a dismissed one all leave the expiry as it was. Clearing
    // the date is the job of the clear button alone.
    if (!alive.lock() || done.hasError() || !done.get()) return;
    const CivilDate day = *done.get();
    setExpiry(DateTime::local(day.year, day.month, day.day));
  });
}

// form_.photo and photoBytes_ describe the same picture and must change together. runCrop() starts
// if either is set, so bytes left behind would let it open a picture that was removed.
void ProductEditPage::removePhoto() {
  form_.photo.reset();
  photoBytes_.reset();
  photoCard_->setPhoto(form_.photo, photoBytes_);
  refresh();
}

// These drop the coroutine's Future, so the outcome reaches the user only through notices, the
// busy state and the pop.
void ProductEditPage::save() { runSave(); }
void ProductEditPage::archive() { runArchive(); }
void ProductEditPage::pickPhoto(bool camera) { runPick(camera); }
void ProductEditPage::cropPhoto() { runCrop(); }
void ProductEditPage::lookupProductInfo() { runLookup(); }
void ProductEditPage::generateBarcode() { runGenerate(); }

void ProductEditPage::scanBarcode() {
  if (!services_.scanBarcode) return;
  std::weak_ptr<bool> alive = alive_;
  services_.scanBarcode(this).onComplete([this, alive](const Future<std::optional<std::string>>& done) {
    // A cancelled, failed or empty scan leaves the typed barcode alone.
    if (!alive.lock() || done.hasError() || !done.get() || done.get()->empty()) return;
    setTextOf(barcode_, *done.get());
  });
}

// Checks the entries, saves a request built from a copy of form_, then either reopens the form
// with a message or closes the page. form_ also holds texts whose fields are not built yet, so an
// early save still carries the product's existing unit, category and source.
Future<void> ProductEditPage::runSave() {
  const std::optional<StoreSession> session = services_.shared.sessionProvider.value();
  if (saving_ || photoBusy_ || !session) co_return;
  if (const std::optional<std::string> problem = productFormEntryProblem(form_)) {
    notice(qs(*problem));
    co_return;
  }
  // Set before the wait, so a second click during the save finds the button disabled and saving_
  // already true.
  setSaving(true);
  std::weak_ptr<bool> alive = alive_;
  const ProductSaveResult saved = co_await services_.saver.save(productSaveRequest(
      form_, product_, session->storeId,
      services_.systemCategories ? services_.systemCategories() : std::vector<Category>{}, services_.clock.now()));
  if (!alive.lock()) co_return;
  // Refused entries leave the page as it was, pending tier texts included, so that the user can
  // correct them.
  if (saved.outcome == ProductSaveResult::Outcome::invalid) {
    setSaving(false);
    notice(qs(saved.message));
    co_return;
  }
  // The save took the pending tier into the list.
  if (form_.enableWholesale && tierQty_ && form_.addTier()) {
    // form_ was copied into the request, so its own pending tier is still there and has to be
    // taken in here too. Doing this before the failure check means a retry starts from the same
    // list the save used. tierQty_ is null if the lower half was not built yet.
    const QSignalBlocker quietQty(tierQty_), quietPrice(tierPrice_);
    tierQty_->clear();
    tierPrice_->clear();
  }
  if (!saved.ok()) {
    setSaving(false);
    notice(qs(saved.message));
    co_return;
  }
  const Product& record = saved.record;
  const bool tiered = record.enableWholesale && !record.wholesaleTiers.empty();
  // A record with wholesale on and three tiers gives "บันทึกแล้ว (ราคาส่ง 3 เรท)". The count comes
  // from the saved record, not from the form.
  notice(tiered ? qs("บันทึกแล้ว (ราคาส่ง " + std::to_string(record.wholesaleTiers.size()) + " เรท)")
                : QString("บันทึกสินค้าแล้ว"));
  // saving_ stays true on this path, so no second save can start while the page is closing.
  if (PosNavigator* navigator = PosNavigator::of(this)) navigator->pop(true);
}

// Asks first, then archives, and offers an undo that outlives the page.
Future<void> ProductEditPage::runArchive() {
  if (saving_ || photoBusy_ || !canDelete()) co_return;
  // The shop and the product are copied before the question, so the archive acts on what the user
  // was asked about.
  const std::string storeId = sessionStoreId();
  const Product product = *product_;
  std::weak_ptr<bool> alive = alive_;
  const bool yes = co_await askProductQuestion(
      this, "ลบสินค้า?", qs("ลบ “" + product.name + "” ออกจากรายการสินค้าและหน้าขายของร้านนี้\nประวัติบิลเดิมยังอยู่"), "ลบสินค้า",
      "product_delete_confirm");
  // The session can change while the question is open, so the shop and the right to delete are
  // checked again after the answer.
  if (!yes || !alive.lock() || sessionStoreId() != storeId || !canDelete()) co_return;
  if (services_.inCart(product.id)) {
    notice("สินค้านี้อยู่ในตะกร้า กรุณานำออกจากตะกร้าก่อนลบ");
    co_return;
  }
  setSaving(true);
  // A copy in the coroutine's own frame, because services_ goes with the page. The undo action
  // below takes its own copy from it.
  const ProductEditServices services = services_;
  const bool archived = co_await services.archiver.archive(storeId, product);
  if (!alive.lock()) co_return;
  if (!archived) {
    setSaving(false);
    notice("ลบสินค้าไม่ได้ ข้อมูลเดิมยังอยู่");
    co_return;
  }
  if (sessionStoreId() != storeId) co_return;
  if (auto messenger = PosNotice::maybeOf(this)) {
    SnackBar bar = SnackBar::plain("ลบสินค้าแล้ว");
    // Captures values and no `this`: the page is popped right after, while the notice can still be
    // pressed.
    bar.action = SnackBarAction{"เลิกทำ", [services, storeId, product] { undoArchive(services, storeId, product); }};
    messenger->hideCurrentSnackBar();
    messenger->showSnackBar(bar);
  }
  if (PosNavigator* navigator = PosNavigator::of(this)) navigator->pop(true);
}

// Runs without a page, from the notice. It does nothing once the user has signed out or moved to
// another shop, so a late press cannot restore the product under a different session.
void ProductEditPage::undoArchive(ProductEditServices services, std::string storeId, Product product) {
  const auto& session = services.shared.sessionProvider.value();
  if (!session || session->storeId != storeId) return;
  services.archiver.restore(std::move(storeId), std::move(product));
}

// Picks a picture, compresses it and puts the result into the form. A cancelled pick changes
// nothing and only lifts the busy state.
Future<void> ProductEditPage::runPick(bool camera) {
  if (photoBusy_ || saving_ || !services_.picker) co_return;
  setPhotoBusy(true);
  std::weak_ptr<bool> alive = alive_;
  ProductEditServices services = services_;
  std::exception_ptr failure;
  try {
    const std::optional<ImageBytes> picked =
        co_await services.picker->pickImage(camera ? ImageSource::camera : ImageSource::gallery, ImagePickRequest{});
    // A page closed during the pick skips the compression, whose result would have nowhere to go.
    if (picked && alive.lock()) {
      const size_t original = picked->size();
      const ProductImageResult result = co_await services.codec.compress(*picked);
      if (alive.lock()) {
        // The pointer and length constructor copies the bytes, so photoBytes_ does not depend on
        // `result`, which ends with this block.
        photoBytes_ = QByteArray(reinterpret_cast<const char*>(result.bytes.data()), qsizetype(result.bytes.size()));
        form_.photo = result.dataUrl;
        photoCard_->setPhoto(form_.photo, photoBytes_);
        notice(qs(pickedPhotoNotice(result.byteCount(), original)), std::chrono::seconds(2));
      }
    }
  } catch (...) {
    // Kept for after the block, where one check of alive_ covers both the notice and the end of
    // the busy state. A failed pick and a failed compression get the same message.
    failure = std::current_exception();
  }
  if (!alive.lock()) co_return;
  if (failure) notice(qs("ถ่าย/เลือกรูปไม่ได้: " + messageOf(failure)));
  setPhotoBusy(false);
}

Future<void> ProductEditPage::runCrop() {
  // Needs a picture in one of its two forms: bytes from this visit, or a non-empty photo text in
  // the form.
  if (photoBusy_ || saving_ || (!photoBytes_ && (!form_.photo || form_.photo->empty()))) co_return;
  setPhotoBusy(true);
  std::weak_ptr<bool> alive = alive_;
  ProductEditServices services = services_;
  bool failed = false;
  try {
    const QByteArray bytes = co_await productPhotoBytes(services.pictures, photoBytes_, form_.photo);
    // Joins the failure path below, so a photo that loads as nothing gives the same notice as one
    // that cannot be loaded. The exception's own text is not shown.
    if (bytes.isEmpty()) throw std::runtime_error("empty photo");
    if (alive.lock()) {
      const std::optional<ProductImageResult> cropped = co_await ProductImageCropPage::open(
          this, services.scheduler, services.codec, ImageBytes(bytes.begin(), bytes.end()));
      // Leaving the crop page without a result keeps the current picture.
      if (cropped && alive.lock()) {
        photoBytes_ =
            QByteArray(reinterpret_cast<const char*>(cropped->bytes.data()), qsizetype(cropped->bytes.size()));
        form_.photo = cropped->dataUrl;
        photoCard_->setPhoto(form_.photo, photoBytes_);
      }
    }
  } catch (...) {
    failed = true;
  }
  if (!alive.lock()) co_return;
  if (failed) notice("เปิดรูปเพื่อครอบไม่ได้ กรุณาเลือกรูปใหม่");
  setPhotoBusy(false);
}

// Fills the form from the central catalogue by barcode. Only non-blank values replace what is
// typed, and nothing is stored until the user saves.
Future<void> ProductEditPage::runLookup() {
  // Taken before the wait, so editing the field meanwhile does not change which code is searched
  // or named in the notice.
  const std::string code = trimWhitespace(form_.barcode);
  if (code.empty()) {
    notice("ใส่หรือสแกนบาร์โค้ดก่อนค้นหา");
    co_return;
  }
  std::weak_ptr<bool> alive = alive_;
  ProductEditServices services = services_;
  // The lookup below is a plain call that returns at once, so the loading, where there is any, has
  // to finish before it.
  if (services.hydratePlatform) co_await services.hydratePlatform();
  if (!alive.lock()) co_return;
  const std::optional<CentralProduct> found = services.lookupCentral ? services.lookupCentral(code) : std::nullopt;
  if (!found) {
    notice(qs("ไม่พบข้อมูลสินค้าในคลังกลาง: " + code));
    co_return;
  }
  if (!trimWhitespace(found->name).empty()) setTextOf(name_, trimWhitespace(found->name));
  // The category and unit fields may still be coming: the form keeps the text for them.
  if (!trimWhitespace(found->category).empty()) {
    setFormText(&ProductEditForm::category, category_, trimWhitespace(found->category));
  }
  if (!trimWhitespace(found->unit).empty()) setFormText(&ProductEditForm::unit, unit_, trimWhitespace(found->unit));
  if (found->imageUrl && !trimWhitespace(*found->imageUrl).empty()) {
    // The photo is now an address and not picked bytes, so the old bytes are dropped to keep the
    // two from showing different pictures.
    form_.photo = *found->imageUrl;
    photoBytes_.reset();
    photoCard_->setPhoto(form_.photo, photoBytes_);
  }
  // Needed because a category or unit without a field went straight into form_, and the name and
  // category fields do not redraw by themselves.
  refresh();
  notice(qs("พบข้อมูล: " + trimWhitespace(found->name)));
}

// Puts an unused code into the barcode field, asking first if that would replace one. The product
// itself changes only on save.
Future<void> ProductEditPage::runGenerate() {
  if (saving_) co_return;
  std::weak_ptr<bool> alive = alive_;
  if (!trimWhitespace(form_.barcode).empty()) {
    const bool yes = co_await askProductQuestion(this, "สร้างบาร์โค้ดใหม่?", "เลขใหม่จะใช้แทนบาร์โค้ดในช่องนี้เมื่อบันทึกสินค้า",
                                                 "สร้างเลขใหม่", "product_barcode_confirm");
    if (!yes || !alive.lock()) co_return;
  }
  // Fetched after the question: a reference held across the wait could point to an index the
  // catalogue has since replaced.
  const CatalogIndex& index = services_.shared.catalog.catalogIndexProvider();
  const std::string typed = trimWhitespace(form_.barcode);
  const std::vector<std::string> own = product_ ? product_->barcodes : std::vector<std::string>{};
  try {
    const std::string code = ProductBarcodeGenerator::generate([&](const std::string& candidate) {
      // Besides every code in the catalogue, this refuses the product's stored barcodes and the
      // code now in the field, so the user gets a number that is new for this product as well.
      return index.byBarcode(candidate) != nullptr || std::find(own.begin(), own.end(), candidate) != own.end() ||
             candidate == typed;
    });
    setTextOf(barcode_, code);
    notice("สร้างบาร์โค้ดแล้ว กดบันทึกเพื่อใช้กับสินค้า");
  } catch (const StateError& error) {
    // generate() threw before the field was touched, so the old barcode is still in place.
    notice(qs(error.what()));
  }
}

// Gives true when the page was popped by a save or an archive, and false when it was closed
// without a result, since the optional is then empty.
Future<bool> openProductEditor(QWidget* context, ProductEditServices services, std::optional<Product> product) {
  return pushPosPage<bool>(context,
                           [services = std::move(services), product = std::move(product)]() -> QWidget* {
                             // The captures are const inside this lambda, so the page gets copies
                             // and the builder keeps its own.
                             return new ProductEditPage(services, product);
                           })
      .then([](const std::optional<bool>& saved) { return saved.value_or(false); });
}

}  // namespace tamberlo
