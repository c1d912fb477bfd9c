/*
 * Shows a shop's price for a barcode that the visitor types or scans. load first sends the link
 * without a barcode and sets ready_ on success; until then the inputs stay disabled. lookup sends
 * the same link with a barcode, and scan gets a code from the camera and passes it to lookup. They
 * change state fields and call refresh, which decides what is shown. busy_ marks a running request
 * and scanning_ an open scan, and code that resumes after a wait checks a QPointer before touching
 * the page.
 */
#include "features/share/price_check_page.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "domain/models/common/record_text.hpp"
#include "features/share/price_check_product_card.hpp"
#include "services/price_check/price_check_catalog.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_spinner.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/layout/pos_content_frame.hpp"
#include "ui/scan/till_scan_sheet.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using namespace pos_colors;

// The brand-coloured bar with the shop's name; the public page has no way back.
class PriceCheckTitleBar : public QWidget {
 public:
  // The layout makes the label a child of the bar, while the page keeps its own pointer to change
  // the text later.
  explicit PriceCheckTitleBar(QLabel* title) {
    setFixedHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    PosTheme::thai(Qt::white, 20, 700).applyTo(title);
    title->setAlignment(Qt::AlignCenter);
    row->addWidget(title, 1);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color(kBrand)); }
};

QLabel* priceCheckLabel(const QString& text, PosTextStyle style) {
  auto* label = new PosWrappedLabel(text);
  label->setAlignment(Qt::AlignHCenter);
  style.applyTo(label);
  return label;
}

// A PriceCheckError brings its own text for the visitor; any other exception is shown as the
// general kUnreachable text.
std::string priceCheckFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const PriceCheckError& failure) {
    return failure.message();
  } catch (...) {
    return PriceCheckApi::kUnreachable;
  }
}

QWidget* notFoundCard() {
  auto* card = new QFrame;
  card->setObjectName("priceCheckNotFound");
  setPosBoxLook(card, posPanelLook(kWhite, 16));
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->addWidget(priceCheckLabel("ไม่พบสินค้าบาร์โค้ดนี้ในร้าน", PosTheme::thai(color(kInk), 18, 700)));
  layout->addWidget(priceCheckLabel("กรุณาสอบถามพนักงาน", PosTheme::thai(color(kSlate), 15)));
  return card;
}

}  // namespace

PriceCheckPage::PriceCheckPage(PriceCheckQuery link, PriceCheckPageServices services, QWidget* parent)
    : QWidget(parent), link_(std::move(link)), services_(std::move(services)) {
  // A barcode in the link is dropped, so link_ holds only what all requests share. fetch adds the
  // barcode to a copy for each call.
  link_.barcode.reset();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  title_ = new QLabel;
  title_->setObjectName("priceCheckTitle");
  // The name comes from a server reply, so it is shown literally and not as rich text.
  title_->setTextFormat(Qt::PlainText);
  layout->addWidget(new PriceCheckTitleBar(title_));
  auto* scroll = new QScrollArea;
  scroll->setWidget(new PosContentFrame(buildColumn(), 560));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  layout->addWidget(scroll, 1);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, color(kPage));
  setPalette(palette);
  refresh();
  // The first frame shows before the first fetch begins.
  QPointer<PriceCheckPage> self(this);
  services_.scheduler.post([self] {
    if (self) self->load();
  });
}

// Creates the widgets for all states at once, and refresh hides those that do not apply. It must
// therefore run before the first refresh, which dereferences them.
QWidget* PriceCheckPage::buildColumn() {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(20, 24, 20, 24);
  layout->setSpacing(12);
  layout->addWidget(priceCheckLabel("เช็กราคาสินค้าในร้าน", PosTheme::thai(color(kInk), 24, 700)));
  layout->addWidget(priceCheckLabel("สแกนบาร์โค้ดบนสินค้า หรือกรอกเลขบาร์โค้ดด้านล่าง", PosTheme::thai(color(kSlate), 15)));
  scanButton_ = makePosButton(PosButtonKind::filled, "สแกนบาร์โค้ดสินค้า");
  scanButton_->setObjectName("priceCheckScan");
  scanButton_->setIcon(materialIcon("qr_code_scanner", Qt::white));
  scanButton_->setMinimumHeight(52);
  connect(scanButton_, &QPushButton::clicked, this, [this] { scan(); });
  layout->addWidget(scanButton_);
  barcode_ = new QLineEdit;
  barcode_->setObjectName("priceCheckBarcodeField");
  barcode_->setPlaceholderText("เลขบาร์โค้ด");
  barcode_->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
  barcode_->addAction(materialIcon("search", color(kSlate)), QLineEdit::LeadingPosition);
  barcode_->setMinimumHeight(48);
  // Called without a code, lookup reads this field; the check button below does the same.
  connect(barcode_, &QLineEdit::returnPressed, this, [this] { lookup(); });
  layout->addWidget(barcode_);
  checkButton_ = makePosButton(PosButtonKind::outlined, "เช็กราคา");
  checkButton_->setObjectName("priceCheckLookup");
  checkButton_->setMinimumHeight(48);
  connect(checkButton_, &QPushButton::clicked, this, [this] { lookup(); });
  layout->addWidget(checkButton_);
  auto* spinner = new PosSpinner(services_.scheduler, 32, 3);
  spinner->setObjectName("priceCheckSpinner");
  spinner_ = spinner;
  layout->addWidget(spinner_, 0, Qt::AlignHCenter);
  messageLabel_ = priceCheckLabel("", PosTheme::thai(color(kBrand), 16, 600));
  messageLabel_->setObjectName("priceCheckMessage");
  messageLabel_->setTextFormat(Qt::PlainText);
  layout->addWidget(messageLabel_);
  retryButton_ = makePosButton(PosButtonKind::text, "ลองใหม่");
  retryButton_->setObjectName("priceCheckRetry");
  connect(retryButton_, &QPushButton::clicked, this, [this] { load(); });
  layout->addWidget(retryButton_, 0, Qt::AlignHCenter);
  notFound_ = notFoundCard();
  layout->addWidget(notFound_);
  productCard_ = new PriceCheckProductCard(services_.pictures);
  layout->addWidget(productCard_);
  layout->addWidget(
      priceCheckLabel("ราคาขายปลีกต่อหน่วยตามข้อมูลที่ร้านซิงค์ล่าสุด\n"
                      "โปรโมชั่นและส่วนลดเพิ่มเติมเป็นไปตามเงื่อนไขของร้าน",
                      PosTheme::thai(color(kSlate), 12)));
  layout->addStretch(1);
  return column;
}

void PriceCheckPage::refresh() {
  title_->setText(qs(shopName_));
  const bool usable = ready_ && !busy_;
  // An open scan blocks only the scan button, so typing a barcode remains possible meanwhile.
  scanButton_->setEnabled(usable && !scanning_);
  barcode_->setEnabled(usable);
  checkButton_->setEnabled(usable);
  spinner_->setVisible(busy_);
  messageLabel_->setVisible(message_.has_value());
  messageLabel_->setText(message_ ? qs(*message_) : QString());
  // The retry repeats the first load only. After a failed lookup ready_ is already true, so the
  // message appears without it and the visitor uses the check button again.
  retryButton_->setVisible(message_.has_value() && !ready_);
  retryButton_->setEnabled(!busy_);
  // product_ is empty before a search, after a failed one and when nothing was found. lookedUp_
  // singles out the last case, so the card does not appear too early.
  notFound_->setVisible(lookedUp_ && !product_);
  productCard_->setVisible(product_.has_value());
}

Future<Json> PriceCheckPage::fetch(std::optional<std::string> barcode) {
  PriceCheckQuery query = link_;
  query.barcode = std::move(barcode);
  return services_.api.fetch(std::move(query));
}

void PriceCheckPage::takeShopName(const Json& reply) {
  const auto name = reply.find("shopName");
  // A missing, empty or non-string name leaves the present title; a reply can replace the name but
  // not blank it.
  if (name != reply.end() && name->is_string() && !name->get<std::string>().empty()) shopName_ = *name;
}

// Tests the link and fetches the shop's name. ready_ is not reset once a load has succeeded.
void PriceCheckPage::load() {
  busy_ = true;
  message_.reset();
  refresh();
  QPointer<PriceCheckPage> self(this);
  fetch(std::nullopt).onComplete([self](const Future<Json>& done) {
    if (!self) return;
    if (done.hasError()) {
      self->message_ = priceCheckFailure(done.exception());
    } else {
      self->takeShopName(done.get());
      self->ready_ = true;
    }
    // Cleared on success and failure alike; otherwise the inputs and the retry button would stay
    // disabled.
    self->busy_ = false;
    self->refresh();
  });
}

// The returned future completes on the early returns, on success and on a failed fetch. A failed
// fetch goes into message_ and not into the future, so a caller learns only that the lookup is
// over.
Future<void> PriceCheckPage::lookup(std::optional<std::string> code) {
  // Disabled controls do not cover a scanned code, which arrives straight from scan, so the state
  // is checked here too.
  if (busy_ || !ready_) return Future<void>::done();
  const std::string text = trimWhitespace(code ? *code : barcode_->text().toStdString());
  // A rejected code sends no request and leaves the former result on screen, since product_ and
  // lookedUp_ are reset only further down.
  if (!isPriceCheckBarcode(text)) {
    message_ = kBadCode;
    refresh();
    return Future<void>::done();
  }
  // Puts a scanned code into the field as well, and replaces typed text with its trimmed form.
  barcode_->setText(qs(text));
  barcode_->clearFocus();
  busy_ = true;
  lookedUp_ = false;
  message_.reset();
  // The old product goes before the request starts, so its price cannot be taken for that of the
  // new code, even if the request fails.
  product_.reset();
  refresh();
  Promise<void> finished;
  QPointer<PriceCheckPage> self(this);
  fetch(text).onComplete([self, finished](const Future<Json>& done) {
    if (self) {
      if (done.hasError()) {
        self->message_ = priceCheckFailure(done.exception());
      } else {
        const Json& reply = done.get();
        self->takeShopName(reply);
        const auto product = reply.find("product");
        // A product that is missing, null or not an object counts as not found: product_ stays
        // empty while lookedUp_ becomes true.
        if (product != reply.end() && product->is_object()) {
          self->product_ = *product;
          self->productCard_->showProduct(*product);
        }
        self->lookedUp_ = true;
      }
      self->busy_ = false;
      self->refresh();
    }
    // Outside the check on self, so that a scan waiting for this lookup resumes even when the page
    // is gone.
    finished.setValue();
  });
  return finished.future();
}

Future<void> PriceCheckPage::scan() {
  if (busy_ || scanning_) co_return;
  scanning_ = true;
  refresh();
  // This pointer lives in the coroutine's frame and can still be read after the page is deleted,
  // unlike the page's members.
  QPointer<PriceCheckPage> self(this);
  std::optional<std::string> code;
  try {
    const Future<std::optional<std::string>> scanned = openBarcodeScanner(this, services_.makeCamera);
    code = co_await scanned;
  } catch (const std::exception&) {
    // A scanner that fails is treated like one that returned no code: no lookup follows and no
    // message appears.
    code.reset();
  }
  if (self && code) {
    const Future<void> looked = self->lookup(*code);
    co_await looked;
  }
  // The page may also have vanished during the lookup, so it is checked again before its members
  // are used.
  if (!self) co_return;
  // Reset only after the lookup, so one flag covers the whole path from opening the camera to the
  // result.
  scanning_ = false;
  refresh();
}

}  // namespace tamberlo
