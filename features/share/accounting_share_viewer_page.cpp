/*
 * Shows the page on which someone outside the shop opens a tax share, unlocks it with the shop's
 * password and saves its CSV files. A share comes from the link's token through load, or from a
 * picked file through openPack; unlock then turns it into readable texts. The fields share_,
 * texts_, message_, loading_ and unlocking_ hold the whole state, and refresh picks the spinner,
 * the lock panel or the unlocked panel from them. Code that changes these fields must end in
 * refresh, directly or through setMessage. Asynchronous results check that the page still exists
 * before touching it.
 */
#include "features/share/accounting_share_viewer_page.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/error_text.hpp"
#include "core/format/share_dates.hpp"
#include "domain/models/common/record_text.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_spinner.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/layout/pos_content_frame.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/pos_notice_messenger.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using namespace pos_colors;

// White, 56 high, the title alone: the public page has no way back.
class ViewerTitleBar : public QWidget {
 public:
  explicit ViewerTitleBar(const QString& title) {
    setFixedHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    auto* label = new QLabel(title);
    PosTheme::appBarTitle().applyTo(label);
    row->addWidget(label, 1);
  }

 protected:
  // Painted by hand, as the page's own background would otherwise show through the bar.
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
};

QLabel* viewerLabel(const QString& text, PosTextStyle style, bool centred = false) {
  auto* label = new PosWrappedLabel(text);
  style.applyTo(label);
  if (centred) label->setAlignment(Qt::AlignHCenter);
  return label;
}

// The notice is dropped when no messenger is found for the page.
void showViewerNotice(QWidget* page, const QString& text) {
  if (auto messenger = PosNotice::maybeOf(page)) messenger->showSnackBar(SnackBar::plain(text));
}

}  // namespace

AccountingShareViewerPage::AccountingShareViewerPage(std::optional<std::string> token,
                                                     AccountingShareViewerServices services, QWidget* parent)
    : QWidget(parent), token_(std::move(token)), services_(std::move(services)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new ViewerTitleBar(kTitle));
  stack_ = new QStackedWidget;
  auto* spinnerBox = new QWidget;
  auto* spinnerLayout = new QVBoxLayout(spinnerBox);
  auto* spinner = new PosSpinner(services_.scheduler, 36, 3);
  spinner->setObjectName("shareViewerSpinner");
  spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
  spinner_ = spinnerBox;
  // Both panels must be built before the first refresh, which writes to their labels and buttons.
  lockPanel_ = buildLockPanel();
  unlockedPanel_ = buildUnlockedPanel();
  stack_->addWidget(spinner_);
  stack_->addWidget(lockPanel_);
  stack_->addWidget(unlockedPanel_);
  layout->addWidget(stack_, 1);
  // Without this the Window colour set in the palette below would not be painted by the page
  // itself.
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(kPage));
  setPalette(palette);
  refresh();
  // The first frame shows before the load begins.
  QPointer<AccountingShareViewerPage> self(this);
  // The page may be closed before the posted call runs; QPointer then reads as null and the load
  // is skipped.
  services_.scheduler.post([self] {
    if (self) self->load();
  });
}

// The heading, status and message start empty and are filled by refresh. Widgets kept in fields
// are the ones later code reads or changes; the others stay local.
QWidget* AccountingShareViewerPage::buildLockPanel() {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(24, 32, 24, 24);
  layout->setSpacing(12);
  layout->addWidget(new MaterialIconView(MaterialIcon("lock"), QColor::fromRgba(kBrand), 48), 0, Qt::AlignHCenter);
  heading_ = viewerLabel("", PosTheme::thai(QColor::fromRgba(kInk), 20, 700), true);
  heading_->setObjectName("shareViewerHeading");
  layout->addWidget(heading_);
  status_ = viewerLabel("", PosTheme::thai(QColor::fromRgba(kSlate), 15), true);
  status_->setObjectName("shareViewerStatus");
  layout->addWidget(status_);
  auto* fieldLabel = viewerLabel("รหัสผ่านจากร้าน", PosTheme::thai(QColor::fromRgba(kSlate), 14));
  layout->addWidget(fieldLabel);
  password_ = new QLineEdit;
  password_->setObjectName("shareViewerPassword");
  password_->setEchoMode(QLineEdit::Password);
  password_->setPlaceholderText("รหัสผ่านจากร้าน");
  password_->setMinimumHeight(44);
  // Enter reaches unlock even while the button is disabled, so unlock tests for a share and a
  // running attempt itself.
  connect(password_, &QLineEdit::returnPressed, this, [this] { unlock(); });
  layout->addWidget(password_);
  messageLabel_ = viewerLabel("", PosTheme::thai(QColor::fromRgba(0xFFB42318), 15), true);
  messageLabel_->setObjectName("shareViewerMessage");
  layout->addWidget(messageLabel_);
  unlockButton_ = makePosButton(PosButtonKind::filled, "เข้าดูข้อมูล");
  unlockButton_->setObjectName("shareViewerUnlock");
  unlockButton_->setMinimumHeight(48);
  connect(unlockButton_, &QPushButton::clicked, this, [this] { unlock(); });
  layout->addWidget(unlockButton_);
  auto* pack = makePosButton(PosButtonKind::outlined, "เปิดไฟล์แชร์ (.json)");
  pack->setIcon(materialIcon(MaterialIcon("upload_file"), QColor::fromRgba(kInk), 20));
  pack->setObjectName("shareViewerOpenPack");
  pack->setMinimumHeight(44);
  // Stays usable without a share, so a page opened without a token can still show one from a file.
  connect(pack, &QPushButton::clicked, this, [this] { openPack(); });
  layout->addWidget(pack);
  auto* reload = makePosButton(PosButtonKind::text, "ลองโหลดลิงก์อีกครั้ง");
  reload->setObjectName("shareViewerReload");
  // Fetches by the link's token again, even after a share file was opened. The result replaces the
  // current share and drops its unlocked texts.
  connect(reload, &QPushButton::clicked, this, [this] { load(); });
  layout->addWidget(reload);
  layout->addStretch(1);
  return new PosContentFrame(column, 520);
}

// `kind` ends up in the object name and in exportFile, which knows "receipts" and "lines" and
// treats other values as the purchase file.
QPushButton* AccountingShareViewerPage::exportTile(const QString& title, const std::string& kind) {
  auto* tile = makePosButton(PosButtonKind::outlined, title + "\nExport CSV");
  tile->setObjectName(qs("shareViewerExport_" + kind));
  tile->setMinimumHeight(64);
  setPosButtonAlignLeft(tile, 16);
  tile->setIcon(materialIcon(MaterialIcon("download"), QColor::fromRgba(kBrand), 24));
  tile->setIconSize({24, 24});
  // The layout sits on the button itself to hold the chevron at its right edge, apart from the
  // button's own icon and text.
  auto* ends = new QHBoxLayout(tile);
  ends->setContentsMargins(0, 0, 12, 0);
  ends->addStretch(1);
  auto* chevron = new MaterialIconView(MaterialIcon("chevron_right"), QColor::fromRgba(kSlate), 22);
  // Clicks on the chevron must fall through to the tile, or that spot would not start the export.
  chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
  ends->addWidget(chevron);
  // `kind` is captured by copy, since the reference is only good during this call.
  connect(tile, &QPushButton::clicked, this, [this, kind] { exportFile(kind); });
  return tile;
}

// All three tiles and the no-files label are created once; refresh shows or hides them for each
// share.
QWidget* AccountingShareViewerPage::buildUnlockedPanel() {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(10);
  shopName_ = viewerLabel("", PosTheme::thai(QColor::fromRgba(kInk), 22, 700));
  shopName_->setObjectName("shareViewerShopName");
  taxId_ = viewerLabel("", PosTheme::thai(QColor::fromRgba(kSlate), 15));
  expiry_ = viewerLabel("", PosTheme::thai(QColor::fromRgba(kSlate), 15));
  note_ = viewerLabel("", PosTheme::thai(QColor::fromRgba(kInk), 15));
  receiptsTile_ = exportTile("ภาษีขาย · สรุปตามใบเสร็จ", "receipts");
  linesTile_ = exportTile("ภาษีขาย · รายละเอียดรายการ", "lines");
  purchaseTile_ = exportTile("ภาษีซื้อ", "purchase");
  noFiles_ = viewerLabel("ไม่มีไฟล์ในลิงก์นี้", PosTheme::thai(QColor::fromRgba(kSlate), 15), true);
  noFiles_->setObjectName("shareViewerNoFiles");
  for (QWidget* w : std::initializer_list<QWidget*>{shopName_, taxId_, expiry_, note_, receiptsTile_, linesTile_,
                                                    purchaseTile_, noFiles_}) {
    layout->addWidget(w);
  }
  layout->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setWidget(new PosContentFrame(column, 520));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  return scroll;
}

QString AccountingShareViewerPage::message() const { return message_ ? qs(*message_) : QString(); }

// Redraws at once, so callers set their other fields first and call this last.
void AccountingShareViewerPage::setMessage(std::optional<std::string> message) {
  message_ = std::move(message);
  refresh();
}

// The order decides what is seen: loading hides everything else, a share with texts shows the
// files, and the rest falls to the lock panel. The early returns leave the hidden panels as they
// were, which is harmless because each is rewritten before it is shown.
void AccountingShareViewerPage::refresh() {
  if (loading_) {
    stack_->setCurrentWidget(spinner_);
    return;
  }
  if (share_ && texts_) {
    const auto& s = *share_;
    shopName_->setText(s.shopName.empty() ? "ข้อมูลภาษีร้าน" : qs(s.shopName));
    taxId_->setVisible(!s.taxId.empty());
    taxId_->setText(qs("เลขผู้เสียภาษี " + s.taxId));
    expiry_->setText(qs("ลิงก์หมดอายุ " + shareDateTimeText(s.expiresAt)));
    note_->setVisible(!s.note.empty());
    note_->setText(qs(s.note));
    const auto& t = *texts_;
    // A tile needs both the share's permission for that tax side and a file that is not empty.
    receiptsTile_->setVisible(s.includeSalesTax && !t.salesReceiptsCsv.empty());
    linesTile_->setVisible(s.includeSalesTax && !t.salesLinesCsv.empty());
    purchaseTile_->setVisible(s.includePurchaseTax && !t.purchaseTaxCsv.empty());
    noFiles_->setVisible(t.salesReceiptsCsv.empty() && t.salesLinesCsv.empty() && t.purchaseTaxCsv.empty());
    stack_->setCurrentWidget(unlockedPanel_);
    return;
  }
  if (!share_) {
    heading_->setText("เปิดลิงก์จากร้าน หรือเปิดไฟล์แชร์");
  } else {
    heading_->setText(share_->shopName.empty() ? "ร้าน" : qs("ร้าน " + share_->shopName));
  }
  status_->setVisible(share_.has_value());
  // The label is worked out from the clock at this refresh and does not change by itself as time
  // passes.
  if (share_) status_->setText(qs("สถานะ: " + share_->statusLabel(services_.clock)));
  messageLabel_->setVisible(message_.has_value());
  messageLabel_->setText(message());
  // Disabled without a share, and while a password is being tried, to keep a second attempt from
  // starting.
  unlockButton_->setEnabled(share_.has_value() && !unlocking_);
  stack_->setCurrentWidget(lockPanel_);
}

void AccountingShareViewerPage::load() {
  // A missing token and one of spaces alone are treated alike: nothing is fetched, and the lock
  // panel appears with no message, ready for a share file.
  const std::string token = trimWhitespace(token_.value_or(""));
  if (token.empty()) {
    loading_ = false;
    setMessage(std::nullopt);
    return;
  }
  loading_ = true;
  message_.reset();
  refresh();
  QPointer<AccountingShareViewerPage> self(this);
  services_.store.fetchForViewer(token).onComplete([self](const Future<std::optional<AccountingShare>>& done) {
    if (!self) return;
    self->loading_ = false;
    // A fetched share starts locked, even if the same one was unlocked before the reload.
    self->texts_.reset();
    // A failed fetch and an unknown token both leave no share, and so show the same not-found
    // message.
    self->share_ = done.hasError() ? std::nullopt : done.get();
    self->setMessage(self->share_ ? std::nullopt : std::optional<std::string>(kNotFound));
  });
}

// Refusals are tested in order, and the first that applies is shown: revoked, expired, then not
// yet open. They are tested at each attempt because a share can expire while the page is open.
void AccountingShareViewerPage::unlock() {
  if (!share_ || unlocking_) return;
  const Clock& clock = services_.clock;
  if (share_->revokedAt) return setMessage("ร้านลบลิงก์นี้แล้ว");
  if (share_->isExpired(clock)) return setMessage("ลิงก์หมดอายุแล้ว");
  if (share_->isBeforeSend(clock)) {
    return setMessage("ยังไม่ถึงวันส่งข้อมูล (" + shareDateTimeText(share_->sendAt) + ")");
  }
  // The key takes a moment to derive: the button waits, the loop does not.
  unlocking_ = true;
  refresh();
  // Kept as a copy to recognise the share later, since share_ may be replaced while the key is
  // being derived.
  const std::string token = share_->token;
  QPointer<AccountingShareViewerPage> self(this);
  services_.store.unlock(*share_, password_->text().toStdString())
      .onComplete([self, token](const Future<std::optional<AccountingShareTexts>>& done) {
        if (!self) return;
        self->unlocking_ = false;
        // A share file opened meanwhile is another share.
        if (!self->share_ || self->share_->token != token) return self->refresh();
        // An error and a password that does not fit get the same message, and texts_ stays as it
        // was.
        if (done.hasError() || !done.get()) return self->setMessage("รหัสผ่านไม่ถูกต้อง");
        self->texts_ = done.get();
        self->setMessage(std::nullopt);
      });
}

// Runs in three steps: pick a file, parse it into a share, import it into the store. The page
// changes only after the import succeeds, so a failure at any step leaves the current share on
// view.
void AccountingShareViewerPage::openPack() {
  QPointer<AccountingShareViewerPage> self(this);
  services_.files.pick().onComplete([self](const Future<PickedText>& picked) {
    // A failed or cancelled pick ends here, silently.
    if (!self || picked.hasError() || !picked.get() || isBlank(*picked.get())) return;
    std::optional<AccountingShare> share;
    try {
      // With exceptions turned off, malformed text gives a discarded value. That is not an object,
      // so it meets the same error as valid JSON of another shape, such as a list.
      const auto json = Json::parse(*picked.get(), nullptr, false);
      if (!json.is_object()) throw std::runtime_error("รูปแบบไฟล์ไม่ถูกต้อง");
      share = AccountingShare::fromJson(json, self->services_.clock);
    } catch (const std::exception& error) {
      return showViewerNotice(self, qs(std::string("เปิดไฟล์ไม่สำเร็จ: ") + error.what()));
    }
    // The share is captured by copy, as the local one is gone when the import finishes.
    self->services_.store.importSharePack(*share).onComplete([self, share](const Future<void>& imported) {
      if (!self) return;
      if (imported.hasError()) {
        return showViewerNotice(self, qs("เปิดไฟล์ไม่สำเร็จ: " + errorText(imported.exception())));
      }
      self->share_ = share;
      // Texts of the share shown before must not stay beside the new one, or refresh would show
      // the new share as already unlocked.
      self->texts_.reset();
      self->setMessage(std::nullopt);
    });
  });
}

void AccountingShareViewerPage::exportFile(const std::string& kind) {
  if (!share_ || !texts_) return;
  std::string name = "tamberlo-purchase-tax.csv";
  // Points into texts_ to avoid copying a large file, so it must be used before texts_ changes.
  const std::string* text = &texts_->purchaseTaxCsv.str();
  if (kind == "receipts") {
    name = "tamberlo-sales-tax-receipts.csv";
    text = &texts_->salesReceiptsCsv.str();
  } else if (kind == "lines") {
    name = "tamberlo-sales-tax-lines.csv";
    text = &texts_->salesLinesCsv.str();
  }
  // Tiles are hidden only for empty files; this also catches one that holds nothing but white
  // space.
  if (isBlank(*text)) return showViewerNotice(this, "ไม่มีไฟล์ประเภทนี้ในลิงก์");
  // A failed or cancelled save ends silently.
  services_.files.download(name, *text);
}

}  // namespace tamberlo
