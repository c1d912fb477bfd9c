/*
 * Builds the price check page and runs its work against the store: loading the link, switching it
 * on or off, publishing the catalogue and sharing a poster. The asynchronous results are written
 * to link_ or messageText_, and refresh() derives the visibility, texts and enabled state of the
 * widgets from these and busy_. The user's actions set busy_ through begin() and clear it through
 * finish(), which keeps two of them from overlapping. Completion handlers test alive_ before
 * touching the page, since it may be gone by then.
 */
#include "features/admin/price_tags/price_check_setup_page.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/demo_shop.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/admin/parts/pop_or_leave.hpp"
#include "features/admin/settings/devices/printer_settings_style.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/payments/promptpay_qr.hpp"
#include "services/print/pdf/pdf_share.hpp"
#include "services/print/price_tags/price_check_poster.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/pos_notice_messenger.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

namespace style = printer_settings_style;

constexpr const char* kPriceCheckLoadFailed = "โหลด QR ไม่ได้ กรุณาตรวจอินเทอร์เน็ตแล้วลองใหม่";
constexpr const char* kPriceCheckToggleFailed = "เปลี่ยนสถานะไม่ได้ กรุณาลองใหม่";
constexpr const char* kPriceCheckPublishFailed = "อัปเดต QR ไม่สำเร็จ กรุณาลองใหม่";
constexpr const char* kPriceCheckPosterFailed = "สร้างป้าย QR ไม่สำเร็จ กรุณาลองใหม่";

// A QR picture shown without smoothing, so its modules stay sharp.
QPixmap priceCheckQrPixmap(const std::string& url, int side) {
  const std::vector<std::uint8_t> png = PromptPayQr::toPng(url, PriceCheckSetupPage::kQrPngSize);
  QImage image;
  image.loadFromData(png.data(), static_cast<int>(png.size()), "PNG");
  // Equal sides with KeepAspectRatio fit the square code exactly, and FastTransformation picks
  // existing pixels rather than blending dark and light into grey edges.
  return QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::FastTransformation));
}

// Rethrows the stored error to sort it by type. The texts of StateError and DemoShopError reach
// the user as they are, and other errors become the general publish message. The pointer must not
// be null, because rethrowing a null one is undefined.
QString publishFailure(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const StateError& e) {
    return qs(e.what());
  } catch (const DemoShopError& e) {
    return qs(e.what());
  } catch (...) {
    return kPriceCheckPublishFailed;
  }
}

}  // namespace

// The back handler is created before services_ is initialised, because the base class is built
// first. That works since the lambda reads services_ only when it is called.
PriceCheckSetupPage::PriceCheckSetupPage(PriceCheckSetupPageServices services, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar(kTitle, {.onBack = [this] { popOrLeave(this, services_.leave); }}),
                   new QScrollArea, parent),
      services_(std::move(services)) {
  setObjectName("PriceCheckSetupPage");
  setBackground(pos_colors::color(pos_colors::kPage));
  // The cast relies on body() being the QScrollArea passed to the base constructor above.
  auto* scroll = static_cast<QScrollArea*>(body());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  setPosScrollTransparent(scroll);
  scroll->setWidget(buildBody());
  // Publishing needs a ready catalogue, so the button has to be worked out again whenever
  // readiness changes.
  bindToLifetime(this, services_.shared.catalog.catalogReadyProvider.listen([this](bool) { refresh(); }));
  // Must follow buildBody(), as refresh() dereferences widgets which are null until then. It runs
  // before load() so that the page first shows its busy state.
  refresh();
  load();
}

// Handlers hold only a weak pointer to the flag. While the page is being destroyed they read
// false, and once the members are gone the lock fails, so both cases stop them.
PriceCheckSetupPage::~PriceCheckSetupPage() { *alive_ = false; }

QWidget* PriceCheckSetupPage::buildBody() {
  auto* content = new QWidget;
  auto* outer = new QHBoxLayout(content);
  outer->setContentsMargins(16, 20, 16, 32);
  auto* column = new QWidget;
  column->setMaximumWidth(640);
  outer->addWidget(column);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(14);
  layout->addWidget(style::label("ให้ลูกค้าเช็กราคาด้วยมือถือ", 22, pos_colors::kInk, 700));
  layout->addWidget(
      style::label("ลูกค้าสแกน QR เพื่อเปิดลิงก์ แล้วสแกนบาร์โค้ดสินค้าในร้านได้โดยไม่ต้องเข้าสู่ระบบ", 15, pos_colors::kSlate));
  progress_ = new QProgressBar;
  progress_->setObjectName("price_check_progress");
  // An empty range makes Qt show a moving busy bar with no percentage.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(4);
  layout->addWidget(progress_);
  message_ = style::label("", 15, pos_colors::kBrand, 600);
  message_->setObjectName("price_check_message");
  layout->addWidget(message_);
  enabled_ = style::toggle("เปิดให้ลูกค้าเช็กราคา", "price_check_enabled");
  // Uses clicked, not toggled, because setChecked() in refresh() also emits toggled and would
  // start another store call.
  connect(enabled_, &QCheckBox::clicked, this, [this](bool on) { toggle(on); });
  layout->addWidget(enabled_);
  layout->addWidget(buildCard());
  publish_ = makePosButton(PosButtonKind::filled, "");
  publish_->setObjectName("price_check_publish");
  publish_->setIcon(materialIcon("qr_code_scanner", Qt::white));
  publish_->setMinimumHeight(48);
  connect(publish_, &QPushButton::clicked, this, [this] { publish(); });
  layout->addWidget(publish_);
  layout->addWidget(style::label("ใช้ราคาขายปลีกและราคาโปรโมชั่นของร้าน เช็กราคาได้ทุกสินค้าที่มีบาร์โค้ด แม้ไม่ได้แสดงบนหน้าขาย", 12,
                                 pos_colors::kSlate));
  layout->addStretch(1);
  return content;
}

// Returns a wrapper around the card and the row of buttons below it. refresh() hides
// card_->parentWidget(), so both must stay in this wrapper to vanish together when there is no
// link.
QWidget* PriceCheckSetupPage::buildCard() {
  auto* wrapper = new QWidget;
  auto* outer = new QVBoxLayout(wrapper);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(12);
  card_ = style::card("price_check_card");
  auto* layout = new QVBoxLayout(card_);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(10);
  shopName_ = style::label("", 18, pos_colors::kInk, 700);
  shopName_->setAlignment(Qt::AlignCenter);
  layout->addWidget(shopName_);
  qr_ = new QLabel;
  qr_->setObjectName("price_check_qr");
  qr_->setAccessibleName("QR เช็กราคาสินค้าของร้าน");
  qr_->setAlignment(Qt::AlignCenter);
  layout->addWidget(qr_);
  url_ = style::label("", 14, pos_colors::kInk);
  url_->setObjectName("price_check_url");
  url_->setAlignment(Qt::AlignCenter);
  url_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(url_);
  count_ = style::label("", 14, pos_colors::kSlate);
  count_->setAlignment(Qt::AlignCenter);
  layout->addWidget(count_);
  off_ = style::label("ลิงก์เช็กราคาปิดอยู่", 14, pos_colors::kBrand, 600);
  off_->setObjectName("price_check_off");
  off_->setAlignment(Qt::AlignCenter);
  layout->addWidget(off_);
  outer->addWidget(card_);
  actions_ = new QWidget;
  auto* row = new QHBoxLayout(actions_);
  row->setContentsMargins(0, 0, 0, 0);
  copy_ = makePosButton(PosButtonKind::outlined, "คัดลอกลิงก์");
  copy_->setObjectName("price_check_copy");
  copy_->setIcon(materialIcon("content_copy", QColor::fromRgba(pos_colors::kBrand)));
  connect(copy_, &QPushButton::clicked, this, [this] { copyLink(); });
  poster_ = makePosButton(PosButtonKind::outlined, "ดาวน์โหลดป้าย QR");
  poster_->setObjectName("price_check_poster");
  poster_->setIcon(materialIcon("download", QColor::fromRgba(pos_colors::kBrand)));
  connect(poster_, &QPushButton::clicked, this, [this] { poster(); });
  for (QPushButton* button : {copy_, poster_}) {
    button->setMinimumHeight(44);
    row->addWidget(button, 1);
  }
  outer->addWidget(actions_);
  return wrapper;
}

void PriceCheckSetupPage::begin() {
  busy_ = true;
  refresh();
}

// Handlers set link_ or messageText_ before calling this, so one refresh shows the result and
// enables the controls together.
void PriceCheckSetupPage::finish() {
  busy_ = false;
  refresh();
}

// An empty optional hides the message label.
void PriceCheckSetupPage::setMessage(std::optional<QString> text) {
  messageText_ = std::move(text);
  refresh();
}

// Can be called at any time once the widgets exist, and repeated calls give the same result. New
// state that affects the page should be shown here rather than in the handlers.
void PriceCheckSetupPage::refresh() {
  progress_->setVisible(busy_);
  message_->setVisible(messageText_.has_value());
  message_->setText(messageText_.value_or(QString()));
  const bool hasLink = link_.has_value();
  enabled_->setVisible(hasLink);
  card_->parentWidget()->setVisible(hasLink);
  if (hasLink) {
    // Also puts the switch back after a refused or failed change, because a click flips the box
    // before the store has answered.
    enabled_->setChecked(link_->enabled);
    enabled_->setEnabled(!busy_);
    shopName_->setText(qs(link_->shopName));
    const std::string url = link_->url();
    // Encodes and scales the picture only when the address changes. The side is the card width
    // less its two 16 pixel margins, held between 120 and 280: a width of 360 gives 328 and so
    // 280, 200 gives 168, and 100 gives 68 and so 120.
    if (url != qrUrl_) {
      const int side = std::min(kQrShownMax, std::max(120, card_->width() - 32));
      qr_->setPixmap(priceCheckQrPixmap(url, side));
      // Kept square however tight the column gets.
      qr_->setMinimumHeight(side);
      qrUrl_ = url;
    }
    url_->setText(qs(url));
    count_->setText(QString::number(link_->productCount) + " สินค้ามีบาร์โค้ด");
    off_->setVisible(!link_->enabled);
    copy_->setEnabled(!busy_);
    poster_->setEnabled(!busy_);
  }
  publish_->setText(hasLink ? "อัปเดตข้อมูลสินค้า" : "สร้าง QR เช็กราคา");
  // Needs no link, as the same button creates the first one and updates it later.
  publish_->setEnabled(!busy_ && services_.shared.catalog.catalogReadyProvider.value());
}

// Relies on busy_ starting as true, so it does not call begin(). Without a session nothing is
// requested, and busy_ is cleared here because no handler will do it.
void PriceCheckSetupPage::load() {
  const std::optional<StoreSession> session = services_.shared.sessionProvider.value();
  if (!session) {
    busy_ = false;
    setMessage(QString("กรุณาเข้าสู่ระบบร้าน"));
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  services_.store.load(session->storeId).onComplete([this, alive](const Future<std::optional<PriceCheckLink>>& loaded) {
    if (auto still = alive.lock(); !still || !*still) return;
    if (loaded.hasError()) {
      messageText_ = QString(kPriceCheckLoadFailed);
    } else {
      // A successful load can still hold no link. The card then stays hidden and the button offers
      // to create one.
      link_ = loaded.get();
    }
    finish();
  });
}

void PriceCheckSetupPage::toggle(bool enabled) {
  if (busy_ || !link_) {
    // The click has already flipped the box, so a refused change must be redrawn from link_.
    refresh();
    return;
  }
  const std::string storeId = link_->storeId;
  messageText_.reset();
  begin();
  std::weak_ptr<bool> alive = alive_;
  // The second step captures the store instead of the page, so it can still run after the page has
  // closed. The store must outlive the whole chain.
  PriceCheckStore& store = services_.store;
  // Reads the link back after the write, so that the page shows what the store holds and not what
  // was asked for.
  store.setEnabled(storeId, enabled)
      .then([&store, storeId] { return store.load(storeId); })
      .onComplete([this, alive, storeId](const Future<std::optional<PriceCheckLink>>& reloaded) {
        if (auto still = alive.lock(); !still || !*still) return;
        // Runs on failure too, since the write may have gone through even if reading it back did
        // not. Its outcome is not used here, so an error is turned into an empty link.
        services_.links.refresh(storeId).onError([](std::exception_ptr) { return std::optional<PriceCheckLink>(); });
        if (reloaded.hasError()) {
          // link_ keeps its old value, so finish() sets the switch back to the last known state.
          messageText_ = QString(kPriceCheckToggleFailed);
        } else {
          link_ = reloaded.get();
        }
        finish();
      });
}

void PriceCheckSetupPage::publish() {
  const std::optional<StoreSession> session = services_.shared.sessionProvider.value();
  if (busy_ || !session) return;
  messageText_.reset();
  begin();
  std::string shopName = trimWhitespace(services_.shared.shopSettingsProvider.value().shopName);
  // A shop name made only of spaces is trimmed to nothing and replaced by the session's store
  // name.
  if (shopName.empty()) shopName = session->storeName;
  const std::string storeId = session->storeId;
  std::weak_ptr<bool> alive = alive_;
  services_.store.publish(services_.shared.catalog.catalogIndexProvider(), shopName, storeId)
      .onComplete([this, alive, storeId](const Future<PriceCheckLink>& published) {
        if (auto still = alive.lock(); !still || !*still) return;
        if (published.hasError()) {
          messageText_ = publishFailure(published.exception());
        } else {
          // The published link is taken straight from the result, so no second load is needed as
          // in toggle().
          link_ = published.get();
          services_.links.refresh(storeId).onError([](std::exception_ptr) { return std::optional<PriceCheckLink>(); });
        }
        finish();
      });
}

void PriceCheckSetupPage::poster() {
  if (busy_ || !link_) return;
  begin();
  std::weak_ptr<bool> alive = alive_;
  // Captured by reference in place of the page, so the share step does not depend on the page
  // still being open.
  FileDialogs& dialogs = services_.fileDialogs;
  PriceCheckPoster::build(services_.scheduler, link_->shopName, link_->url())
      .then([&dialogs](const PriceCheckPoster::Bytes& bytes) {
        return sharePdf(dialogs, bytes, PriceCheckPoster::kShareFileName);
      })
      .onComplete([this, alive](const Future<std::optional<std::string>>& shared) {
        if (auto still = alive.lock(); !still || !*still) return;
        // Only an error is reported. The optional string is not looked at, so an empty one shows
        // no message.
        if (shared.hasError()) messageText_ = QString(kPriceCheckPosterFailed);
        finish();
      });
}

void PriceCheckSetupPage::copyLink() {
  if (!link_) return;
  QApplication::clipboard()->setText(qs(link_->url()));
  // The link is already on the clipboard at this point. If no messenger is found, only the
  // confirmation is left out.
  if (auto messenger = PosNotice::maybeOf(this)) {
    messenger->showSnackBar(SnackBar::plain("คัดลอกลิงก์แล้ว", std::chrono::seconds(4)));
  }
}

}  // namespace tamberlo
