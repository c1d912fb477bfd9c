/*
 * Shows a shop's support cases as searchable, filterable cards and opens the dialog and pages that
 * report, follow or read one. Store changes, typing, filter taps and session changes all end in
 * rebuild(), which redraws the chips, the error row and the list from the store's present state.
 * followShop() also asks the store to load when the shop id differs from the last one. The pages
 * opened from here borrow this page's store, and callbacks that may run late hold a weak copy of
 * alive_ to find out whether the page still exists.
 */
#include "features/admin/support/system_support_page.hpp"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/demo_shop.hpp"
#include "features/admin/support/support_case_page.hpp"
#include "features/admin/support/support_case_text.hpp"
#include "features/admin/support/support_report_page.hpp"
#include "features/hub/till_shared_state.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/controls/pos_record_tile.hpp"
#include "ui/controls/pos_spinner.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/frames/demo_restricted_page.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// Plain text format matters because case titles pass through here: markup in a title is shown as
// typed instead of being rendered.
QLabel* supportText(const QString& text, int size, int weight, QRgb color = pos_colors::kInk) {
  auto* label = new PosWrappedLabel(text);
  label->setTextFormat(Qt::PlainText);
  PosTheme::thai(pos_colors::color(color), size, weight).applyTo(label);
  return label;
}

// A missing key and a value that is not a string both read as empty, so an incomplete record still
// gets a card instead of throwing.
std::string supportField(const nlohmann::ordered_json& item, const char* key) {
  const auto found = item.find(key);
  return found != item.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

// The demo check comes before the page is built, so makeStore() is not called for a demo shop.
QWidget* SystemSupportPage::forSession(SystemSupportPageServices services) {
  if (DemoShop::isDemo(services.shared.sessionStoreId())) return new DemoRestrictedPage("ส่งเรื่องถึงทีมงาน");
  return new SystemSupportPage(std::move(services));
}

// The base class is built first, so the app bar copies services.leave before the services are
// moved into s_. store_ then comes from s_, not from the moved-from parameter.
SystemSupportPage::SystemSupportPage(SystemSupportPageServices services, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("แจ้งปัญหาการใช้งานระบบ POS", {.onBack = services.leave}), new QWidget, parent),
      s_(std::move(services)),
      store_(s_.makeStore()) {
  setObjectName("SystemSupportPage");
  auto* column = new QVBoxLayout(body());
  column->setContentsMargins(16, 12, 16, 0);
  column->setSpacing(8);
  column->addWidget(supportText("แจ้งปัญหา TAMBERLO ให้ทีมงานตรวจสอบ และติดตามผลการแก้ไข", 15, 600));
  column->addWidget(
      supportText("แสดงเคสที่แจ้งหรือติดตามจากเครื่องนี้ ใช้รหัสติดตามเพื่อเปิดเคสบนเครื่องอื่น", 12, 400, pos_colors::kSlate));
  auto* trackButton = makePosButton(PosButtonKind::text, "ติดตามด้วยรหัส");
  trackButton->setObjectName("support_track");
  connect(trackButton, &QPushButton::clicked, this, [this] { track(); });
  column->addWidget(trackButton, 0, Qt::AlignLeft);
  search_ = new QLineEdit;
  search_->setObjectName("support_search");
  search_->setPlaceholderText("ค้นหาเรื่องที่แจ้ง");
  search_->setMinimumHeight(44);
  search_->addAction(materialIcon("search", pos_colors::color(pos_colors::kSlate), 20), QLineEdit::LeadingPosition);
  connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
  column->addWidget(search_);
  auto* chipScroll = new QScrollArea;
  chipScroll->setFrameShape(QFrame::NoFrame);
  // The chips keep their own width and scroll sideways.
  chipScroll->setWidgetResizable(false);
  chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chips_ = new QWidget;
  new QHBoxLayout(chips_);
  chips_->layout()->setContentsMargins(0, 0, 0, 0);
  chipScroll->setWidget(chips_);
  column->addWidget(chipScroll);
  auto* errorRow = new QHBoxLayout;
  error_ = supportText("", 12, 400, pos_colors::kError);
  error_->setObjectName("support_error");
  retry_ = makePosButton(PosButtonKind::text, "ส่งซ้ำ");
  retry_->setObjectName("support_retry");
  connect(retry_, &QPushButton::clicked, this, [this] { store_->retryPending(); });
  errorRow->addWidget(error_, 1);
  errorRow->addWidget(retry_);
  column->addLayout(errorRow);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* listBox = new QWidget;
  list_ = new QVBoxLayout(listBox);
  // The 88 pixels below the last card are more than the 48 pixel minimum height of the floating
  // report button.
  list_->setContentsMargins(0, 0, 0, 88);
  list_->setSpacing(8);
  scroll->setWidget(listBox);
  column->addWidget(scroll, 1);
  report_ = makePosButton(PosButtonKind::filled, "แจ้งปัญหาการใช้งาน");
  report_->setObjectName("support_report");
  report_->setMinimumHeight(48);
  connect(report_, &QPushButton::clicked, this, [this] { report(); });
  setFloatingActionButton(report_);
  // Listening starts after the widgets exist because rebuild() uses the chips, error row, list and
  // report button without null checks. The closing followShop() requests the first load and draws
  // the first state.
  watches_.push_back(store_->listen([this] { rebuild(); }));
  watches_.push_back(s_.shared.sessionProvider.listen([this](const auto&) { followShop(); }));
  followShop();
}

SystemSupportPage::~SystemSupportPage() {
  *alive_ = false;
  // The subscriptions go before the store is disposed, so a change reported during dispose()
  // cannot call rebuild() on a page being torn down.
  watches_.clear();
  store_->dispose();
}

// Loads only when the shop id changes: sessions for shops A, A and B in turn cause two loads.
// loadedShop_ starts without a value, which differs even from an empty id, so the first call
// requests a load too. The redraw happens either way, since the report button depends on the
// session.
void SystemSupportPage::followShop() {
  const std::string shop = s_.shared.sessionStoreId();
  if (loadedShop_ != shop) {
    loadedShop_ = shop;
    std::weak_ptr<bool> alive = alive_;
    // Posting lets the constructor or the session notification finish before the load starts. The
    // page may be deleted in between, so the task checks the weak flag before it touches store_.
    s_.scheduler.post([this, alive, shop] {
      if (alive.lock()) store_->load(shop);
    });
  }
  rebuild();
}

void SystemSupportPage::setFilter(std::optional<std::string> filter) {
  filter_ = std::move(filter);
  rebuild();
}

// Rebuilds the chips and cards from scratch on each call instead of patching them. It reads the
// search text, filter_, the session and the store, so callers change their state first and then
// call this.
void SystemSupportPage::rebuild() {
  report_->setEnabled(!s_.shared.sessionStoreId().empty());
  auto* chipRow = static_cast<QHBoxLayout*>(chips_->layout());
  while (QLayoutItem* item = chipRow->takeAt(0)) {
    // A chip's click leads here through setFilter(), so the chip being removed may still be
    // emitting its signal. deleteLater() keeps it alive until control is back in the event loop; a
    // direct delete would destroy the sender.
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  // No value stands for "show everything", and "pending" is put in front of the entries that
  // supportStatuses() supplies.
  std::vector<std::pair<std::optional<std::string>, QString>> choices{{std::nullopt, "ทั้งหมด"}, {"pending", "รอส่ง"}};
  for (const auto& [key, label] : supportStatuses()) choices.emplace_back(key, label);
  for (const auto& [key, label] : choices) {
    auto* chip = new PosChip(label);
    // The choice without a value is named support_chip_all, while "pending" becomes
    // support_chip_pending.
    chip->setObjectName(QString::fromStdString("support_chip_" + key.value_or("all")));
    chip->setCheckable(true);
    // Two empty optionals compare equal, so the first chip is the checked one while no filter is
    // set.
    chip->setChecked(filter_ == key);
    connect(chip, &QAbstractButton::clicked, this, [this, key] { setFilter(key); });
    chipRow->addWidget(chip);
  }
  // The scroll area does not resize its content, so the row must be sized by hand after the chips
  // change.
  chips_->adjustSize();
  // The parent of chips_ is the scroll area's viewport and the next parent is the scroll area
  // itself. Its height is pinned to the row, so wrapping chips_ in another widget would make this
  // line resize the wrong one.
  chips_->parentWidget()->parentWidget()->setFixedHeight(chips_->height());
  const auto& error = store_->error();
  error_->setText(error ? QString::fromStdString(*error) : QString());
  error_->setVisible(error.has_value());
  retry_->setVisible(error.has_value());
  while (QLayoutItem* item = list_->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  // While the store is loading, the spinner replaces the cards, so the empty-list text cannot
  // appear before the load has ended.
  if (store_->loading()) {
    list_->addWidget(new PosSpinner(s_.scheduler, 28, 3), 0, Qt::AlignHCenter);
  } else {
    const auto cases = filterSupportCases(store_->items(), filter_, search_->text());
    if (cases.empty()) {
      auto* empty = supportText("ยังไม่มีเคสในรายการนี้\nกด “แจ้งปัญหาการใช้งาน” เพื่อส่งให้แอดมิน", 14, 600, pos_colors::kSlate);
      empty->setObjectName("support_empty");
      empty->setAlignment(Qt::AlignCenter);
      list_->addWidget(empty);
    }
    for (const auto& item : cases) list_->addWidget(caseCard(item));
  }
  // The stretch keeps a short list at the top. The next rebuild removes it with the cards, as a
  // layout item that has no widget.
  list_->addStretch();
}

// Builds one card from a record. A status other than "resolved", including a missing one, gets the
// person icon.
QWidget* SystemSupportPage::caseCard(const nlohmann::ordered_json& item) {
  const bool resolved = supportField(item, "status") == "resolved";
  auto* icon = new QLabel;
  icon->setObjectName(resolved ? "support_icon_resolved" : "support_icon_agent");
  icon->setPixmap(
      materialIcon(resolved ? MaterialIcon("check") : MaterialIcon("person"), pos_colors::color(pos_colors::kBrand), 26)
          .pixmap(26, 26));
  QString second = supportCaseLabel(item) + " · " + supportWhen(supportField(item, "updatedAt")) + "\n" +
                   supportCategoryLabel(supportField(item, "category"));
  if (!supportField(item, "adminReply").empty()) second += " · มีข้อความจากแอดมิน";
  auto* title = supportText(QString::fromStdString(supportField(item, "title")), 15, 800);
  // Limits the title to two lines and a little slack: with a line spacing of 20 the limit is 44.
  // supportText() has already applied the font, so the metrics are those of the text as drawn.
  title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 4);
  auto* subtitle = supportText(second, 12, 400, pos_colors::kSlate);
  subtitle->setObjectName("support_case_subtitle");
  // The tap handler keeps its own copy of the key, because the record belongs to a list that is
  // local to rebuild().
  const std::string key = supportField(item, "key");
  auto* tile = new PosRecordTile(
      {.leading = icon,
       .title = title,
       .subtitle = subtitle,
       .trailing = new MaterialIconView(MaterialIcon("chevron_right"), pos_colors::color(pos_colors::kSlate), 22),
       .onTap = [this, key] { openCase(key); }});
  tile->setObjectName(QString::fromStdString("support_case_" + key));
  return tile;
}

void SystemSupportPage::openCase(const std::string& key) {
  // The case page works on this page's store rather than a new one, so both see the same cases.
  pushPosPage<bool>(this, [this, key] { return new SupportCasePage(*store_, key); });
}

void SystemSupportPage::notice(const QString& text) const {
  // Without a notice host above this page the message is dropped.
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain(text));
}

// Asks for a tracking key, then has the store follow that case. Both the dialog and the store may
// answer after the page has closed, so each callback checks the weak flag before using this.
void SystemSupportPage::track() {
  std::weak_ptr<bool> alive = alive_;
  showFormDialog<std::string>(this, [] {
    auto* field = new QLineEdit;
    field->setObjectName("support_track_key");
    field->setPlaceholderText("วางรหัสติดตามส่วนตัว");
    field->setMaxLength(64);
    field->setMinimumWidth(320);
    auto* frame = new PosDialogFrame("ติดตามเคสจากเครื่องอื่น", field);
    frame->setObjectName("support_track_dialog");
    frame->addButton("ยกเลิก");
    // The answer is wrapped as a std::string, the type showFormDialog is asked for here; the trim
    // drops spaces picked up when pasting.
    frame->addButton("ติดตาม", [field] { return std::any(field->text().trimmed().toStdString()); });
    return frame;
  }).onComplete([this, alive](const Future<std::optional<std::string>>& answer) {
    // An answer without a value means that no key was given, so nothing is sent to the store.
    if (!alive.lock() || answer.hasError() || !answer.get()) return;
    store_->track(*answer.get()).onComplete([this, alive](const Future<void>& tracked) {
      // Only a failure is announced here, with one text for an unknown case and a lost connection.
      if (alive.lock() && tracked.hasError()) notice("ไม่พบเคสของร้านนี้ หรือเชื่อมต่อไม่ได้");
    });
  });
}

void SystemSupportPage::report() {
  // The button is disabled without a shop, but report() is public and can be called directly, so
  // it checks again.
  if (s_.shared.sessionStoreId().empty()) return;
  const auto& session = s_.shared.sessionProvider.value();
  // The name is copied now, so the form does not depend on the session staying in place while the
  // page opens.
  const std::string storeName = session ? session->storeName : std::string();
  pushPosPage<bool>(this, [this, storeName] { return new SupportReportPage(*store_, storeName); });
}

}  // namespace tamberlo
