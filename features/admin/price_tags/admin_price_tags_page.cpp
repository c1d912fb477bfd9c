/*
 * Runs the page where staff choose products, set how many price tags each gets, and print them or
 * share them as a PDF. Taps, copy buttons and scans change the selection and then call rebuild,
 * which refreshes the list, summary and warnings and ends in refreshControls. Both print and share
 * go through run, which holds busy_ until the work completes and reports failures. While busy_ is
 * set, the handlers that change the selection return at once. running_ marks a print, and job_
 * keeps its progress, even after it has ended. Work that finishes later checks alive_ before
 * touching the page.
 */
#include "features/admin/price_tags/admin_price_tags_page.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/format/display_money.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/admin/price_tags/price_tag_list.hpp"
#include "features/admin/price_tags/price_tag_names.hpp"
#include "features/admin/price_tags/price_tag_print_run.hpp"
#include "features/admin/settings/devices/printer_settings_style.hpp"
#include "features/admin/settings/devices/sticker_print_progress_card.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/print/price_tags/price_tag_pdf.hpp"
#include "services/print/stickers/sticker_size_check.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_spinner.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/fields/focus_when_shown.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/pos_notice_messenger.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/scan/barcode_search_button.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

namespace style = printer_settings_style;

constexpr const char* kPriceTagNoProductNotice = "เลือกสินค้าอย่างน้อย 1 รายการ";

QString priceTagMoney(const Product& product) {
  // The promo price counts only when it is switched on and above zero: 100 with an enabled promo
  // of 80 shows 80, but with a promo of 0 it shows 100.
  const double price = product.enablePromo && product.promoPrice > 0 ? product.promoPrice : product.price;
  return qs(formatDisplayMoney(price));
}

QString rowSubtitle(const PriceTagRow& row) {
  QStringList parts;
  // The order number appears for selected rows only. A product with a blank unit and no barcode is
  // reduced to its price, and of several barcodes only the first is shown.
  if (row.selected()) parts << "ลำดับ " + QString::number(row.order);
  parts << priceTagMoney(row.product);
  if (!trimWhitespace(row.product.unit).empty()) parts << qs(row.product.unit);
  if (!row.product.barcodes.empty()) parts << qs(row.product.barcodes.front());
  return parts.join(" · ");
}

// What the page says before printing instead of printing a code no
// scanner reads; empty when every selected tag's barcode gets two whole
// printer dots a module on the label.
std::string unscannableWarning(const StickerPrinterConfig& config, const std::vector<PriceTagJob>& jobs) {
  const auto names = PriceTagPdf::unscannableProducts(config.form, jobs, PriceTagLabel::of(config));
  if (names.empty()) return {};
  // Names the first product and counts the rest: three unreadable barcodes give the first name
  // followed by "และอีก 2 สินค้า".
  std::string who = "“" + names.front() + "”";
  if (names.size() > 1) who += " และอีก " + std::to_string(names.size() - 1) + " สินค้า";
  return "บาร์โค้ดของ " + who + " ยาวเกินกว่าจะพิมพ์ให้สแกนได้บนป้าย " + config.sizeLabel() +
         " · ใช้ป้ายที่ใหญ่ขึ้นหรือปิดบาร์โค้ดในแบบฟอร์มป้ายราคา";
}

// True from preparation until a requested stop has taken effect. Any other phase counts as not
// running, which turns the stop button back into the share button.
bool runningPhase(StickerPrintPhase phase) {
  return phase == StickerPrintPhase::preparing || phase == StickerPrintPhase::connecting ||
         phase == StickerPrintPhase::printing || phase == StickerPrintPhase::stopping;
}

QToolButton* roundButton(const QString& text, const QString& tooltip) {
  auto* button = new QToolButton;
  button->setText(text);
  button->setToolTip(tooltip);
  button->setAutoRaise(true);
  button->setFixedSize(40, 40);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QToolButton* roundIconButton(MaterialIcon icon, const QString& tooltip) {
  auto* button = roundButton(QString(), tooltip);
  button->setIcon(materialIcon(icon, pos_colors::color(pos_colors::kSlate), 22));
  button->setIconSize({22, 22});
  return button;
}

}  // namespace

AdminPriceTagsPage::AdminPriceTagsPage(AdminPriceTagsPageServices services, QWidget* parent)
    : PosWorkspace(
          [] {
            // The base class takes its app bar before this page's own members exist, so the button
            // is given a name here and looked up again in the constructor body.
            auto* printer =
                makePosIconButton(materialIcon("print", pos_colors::color(pos_colors::kInk)), "ตั้งค่าเครื่องพิมพ์สติกเกอร์");
            printer->setObjectName("price_tag_printer");
            return new PosChromeAppBar(kTitle, {.actions = {printer}});
          }(),
          new QWidget, parent),
      services_(std::move(services)) {
  setObjectName("AdminPriceTagsPage");
  printer_ = appBar()->findChild<QToolButton*>("price_tag_printer");
  connect(printer_, &QToolButton::clicked, this, [this] {
    if (!busy_) services_.push("/admin/price-tags/printer");
  });
  auto* layout = new QVBoxLayout(body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(buildHeader());
  // An empty slot above the list; showCard puts the progress card of the current job here.
  cardSlot_ = new QVBoxLayout;
  cardSlot_->setContentsMargins(16, 0, 16, 8);
  layout->addLayout(cardSlot_);
  model_ = new PriceTagListModel(this);
  list_ = new PriceTagList(model_, [this](const PriceTagRow& row, bool narrow) { return buildRow(row, narrow); });
  list_->setObjectName("price_tag_list");
  layout->addWidget(list_, 1);
  empty_ = style::label("", 15, pos_colors::kSlate);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setObjectName("price_tag_empty");
  // The list and this label have the same stretch because they stand in for each other: rebuild
  // shows exactly one of them.
  layout->addWidget(empty_, 1);
  setBottomBar(buildBottomBar());

  // The listeners and the first rebuild come after all the widgets, since rebuild writes to the
  // header, the list and the bottom bar. A change in the catalog or the shop settings refreshes
  // the page the same way a tap does.
  bindToLifetime(this, services_.shared.catalog.catalogRevisionProvider.listen([this](const auto&) { rebuild(); }));
  bindToLifetime(this, services_.shared.shopSettingsProvider.listen([this](const auto&) { rebuild(); }));
  rebuild();
  focusWhenShown(search_);
}

AdminPriceTagsPage::~AdminPriceTagsPage() {
  *alive_ = false;
  // The subscription goes before the stop request, so no progress change, not even one caused by
  // that request, can call refreshControls on a page being destroyed.
  jobListener_ = {};
  // A running print only hears the stop; the run lets the job go when it ends.
  if (running_ && job_) job_->requestStop();
}

QWidget* AdminPriceTagsPage::buildHeader() {
  header_ = new QWidget;
  auto* layout = new QVBoxLayout(header_);
  layout->setContentsMargins(16, 12, 16, 8);
  layout->setSpacing(8);
  auto* searchRow = new QHBoxLayout;
  search_ = new QLineEdit;
  search_->setPlaceholderText("ค้นหาชื่อ / บาร์โค้ด");
  search_->setObjectName("price_tag_search");
  search_->setMinimumHeight(44);
  search_->addAction(materialIcon("search", pos_colors::color(pos_colors::kSlate)), QLineEdit::LeadingPosition);
  // Fires for typing only. Code that clears the field, as scanProduct and clearList do, has to
  // call rebuild itself, and it leaves the hidden products hidden.
  connect(search_, &QLineEdit::textEdited, this, [this] {
    selection_.clearHidden();
    rebuild();
  });
  // Enter treats the whole text as a barcode, which also serves scanners that type the code like a
  // keyboard and finish with Enter.
  connect(search_, &QLineEdit::returnPressed, this, [this] { scanProduct(search_->text().toStdString()); });
  searchRow->addWidget(search_, 1);
  scan_ = new BarcodeSearchButton([this](const std::string& code) { scanProduct(code); });
  searchRow->addWidget(scan_);
  layout->addLayout(searchRow);

  auto* buttons = new QHBoxLayout;
  clear_ = makePosButton(PosButtonKind::outlined, "ล้างรายการทั้งหมด");
  clear_->setObjectName("price_tag_clear_all");
  connect(clear_, &QPushButton::clicked, this, [this] { clearList(); });
  form_ = makePosButton(PosButtonKind::outlined, "แบบฟอร์มป้ายราคา");
  form_->setObjectName("price_tag_form");
  connect(form_, &QPushButton::clicked, this, [this] {
    if (!busy_) services_.push("/admin/settings/price-tag-form");
  });
  buttons->addWidget(clear_);
  buttons->addWidget(form_);
  buttons->addStretch(1);
  layout->addLayout(buttons);

  summary_ = style::label("", 14, pos_colors::kSlate);
  summary_->setObjectName("price_tag_summary");
  layout->addWidget(summary_);
  sizeCheck_ = makePosButton(PosButtonKind::text, "");
  sizeCheck_->setObjectName("price_tag_size_check");
  connect(sizeCheck_, &QPushButton::clicked, this, [this] { showSizeCheck(); });
  layout->addWidget(sizeCheck_, 0, Qt::AlignLeft);
  scanWarning_ = style::label("", 14, pos_colors::kError);
  scanWarning_->setObjectName("price_tag_scan_warning");
  scanWarning_->setWordWrap(true);
  layout->addWidget(scanWarning_);
  return header_;
}

QWidget* AdminPriceTagsPage::buildBottomBar() {
  auto* bar = new QWidget;
  bar->setObjectName("price_tag_actions");
  bar->setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(16, 8, 16, 12);
  layout->setSpacing(12);
  left_ = makePosButton(PosButtonKind::outlined, "แชร์ PDF");
  left_->setMinimumHeight(48);
  // One button serves two roles. The phase is read at the moment of the click, so the action
  // follows the job's real state and not the label last painted.
  connect(left_, &QPushButton::clicked, this, [this] {
    if (running_ && job_ && runningPhase(job_->phase())) {
      job_->requestStop();
    } else {
      share();
    }
  });
  print_ = makePosButton(PosButtonKind::filled, "พิมพ์ป้าย");
  print_->setIcon(materialIcon("print", Qt::white));
  print_->setMinimumHeight(48);
  print_->setObjectName("price_tag_print");
  connect(print_, &QPushButton::clicked, this, [this] { print(); });
  spinner_ = new PosSpinner(services_.scheduler, 18, 2, print_);
  // The spinner is a child of the button outside any layout, so it is placed by hand: at the
  // button's 48 px height, an 18 px spinner is centred vertically at (48 - 18) / 2 = 15.
  spinner_->move(14, 15);
  spinner_->hide();
  layout->addWidget(left_, 1);
  layout->addWidget(print_, 1);
  return bar;
}

// The handlers keep the count the row was built with: at 3 copies, minus asks for 2 and plus for
// 4. That holds only because setCopies ends in a rebuild, which gives the list fresh rows. The
// buttons are disabled at the limits, so a click cannot ask for a count outside them.
QWidget* AdminPriceTagsPage::copyControls(const std::string& id, int copies) {
  auto* group = new QWidget;
  auto* layout = new QHBoxLayout(group);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  auto* minus = roundButton("−", "ลดจำนวนป้าย");
  minus->setObjectName(qs("price_tag_minus_" + id));
  minus->setEnabled(!busy_ && copies > PriceTagSelection::kMinCopies);
  connect(minus, &QToolButton::clicked, this, [this, id, copies] { setCopies(id, copies - 1); });
  auto* count = style::label(QString::number(copies), 18, pos_colors::kInk, 800);
  count->setObjectName(qs("price_tag_copies_" + id));
  count->setAlignment(Qt::AlignCenter);
  count->setMinimumWidth(32);
  auto* plus = roundButton("+", "เพิ่มจำนวนป้าย");
  plus->setObjectName(qs("price_tag_plus_" + id));
  plus->setEnabled(!busy_ && copies < PriceTagSelection::kMaxCopies);
  connect(plus, &QToolButton::clicked, this, [this, id, copies] { setCopies(id, copies + 1); });
  layout->addWidget(minus);
  layout->addWidget(count);
  layout->addWidget(plus);
  return group;
}

QWidget* AdminPriceTagsPage::buildRow(const PriceTagRow& row, bool narrow) {
  // The handlers capture this copy of the id and not the row, which is only a reference for the
  // length of the call.
  const std::string id = row.product.id;
  auto* tile = new QWidget;
  tile->setObjectName(qs("price_tag_row_" + id));
  tile->setCursor(Qt::PointingHandCursor);
  auto* layout = new QHBoxLayout(tile);
  layout->setContentsMargins(16, 8, 8, 8);
  layout->setSpacing(8);
  auto* check = new QCheckBox;
  check->setChecked(row.selected());
  check->setEnabled(!busy_);
  check->setObjectName(qs("price_tag_check_" + id));
  connect(check, &QCheckBox::clicked, this, [this, id] { toggle(id); });
  layout->addWidget(check, 0, Qt::AlignTop);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = new ElidedLabel(qs(row.product.name), 2);
  QFont bold = name->font();
  bold.setBold(true);
  bold.setPixelSize(15);
  name->setFont(bold);
  texts->addWidget(name);
  texts->addWidget(style::label(rowSubtitle(row), 13, pos_colors::kSlate));
  // A narrow row has no room beside the name, so the copy controls go under the texts; a wide row
  // puts them next to the trash button below.
  if (row.selected() && narrow) texts->addWidget(copyControls(id, row.copies), 0, Qt::AlignLeft);
  layout->addLayout(texts, 1);

  auto* trash = roundIconButton(MaterialIcon("delete_outline"), "ลบออกจากรายการทำป้าย");
  trash->setObjectName(qs("price_tag_remove_" + id));
  trash->setEnabled(!busy_);
  connect(trash, &QToolButton::clicked, this, [this, id] { removeProduct(id); });
  if (row.selected() && !narrow) {
    auto* group = new QWidget;
    group->setFixedWidth(160);
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->addWidget(copyControls(id, row.copies));
    groupLayout->addWidget(trash);
    layout->addWidget(group);
  } else {
    layout->addWidget(trash);
  }
  // A tap anywhere else on the row toggles it.
  auto* tap = new QPushButton(tile);
  tap->setFlat(true);
  setPosBoxLook(tap, posPanelLook(pos_colors::kClear, 0));
  tap->setEnabled(!busy_);
  // Created last, the button would lie on top of everything; lowered, it leaves the check box,
  // copy and trash buttons their own clicks.
  tap->lower();
  tap->setObjectName(qs("price_tag_tap_" + id));
  connect(tap, &QPushButton::clicked, this, [this, id] { toggle(id); });
  // The button is in no layout, so its size is fixed by hand. The 2000 px width overshoots on
  // purpose, as the tile clips it, and the height grows from 76 to 120 when the copy controls take
  // a line of their own.
  tap->resize(QSize(2000, narrow && row.selected() ? 120 : 76));
  return tile;
}

void AdminPriceTagsPage::notice(const QString& text) {
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain(text));
}

// All three conditions matter: job_ outlives its print so the card can show the outcome, and the
// phase can reach its end before running_ is lowered.
bool AdminPriceTagsPage::jobActive() const { return running_ && job_ && runningPhase(job_->phase()); }

// Recomputes everything shown from the selection, the search text, the catalog and the settings.
// Call it after a change to any of them; it may run at any time, also during a print.
void AdminPriceTagsPage::rebuild() {
  const CatalogIndex& index = services_.shared.catalog.catalogIndexProvider();
  const std::string query = search_->text().toStdString();
  model_->setRows(selection_.rows(index, query));
  const bool blank = trimWhitespace(query).empty();
  const bool none = model_->rowCount() == 0;
  list_->setVisible(!none);
  empty_->setVisible(none);
  // Three reasons for an empty list: nothing was searched, the matches may have been removed from
  // the list by the user, or no product fits the search.
  if (none) {
    empty_->setText(blank ? "ค้นหาหรือยิงบาร์โค้ดเพื่อเพิ่มสินค้าทำป้าย"
                    : selection_.hasHidden() ? "ลบรายการทำป้ายแล้ว · ค้นหาใหม่หรือยิงบาร์โค้ดเพื่อเพิ่มสินค้า"
                                             : "ไม่พบสินค้า");
  }
  const StickerPrinterConfig& config = services_.shared.shopSettingsProvider.value().stickerPrinter;
  const QString size = qs(config.sizeLabel());
  // With nothing selected the summary is a hint with the label size and layout; otherwise it gives
  // the numbers of products and labels.
  summary_->setText(selection_.selectedCount() == 0
                        ? "แตะสินค้าเพื่อเลือกทำป้าย · " + size + " · " + priceTagLayoutName(config.form.layout)
                        : "เลือก " + QString::number(selection_.selectedCount()) + " สินค้า · " +
                              QString::number(selection_.labelCount()) + " ป้าย · " + size);
  const StickerSizeCheck check = StickerSizeCheck::evaluate(config);
  sizeCheck_->setText(check.ok ? "ตรวจค่าขนาดป้ายผ่าน · " + size : "ตรวจค่าขนาดป้ายไม่ผ่าน");
  sizeCheck_->setIcon(check.ok
                          ? materialIcon(MaterialIcon("check_circle"), pos_colors::color(pos_colors::kSuccess), 18)
                          : materialIcon(MaterialIcon("error_outline"), pos_colors::color(pos_colors::kError), 18));
  // Worked out on every rebuild, so the warning is visible before anyone presses print; print
  // checks again and refuses.
  const std::string warning = unscannableWarning(config, selection_.jobs(index));
  scanWarning_->setText(qs(warning));
  scanWarning_->setVisible(!warning.empty());
  refreshControls();
}

// Sets only what depends on busy_, the job and the selection, and leaves the list rows alone. That
// lets the job's progress listener call it directly instead of rebuild.
void AdminPriceTagsPage::refreshControls() {
  // A finished job also counts, so its card can be cleared away when nothing is selected any more.
  const bool something = selection_.hasPinnedOrSelected() || !search_->text().isEmpty() || job_;
  printer_->setEnabled(!busy_);
  // Tied to running_ and not to busy_: a print hides the header, while sharing a PDF only disables
  // its controls.
  header_->setVisible(!running_);
  search_->setEnabled(!busy_);
  scan_->setEnabled(!busy_);
  clear_->setEnabled(!busy_ && something);
  form_->setEnabled(!busy_);
  sizeCheck_->setEnabled(!busy_);
  list_->setEnabled(!busy_);
  const bool canAct = !busy_ && selection_.selectedCount() > 0;
  // The object name changes along with the role, so whatever looks the button up by name finds the
  // stop or the share button, never both.
  if (jobActive()) {
    left_->setText(job_->stopRequested() ? "กำลังหยุด…" : "หยุดพิมพ์");
    left_->setObjectName("sticker_stop_print");
    left_->setEnabled(job_->canStop());
  } else {
    left_->setText("แชร์ PDF");
    left_->setObjectName("price_tag_share");
    left_->setEnabled(canAct);
  }
  print_->setEnabled(canAct);
  // While busy, "กำลังพิมพ์…" needs an active job; sharing, or a print whose phase has already
  // ended, reads "กำลังสร้าง…".
  print_->setText(!busy_ ? "พิมพ์ป้าย" : jobActive() ? "กำลังพิมพ์…" : "กำลังสร้าง…");
  print_->setIcon(busy_ ? QIcon() : materialIcon("print", Qt::white));
  spinner_->setVisible(busy_);
}

void AdminPriceTagsPage::showCard() {
  if (card_) {
    // Hidden at once, because deleteLater leaves the old card alive until the event loop runs and
    // it would stand beside the new one.
    card_->hide();
    card_->deleteLater();
  }
  // With no job the slot stays empty; clearList resets job_ first and relies on this to remove the
  // card.
  if (!job_) return;
  card_ = new StickerPrintProgressCard(job_);
  cardSlot_->addWidget(card_);
}

void AdminPriceTagsPage::showSizeCheck() {
  if (busy_) return;
  // A copy, so the dialog's text and its verdict describe the same settings.
  const StickerPrinterConfig config = services_.shared.shopSettingsProvider.value().stickerPrinter;
  const StickerSizeCheck check = StickerSizeCheck::evaluate(config);
  showFormDialog<bool>(this, [config, check]() -> QWidget* {
    auto* text = style::label(
        qs("ขนาดที่ตั้งไว้: " + config.sizeLabel() + "\n" + check.message +
           "\n\nตรวจตามค่าที่ตั้งไว้ ยังไม่ได้อ่านขนาดสติกเกอร์จริงจากเครื่อง · ตั้งขนาดในแบบฟอร์มให้ตรงกับม้วน และปรับเซ็นเซอร์ / "
           "Calibration ตามคู่มือเครื่อง"),
        15, pos_colors::kInk);
    auto* frame = new PosDialogFrame(check.ok ? "ตรวจค่าขนาดป้ายผ่าน" : "ตรวจค่าขนาดป้ายไม่ผ่าน", text);
    frame->addButton("ปิด");
    return frame;
  });
}

void AdminPriceTagsPage::toggle(const std::string& id) {
  // The selection stays frozen during a print or share, whatever widget or scanner the call came
  // from.
  if (busy_) return;
  selection_.toggle(id);
  rebuild();
}

void AdminPriceTagsPage::setCopies(const std::string& id, int copies) {
  if (busy_) return;
  selection_.setCopies(id, copies);
  rebuild();
}

void AdminPriceTagsPage::removeProduct(const std::string& id) {
  if (busy_) return;
  selection_.remove(id);
  rebuild();
}

void AdminPriceTagsPage::scanProduct(const std::string& code) {
  if (busy_) return;
  // An unknown code only brings up the notice. The field is cleared and focused again either way,
  // so the next scan starts from an empty text.
  if (!selection_.scan(services_.shared.catalog.catalogIndexProvider(), code)) notice("ไม่พบสินค้าสำหรับบาร์โค้ดนี้");
  search_->clear();
  search_->setFocus();
  rebuild();
}

void AdminPriceTagsPage::clearList() {
  if (busy_) return;
  search_->clearFocus();
  selection_.clear();
  search_->clear();
  // The listener is dropped before its job, and showCard comes after the reset because it reads
  // job_.
  jobListener_ = {};
  job_.reset();
  showCard();
  rebuild();
  list_->scrollToTop();
}

// Runs one print or share at a time. With no tags to make it shows a notice and returns without
// calling the action, so an empty action is acceptable in that case only. Otherwise it sets busy_,
// redraws the page as locked, starts the action and unlocks when the future completes.
void AdminPriceTagsPage::run(std::function<Future<void>()> action) {
  if (busy_) return;
  if (selection_.jobs(services_.shared.catalog.catalogIndexProvider()).empty()) {
    notice(kPriceTagNoProductNotice);
    return;
  }
  search_->clearFocus();
  busy_ = true;
  rebuild();
  std::weak_ptr<bool> alive = alive_;
  Future<void> done;
  try {
    done = action();
  } catch (...) {
    // An action that throws before returning a future is turned into a failed one, so a single
    // handler reports the failure and releases the lock.
    done = Future<void>::error(std::current_exception());
  }
  done.onComplete([this, alive](const Future<void>& finished) {
    // Checked before anything else: the page may have been closed while the work went on, and then
    // no member may be touched.
    if (alive.expired()) return;
    if (finished.hasError()) {
      try {
        finished.get();
      } catch (const std::exception& e) {
        notice(QString("ทำป้ายไม่สำเร็จ: ") + qs(e.what()));
      }
    }
    // Reached after success and after a reported failure alike, so a failed print leaves the page
    // usable.
    busy_ = false;
    rebuild();
  });
}

void AdminPriceTagsPage::share() {
  if (busy_) return;
  // The settings and jobs are copied up front, so the PDF is made from what was chosen at the
  // click.
  const ShopSettings settings = services_.shared.shopSettingsProvider.value();
  const auto jobs = selection_.jobs(services_.shared.catalog.catalogIndexProvider());
  run([this, settings, jobs]() -> Future<void> {
    const StickerPrinterConfig& config = settings.stickerPrinter;
    return PriceTagPdf::share(services_.scheduler, services_.fileDialogs, config.form, jobs, PriceTagLabel::of(config),
                              settings)
        .then([](const std::optional<std::string>&) {});
  });
}

void AdminPriceTagsPage::print() {
  if (busy_) return;
  const auto jobs = selection_.jobs(services_.shared.catalog.catalogIndexProvider());
  if (jobs.empty()) {
    // run finds the same empty selection and shows its notice before it would call the action, so
    // none is given.
    run({});
    return;
  }
  const ShopSettings settings = services_.shared.shopSettingsProvider.value();
  const StickerPrinterConfig& config = settings.stickerPrinter;
  const StickerSizeCheck check = StickerSizeCheck::evaluate(config);
  // The size and barcode checks come before any state changes, so a refusal leaves the previous
  // job and its card as they were.
  if (!check.ok) {
    notice(qs(check.message));
    return;
  }
  if (const std::string warning = unscannableWarning(config, jobs); !warning.empty()) {
    notice(qs(warning));
    return;
  }
  auto job =
      std::make_shared<StickerPrintJob>(priceTagCountKind(config), PriceTagSelection::labels(jobs), config.sizeLabel());
  // Assigning the new subscription replaces the one to the previous job, whose progress no longer
  // concerns the buttons.
  jobListener_ = job->listen([this] { refreshControls(); });
  job_ = job;
  list_->scrollToTop();
  // Raised before run, whose first rebuild then already hides the header. Only printRun lowers it
  // again, so run must not turn the call down here; the busy and empty cases were both ruled out
  // above.
  running_ = true;
  showCard();
  run([this, settings, jobs, job] { return printRun(settings, jobs, job); });
}

// A coroutine that may outlast both its caller and the page. It therefore takes its arguments by
// value and picks up the weak alive_ reference before the first suspension.
Future<void> AdminPriceTagsPage::printRun(ShopSettings settings, std::vector<PriceTagJob> jobs,
                                          std::shared_ptr<StickerPrintJob> job) {
  std::weak_ptr<bool> alive = alive_;
  const PriceTagPrintRunServices services{services_.scheduler, services_.niimbot, services_.direct,
                                          services_.printDialog};
  std::optional<std::string> message;
  std::exception_ptr failure;
  try {
    message = co_await runPriceTagPrint(services, std::move(settings), std::move(jobs), job);
  } catch (...) {
    // The failure is held back so that running_ is lowered first, whatever the outcome.
    failure = std::current_exception();
  }
  if (!alive.expired()) {
    // No refresh is needed here: the completion handler in run rebuilds the page right after.
    running_ = false;
    if (message) notice(qs(*message));
  }
  // Passed on to run, which shows the notice, or drops it quietly when the page is gone.
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tamberlo
