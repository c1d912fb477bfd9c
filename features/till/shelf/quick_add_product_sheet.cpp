/*
 * Shows a form that turns a barcode into a product and stores it. Once the sheet has appeared, a
 * lookup may fill in name and picture from a central record, which later also supplies category,
 * unit and image address; the user can type and save meanwhile. save() checks the entries, builds
 * the product and passes it to the add service; success closes the sheet with the stored record, a
 * refusal unlocks the form. Callbacks test a shared flag that the destructor clears, since they
 * may come after the sheet is gone.
 */
#include "features/till/shelf/quick_add_product_sheet.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>

#include "core/format/typed_amount.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/till/parts/amount_field.hpp"
#include "features/till/parts/till_busy_button.hpp"
#include "features/till/parts/till_sheet_parts.hpp"
#include "features/till/parts/till_wrapped_label.hpp"
#include "platform/http/http_client.hpp"
#include "platform/uuid/uuid.hpp"
#include "services/catalog/quick_add_product_service.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

// Also the side of the square noImageSymbol() draws in; the coordinates there are written for 100.
constexpr int kPictureHeight = 100;
constexpr const char* kLookingUp = "กำลังค้นหาชื่อและรูปจากฐานข้อมูลกลาง…";
constexpr const char* kNoCentral = "สินค้าใหม่จะส่งให้แอดมินตรวจอนุมัติก่อนเข้าฐานข้อมูลกลาง";
constexpr const char* kFoundCentral = "พบข้อมูลกลาง — ตรวจชื่อและกำหนดราคาขายของร้าน";

// Empty or unreadable text counts as 0, which save() refuses as a price but accepts as a cost.
double fieldNumber(const QLineEdit* field) { return readTypedAmount(field->text().toStdString()).value_or(0); }

QLabel* caption(const QString& text) { return wrappedLabel(text, 12, 600, pos_colors::kSlate); }

QWidget* labelled(const QString& text, QWidget* field) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(caption(text));
  column->addWidget(field);
  return box;
}

// A read-only box the product takes its value for later.
QWidget* laterBox(const QString& title) {
  auto* box = new QFrame;
  box->setObjectName("quick_add_later_box");
  setPosBoxLook(box, posNoticeLook(pos_colors::kTableHeading, pos_colors::kLine, 10));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(12, 8, 12, 8);
  column->setSpacing(2);
  column->addWidget(caption(title));
  column->addWidget(wrappedLabel("ไม่มี", 14, 700));
  column->addWidget(wrappedLabel("จัดทีหลังได้", 11, 400, pos_colors::kSlate));
  return box;
}

QPixmap noImageSymbol() {
  QPixmap symbol(kPictureHeight, kPictureHeight);
  symbol.fill(Qt::transparent);
  QPainter painter(&symbol);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor slate = pos_colors::color(pos_colors::kSlate);
  painter.setPen(QPen(slate, 3));
  const QRectF frame(24, 28, 52, 44);
  painter.drawRoundedRect(frame, 6, 6);
  painter.drawEllipse(QPointF(40, 42), 5, 5);
  painter.drawLine(QPointF(20, 80), QPointF(80, 20));
  return symbol;
}

}  // namespace

std::optional<std::string> QuickAddProductSheet::markupText(double cost, double price) {
  // Written as negations, the tests also turn away NaN; a cost of 0 would divide by zero below.
  if (!(cost > 0) || !(price > 0)) return std::nullopt;
  // Relative to cost, not price: cost 80 and price 100 give 25.0, cost 100 and price 80 give
  // -20.0.
  const double markup = (price - cost) / cost * 100;
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", std::fabs(markup));
  // The word carries the sign, so the number is printed without it; equal figures count as a gain
  // of 0.0%.
  return (markup >= 0 ? "กำไร " : "ขาดทุน ") + std::string(text) + "%";
}

QuickAddProductSheet::QuickAddProductSheet(QuickAddServices services, std::string barcode)
    : services_(std::move(services)), barcode_(trimWhitespace(barcode)) {
  setObjectName("quick_add_sheet");
  QVBoxLayout* column = till_sheet::scrollingColumn(this);
  QWidget* header = till_sheet::header("เพิ่มสินค้าด่วน", "quick_add_close", [this] { till_sheet::close(this); });
  // Found by the name given to the header above, so the two must match: save() disables the button
  // through this pointer.
  close_ = header->findChild<QToolButton*>("quick_add_close");
  column->addWidget(header);
  caption_ = wrappedLabel(kLookingUp, 13, 400, pos_colors::kSlate);
  caption_->setObjectName("quick_add_caption");
  column->addWidget(caption_);
  picture_ = new QLabel;
  picture_->setObjectName("quick_add_picture");
  picture_->setFixedHeight(kPictureHeight);
  picture_->setAlignment(Qt::AlignCenter);
  picture_->hide();
  column->addWidget(picture_);
  name_ = new QLineEdit;
  name_->setObjectName("quick_add_name");
  name_->setMinimumHeight(44);
  column->addWidget(labelled("ชื่อสินค้า *", name_));
  auto* figures = new QHBoxLayout;
  figures->setSpacing(10);
  cost_ = makeAmountField("quick_add_cost");
  price_ = makeAmountField("quick_add_price");
  figures->addWidget(labelled("ต้นทุน", cost_), 1);
  figures->addWidget(labelled("ราคาขาย *", price_), 1);
  column->addLayout(figures);
  connect(name_, &QLineEdit::returnPressed, cost_, [this] { cost_->setFocus(); });
  markup_ = wrappedLabel("", 13, 700);
  markup_->setObjectName("quick_add_markup");
  markup_->hide();
  column->addWidget(markup_);
  for (QLineEdit* field : {cost_, price_}) connect(field, &QLineEdit::textChanged, this, [this] { refreshMarkup(); });
  auto* later = new QHBoxLayout;
  later->setSpacing(10);
  later->addWidget(laterBox("หมวดหมู่"), 1);
  later->addWidget(laterBox("หน่วย"), 1);
  column->addLayout(later);
  save_ = new TillBusyButton(services_.scheduler, "บันทึกและใส่ตะกร้า");
  save_->setObjectName("quick_add_save");
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  column->addWidget(save_);
  column->addStretch(1);
}

QuickAddProductSheet::~QuickAddProductSheet() { *alive_ = false; }

void QuickAddProductSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A widget gets this event again when it is shown after a hide; the lookup must start once.
  if (started_) return;
  started_ = true;
  // After the first frame: the form shows before the lookup begins.
  services_.scheduler.post([this, alive = alive_] {
    if (!*alive) return;
    name_->setFocus();
    lookup();
  });
}

void QuickAddProductSheet::lookup() {
  auto alive = alive_;
  // Without a preparation step a finished future stands in, so both cases share the code below.
  Future<void> ready = services_.ensureCentralReady ? services_.ensureCentralReady() : Future<void>::done();
  ready
      .then([this, alive] {
        if (!*alive) return;
        // No barcode or no lookup function counts as no match.
        std::optional<CentralProduct> found =
            barcode_.empty() || !services_.lookupCentral ? std::nullopt : services_.lookupCentral(barcode_);
        central_ = std::move(found);
        // The user may have typed a name while the lookup ran; that one is kept.
        if (central_ && trimWhitespace(name_->text().toStdString()).empty()) name_->setText(qs(central_->name));
        lookingUp_ = false;
        showCentral();
      })
      .onError([this, alive](std::exception_ptr) {
        if (!*alive) return;
        // A failed preparation ends like a missing record: the caption changes and the form stays
        // usable.
        central_.reset();
        lookingUp_ = false;
        showCentral();
      });
}

void QuickAddProductSheet::showCentral() {
  caption_->setText(central_ ? kFoundCentral : kNoCentral);
  if (central_ && central_->imageUrl && !central_->imageUrl->empty()) showPicture(*central_->imageUrl);
}

void QuickAddProductSheet::showPicture(const std::string& address) {
  picture_->show();
  if (address.starts_with("data:image/")) {
    // The data follows the last comma: "data:image/png;base64,AAAA" gives "AAAA". Without a comma
    // rfind returns npos, npos + 1 wraps to 0 and the whole address is decoded.
    const std::string base64 = address.substr(address.rfind(',') + 1);
    return setPicture(QByteArray::fromBase64(QByteArray::fromStdString(base64)));
  }
  // Empty bytes stand for a failure, here as for a status other than 200 or an error, and
  // setPicture() draws the symbol for them.
  if (!services_.pictures) return setPicture({});
  services_.pictures->send(HttpRequest{.url = address})
      .then([this, alive = alive_](const HttpResponse& response) {
        if (*alive) setPicture(response.status == 200 ? QByteArray::fromStdString(response.body) : QByteArray());
      })
      .onError([this, alive = alive_](std::exception_ptr) {
        if (*alive) setPicture({});
      });
}

// Each picture source ends here. The "failed" property records on the label which of the two
// outcomes is shown.
void QuickAddProductSheet::setPicture(const QByteArray& bytes) {
  QPixmap picture;
  if (bytes.isEmpty() || !picture.loadFromData(bytes)) {
    picture_->setPixmap(noImageSymbol());
    picture_->setProperty("failed", true);
    return;
  }
  // The height is fixed and the width follows: 300 x 200 becomes 150 x 100.
  picture_->setPixmap(picture.scaledToHeight(kPictureHeight, Qt::SmoothTransformation));
  picture_->setProperty("failed", false);
}

void QuickAddProductSheet::refreshMarkup() {
  const double cost = fieldNumber(cost_), price = fieldNumber(price_);
  const auto text = markupText(cost, price);
  // While either figure is missing or 0 the line is hidden; its old text stays behind unseen.
  markup_->setVisible(text.has_value());
  if (!text) return;
  markup_->setText(qs(*text));
  // The same comparison as the sign in markupText(), so word and colour agree.
  setPosTextColor(markup_, price >= cost ? pos_colors::kSuccessText : pos_colors::kAlertDeep);
}

Product QuickAddProductSheet::productOf(const std::string& storeId, const std::string& name, double price,
                                        double cost) const {
  Product product;
  product.id = "p_" + newUuidV4().substr(0, 8);
  product.storeId = storeId;
  product.name = name;
  product.price = price;
  // A negative cost is stored as 0.
  product.cost = cost > 0 ? cost : 0;
  if (!barcode_.empty()) product.barcodes = {barcode_};
  product.categoryId = "c_none";
  // Only the category's name is taken over; the id stays "c_none" even when the central record
  // names a category.
  const std::string category = central_ ? trimWhitespace(central_->category) : "";
  product.categoryName = category.empty() ? "ไม่มี" : category;
  // The central unit is taken as it stands; the default applies only without a record.
  product.unit = central_ ? central_->unit : "ชิ้น";
  product.stock = 0;
  if (central_) product.imageUrl = central_->imageUrl;
  product.earnPoints = product.trackStock = product.showOnCashier = true;
  product.updatedAt = services_.clock.now();
  return product;
}

void QuickAddProductSheet::save() {
  // The flag is set only after the checks below have passed, so a refused entry can be corrected
  // and saved again.
  if (saving_) return;
  auto notice = [this](const char* text) { PosNotice::of(this)->showSnackBar({.text = text}); };
  if (!services_.permissions.value().contains(StaffPermission::products)) {
    return notice("ไม่มีสิทธิ์เพิ่มสินค้า");
  }
  const auto session = services_.shared.sessionProvider.value();
  // Without a session there is no store to save to; the press ends without a notice.
  if (!session) return;
  const std::string name = trimWhitespace(name_->text().toStdString());
  const double price = fieldNumber(price_);
  if (name.empty()) return notice("ใส่ชื่อสินค้า");
  if (!(price > 0)) return notice("ใส่ราคาขายให้มากกว่า 0");
  // From here until the answer a second press returns at the top and the close button is off. The
  // fields stay editable, but the product is built once from their present text.
  saving_ = true;
  save_->setBusy(true);
  close_->setEnabled(false);
  const Product product = productOf(session->storeId, name, price, fieldNumber(cost_));
  const QuickAddProductService adder({.catalog = services_.shared.catalog,
                                      .ledger = services_.ledger,
                                      .scheduler = services_.scheduler,
                                      .storePatch = services_.storePatch,
                                      .logNewProduct = services_.logNewProduct,
                                      .contributeToCentral = services_.contributeToCentral});
  adder.add(session->storeId, product).then([this, alive = alive_](const ProductSaveResult& answer) {
    if (!*alive) return;
    // The record in the answer, not the product built above, becomes the sheet's result.
    if (answer.ok()) return till_sheet::close(this, answer.record);
    // Refused: nothing was kept, and the form stays for another try.
    saving_ = false;
    save_->setBusy(false);
    close_->setEnabled(true);
    PosNotice::of(this)->showSnackBar({.text = qs(answer.message)});
  });
}

// The product comes from the record save() closes the sheet with; the header's close button passes
// none.
Future<std::optional<Product>> openQuickAddProductSheet(QWidget* context, const QuickAddServices& services,
                                                        std::string barcode) {
  return pushPosForm<Product>(context, "เพิ่มสินค้าจากบาร์โค้ด", new QuickAddProductSheet(services, std::move(barcode)));
}

}  // namespace tamberlo
