/*
 * Shows the linked packs as cards and runs the add, edit, unlink and break actions on them. Search
 * text, filter chips and catalogue revisions all lead to rebuild, which recomputes rows_ and lets
 * the list build its cards from it. The actions are coroutines that wait for a page or dialog,
 * call the pack service and show the text it returns. Since the page can be destroyed during such
 * a wait, they keep a weak pointer to alive_ and check it before touching the page again.
 */
#include "features/admin/stock/pack_stock_page.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "features/admin/stock/pack_link_sheet.hpp"
#include "features/admin/stock/pack_qty_field.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/state/qt_subscription.hpp"
#include "platform/time/clock.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"
#include "services/stock_levels/stock_ledger.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/lazy_row_list.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_choice_chip.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/fields/focus_when_shown.hpp"
#include "ui/frames/pos_editor_page.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/pos_notice_messenger.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/scan/barcode_search_button.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_text_style.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr int kPackCardHeight = 152;

// The Ignored width policy keeps a long text from widening the card or page; the label takes the
// width it is given and wraps inside it.
QLabel* packLine(const QString& text, int size = 14, QRgb colour = pos_colors::kInk, int weight = 400) {
  auto* label = new PosWrappedLabel(text);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  PosTextStyle{.color = pos_colors::color(colour), .pixelSize = size, .weight = weight}.applyTo(label);
  return label;
}

// How many packs to break; none when the page is closed without "แตก".
Future<std::optional<double>> askPacksToBreak(QWidget* context, const PackLinkRow& row) {
  // The row is captured by value, so the builder does not depend on the caller's row still
  // existing.
  return pushPosPage<double>(context, [row]() -> QWidget* {
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->addWidget(posWrappedLabel("แปลง “" + qs(row.pack.name) + "” → “" + qs(row.piece.name) + "”\n1 " +
                                          qs(row.pack.unit) + " = " + qs(packQty(row.pack.packQty)) + " " +
                                          qs(row.piece.unit),
                                      15, pos_colors::kInk));
    layout->addWidget(posWrappedLabel("จำนวน" + qs(row.pack.unit) + " ที่จะแตก", 14, pos_colors::kInk, 700));
    QLineEdit* field = makePackQtyField("1");
    field->setObjectName("packBreakQty");
    layout->addWidget(field);
    layout->addStretch(1);
    focusAndSelectWhenShown(field);
    QPushButton* cancel = makePosButton(PosButtonKind::text, "ยกเลิก");
    QPushButton* confirm = makePosButton(PosButtonKind::filled, "แตก");
    confirm->setObjectName("packBreakConfirm");
    QObject::connect(cancel, &QPushButton::clicked, body, [body] {
      if (auto* navigator = PosNavigator::of(body)) navigator->pop();
    });
    QObject::connect(confirm, &QPushButton::clicked, body, [body, field] {
      // The result is a double, as pushPosPage<double> expects. Blank text pops 0, which is a
      // value and so differs from the empty result that cancel gives.
      if (auto* navigator = PosNavigator::of(body)) navigator->pop(std::any(packQtyOf(field)));
    });
    return new PosEditorPage("แตกแพ็ค / แตกกล่อง", body, {cancel, confirm}, false);
  });
}

}  // namespace

// The app bar with its "add" action, made before the page holds it.
static QWidget* packStockAppBar(const std::function<void()>& back) {
  // The button has no icon and shows "+" as its text; the constructor finds it again by its object
  // name.
  QToolButton* add = makePosIconButton(QIcon(), "เพิ่มการผูก");
  add->setObjectName("packAddLink");
  add->setText("+");
  return new PosChromeAppBar(AdminPackStockPage::kTitle, {.onBack = back, .actions = {add}});
}

// The base class is initialised first, so services.back is copied into the app bar before services
// is moved into services_. Swapping that order would hand the bar an emptied callback.
AdminPackStockPage::AdminPackStockPage(PackStockPageServices services, QWidget* parent)
    : PosWorkspace(packStockAppBar(services.back), new QWidget, parent), services_(std::move(services)) {
  setObjectName("AdminPackStockPage");
  // The app bar was built before this object existed, so its button is connected here. The name
  // must match the one set in packStockAppBar, or findChild returns null.
  connect(appBar()->findChild<QToolButton*>("packAddLink"), &QToolButton::clicked, this, [this] { openAddLink(); });
  auto* layout = new QVBoxLayout(body());
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(8);

  auto* searchRow = new QHBoxLayout;
  search_ = new QLineEdit;
  search_->setObjectName("packSearch");
  search_->setPlaceholderText("ค้นหาชื่อสินค้า / บาร์โค้ด");
  search_->setClearButtonEnabled(true);
  searchRow->addWidget(search_, 1);
  // A scanned code only replaces the search text; the textChanged connection below then filters
  // the list, as for typed text.
  auto* scan = new BarcodeSearchButton([this](const std::string& code) { search_->setText(qs(code)); });
  searchRow->addWidget(scan);
  layout->addLayout(searchRow);
  connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });

  auto* chips = new QHBoxLayout;
  // Chips are stored in kPackFilters order, which equals the enum's numeric order. Both chip() and
  // rebuild index chips_ by the enum value, so box must stay at position 3 in both.
  for (const PackFilter filter : kPackFilters) {
    QPushButton* chip = makePosChoiceChip(packFilterLabel(filter));
    chip->setObjectName(QString("packFilter%1").arg(static_cast<int>(filter)));
    connect(chip, &QPushButton::clicked, this, [this, filter] { setFilter(filter); });
    chips_.push_back(chip);
    chips->addWidget(chip);
  }
  chips->addStretch(1);
  layout->addLayout(chips);
  layout->addWidget(
      posWrappedLabel("ขายลัง/แพ็ค/กล่องแล้ว ระบบหักสต็อกชิ้นตามจำนวนที่ผูก · กด “แตกแพ็ค” เพื่อแปลงสต็อก", 13, pos_colors::kSlate));

  list_ = new LazyRowList(kPackCardHeight, [this](int row) { return buildCard(row); });
  list_->setObjectName("packList");
  empty_ = packLine("ยังไม่มีการผูกสต็อก\nกด “ผูกสต็อก” เพื่อเชื่อม ลัง/แพ็ค/กล่อง กับชิ้น", 15, pos_colors::kSlate);
  empty_->setObjectName("packEmpty");
  empty_->setAlignment(Qt::AlignCenter);
  stack_ = new QStackedWidget;
  // The order of these two calls matters: rebuild shows index 0 for the list and index 1 for the
  // empty message.
  stack_->addWidget(list_);
  stack_->addWidget(empty_);
  layout->addWidget(stack_, 1);

  fab_ = makePosButton(PosButtonKind::filled, "ผูกสต็อก");
  fab_->setObjectName("packFab");
  fab_->setMinimumHeight(48);
  setFloatingActionButton(fab_);
  connect(fab_, &QPushButton::clicked, this, [this] { openAddLink(); });

  // The subscription is tied to this page because its callback uses the page's widgets. A saved
  // link shows up here once the catalogue revision changes, since saveLink itself does not
  // rebuild.
  bindToLifetime(this, services_.shared.catalog.catalogRevisionProvider.listen([this](const auto&) { rebuild(); }));
  // The first fill comes last because rebuild uses the search field, chips, list and stack without
  // null checks.
  rebuild();
}

// Actions still waiting hold only weak pointers, and a sheet's callback may briefly lock one, so
// the flag is cleared as well as released.
AdminPackStockPage::~AdminPackStockPage() { *alive_ = false; }

// An empty text means there is nothing to tell, and without a messenger above the page the text is
// dropped.
void AdminPackStockPage::notice(const std::string& text) {
  if (text.empty()) return;
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain(qs(text)));
}

void AdminPackStockPage::setFilter(PackFilter filter) {
  filter_ = filter;
  rebuild();
}

void AdminPackStockPage::rebuild() {
  // The rows are snapshots with the ledger stock of this moment; the cards show those figures
  // until the next rebuild.
  rows_ = packLinks(services_.shared.catalog.catalogIndexProvider(), services_.ledger, filter_,
                    search_->text().toStdString());
  // Checked states are derived from filter_ each time, so the chips also agree with it when
  // setFilter is called from code.
  for (size_t i = 0; i < chips_.size(); ++i) chips_[i]->setChecked(static_cast<size_t>(filter_) == i);
  // rows_ has to be replaced before this call, because buildCard reads it by row number.
  list_->showRows(static_cast<int>(rows_.size()));
  stack_->setCurrentIndex(rows_.empty() ? 1 : 0);
}

QWidget* AdminPackStockPage::buildCard(int index) {
  // The row is copied because the next rebuild replaces rows_. The button handlers below copy it
  // again, so a tap acts on the pack shown on its card and not on whatever later sits at this
  // index.
  const PackLinkRow row = rows_[static_cast<size_t>(index)];
  auto* holder = new QWidget;
  auto* outer = new QVBoxLayout(holder);
  outer->setContentsMargins(0, 4, 0, 6);
  auto* card = new QFrame;
  card->setObjectName("packCard");
  setPosBoxLook(card, posCardLook(14));
  outer->addWidget(card);
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(12, 8, 8, 8);
  layout->setSpacing(4);

  auto* first = new QHBoxLayout;
  auto* badge = new QLabel(qs(row.pack.unit));
  setPosBoxLook(badge, posPanelLook(pos_colors::kBrandPale, 8).withPadding({8, 2, 8, 2}));
  PosTheme::thai(pos_colors::color(pos_colors::kBrandDeep), std::nullopt, 700).applyTo(badge);
  first->addWidget(badge, 0, Qt::AlignTop);
  auto* name = new ElidedLabel(qs(row.pack.name), 2);
  PosTextStyle{.color = pos_colors::color(pos_colors::kInk), .pixelSize = 15, .weight = 700}.applyTo(name);
  // The name's own width is ignored, so it takes what the badge and buttons leave and a long one
  // is elided instead of pushing them out.
  name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  first->addWidget(name, 1);
  QPushButton* edit = makePosButton(PosButtonKind::text, "แก้ไข");
  edit->setObjectName(qs("packEdit_" + row.pack.id));
  edit->setToolTip("แก้ไข");
  QPushButton* remove = makePosButton(PosButtonKind::text, "ยกเลิกการผูก");
  remove->setObjectName(qs("packUnlink_" + row.pack.id));
  remove->setToolTip("ยกเลิกการผูก");
  first->addWidget(edit, 0, Qt::AlignTop);
  first->addWidget(remove, 0, Qt::AlignTop);
  layout->addLayout(first);

  // With a pack unit "ลัง", a quantity of 12 and a piece unit "ขวด" the line starts "1 ลัง = 12
  // ขวด", followed by the piece's name.
  layout->addWidget(packLine("1 " + qs(row.pack.unit) + " = " + qs(packQty(row.pack.packQty)) + " " +
                                 qs(row.piece.unit) + " · " + qs(row.piece.name),
                             14, pos_colors::kSlate));
  auto* third = new QHBoxLayout;
  auto* stocks = packLine("สต็อก" + qs(row.pack.unit) + ": " + qs(packQty(row.pack.stock)) + "    สต็อก" +
                              qs(row.piece.unit) + ": " + qs(packQty(row.piece.stock)),
                          14, pos_colors::kInk, 600);
  stocks->setObjectName("packStocks");
  third->addWidget(stocks, 1);
  QPushButton* split = makePosButton(PosButtonKind::outlined, "แตกแพ็ค");
  split->setObjectName(qs("packBreak_" + row.pack.id));
  third->addWidget(split);
  layout->addLayout(third);

  connect(edit, &QPushButton::clicked, this, [this, row] { openEditLink(row); });
  connect(remove, &QPushButton::clicked, this, [this, row] { unlink(row.pack); });
  connect(split, &QPushButton::clicked, this, [this, row] { breakPack(row); });
  return holder;
}

Future<void> AdminPackStockPage::openAddLink() {
  auto* sheet = new PackLinkSheet(services_.shared.catalog.catalogIndexProvider(), services_.ledger,
                                  [this, alive = std::weak_ptr<bool>(alive_)](const Product& pack, const Product& piece,
                                                                              double qty, const std::string& unit) {
                                    // The sheet can call back after this page is gone, so the flag
                                    // is checked before this is used; a save arriving then is
                                    // dropped.
                                    if (auto open = alive.lock(); open && *open) saveLink(pack, piece, qty, unit);
                                  });
  // The page's own result is ignored, because the link arrives through the save callback.
  co_await pushPosFullScreen<bool>(this, "ผูกลัง / แพ็ค", sheet);
}

Future<void> AdminPackStockPage::openEditLink(const PackLinkRow& row) {
  auto* sheet = new PackLinkSheet(
      services_.shared.catalog.catalogIndexProvider(), services_.ledger,
      [this, alive = std::weak_ptr<bool>(alive_)](const Product& pack, const Product& piece, double qty,
                                                  const std::string& unit) {
        if (auto open = alive.lock(); open && *open) saveLink(pack, piece, qty, unit);
      },
      PackLinkSheet::Initial{row.pack, row.piece, row.pack.packQty});
  co_await pushPosFullScreen<bool>(this, "แก้ไขการผูกแพ็ค", sheet);
}

// Without a session the id is empty, and the service is still called with it.
std::string AdminPackStockPage::shopId() const {
  const auto& session = services_.shared.sessionProvider.value();
  return session ? session->storeId : "";
}

// The products and unit come by value so that they live in the coroutine while the service works,
// whatever happens to the sheet that passed them.
Future<void> AdminPackStockPage::saveLink(Product pack, Product piece, double qty, std::string unit) {
  std::weak_ptr<bool> alive = alive_;
  const std::string text = co_await services_.packs.link(shopId(), std::move(pack), std::move(piece), qty,
                                                         std::move(unit), services_.clock.now());
  // The local weak pointer is tested first, since notice is a member call and the page may have
  // closed during the wait.
  if (!alive.expired() && *alive.lock()) notice(text);
}

Future<void> AdminPackStockPage::unlink(Product pack) {
  const QString name = qs(pack.name);
  std::weak_ptr<bool> alive = alive_;
  const std::optional<bool> answer = co_await showFormDialog<bool>(this, [name]() -> QWidget* {
    auto* frame =
        new PosDialogFrame("ยกเลิกการผูกสต็อก?", posWrappedLabel("ยกเลิกการผูกของ “" + name + "”", 15, pos_colors::kInk));
    frame->addButton("ไม่", [] { return std::any(false); });
    frame->addButton("ยกเลิกการผูก", [] { return std::any(true); })->setObjectName("packUnlinkConfirm");
    return frame;
  });
  // A dismissed dialog gives no answer and "ไม่" gives false; both differ from true, so only the
  // confirm button goes on to unlink.
  if (answer != true || alive.expired() || !*alive.lock()) co_return;
  const std::string text = co_await services_.packs.unlink(shopId(), pack, services_.clock.now());
  if (!alive.expired() && *alive.lock()) notice(text);
}

// The row comes by value: the card that passed it may be rebuilt while the
// break page is open.
Future<void> AdminPackStockPage::breakPack(PackLinkRow row) {
  // The services are copied into the coroutine, so the code after the wait reaches the pack
  // service, session and clock without this page. The shared state and clock are references and
  // must still exist then.
  const PackStockPageServices services = services_;
  std::weak_ptr<bool> alive = alive_;
  auto open = [alive] { return !alive.expired() && *alive.lock(); };
  const std::optional<double> packs = co_await askPacksToBreak(this, row);
  // Only a page closed without a value stops here; a quantity of 0 is passed on for the service to
  // answer.
  if (!packs) co_return;
  // A break confirmed after this page has closed still moves the stock; only
  // its notice is dropped, and nothing of the page is touched.
  const auto& session = services.shared.sessionProvider.value();
  // The session is read after the break page closes, so the store id is the one in force at that
  // moment, or empty without a session.
  const std::string text =
      co_await services.packs.breakPacks(session ? session->storeId : "", std::move(row), *packs, services.clock.now());
  if (open()) notice(text);
}

}  // namespace tamberlo
