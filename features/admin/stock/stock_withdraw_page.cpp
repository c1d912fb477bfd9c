/*
 * Lists the shop's past withdrawals and takes new ones. Store, session and search changes run the
 * page's rebuild, which copies the matching records into a list model that a delegate paints as
 * cards. A new withdrawal starts in a full-screen editor: the picker returns a product, the editor
 * checks each quantity against the ledger and then calls back into the page's commit, which adds
 * the session's store and staff name and passes it to the service. Work that may finish after its
 * widget is gone holds a weak pointer to alive_ and tests it before using the widget again.
 */
#include "features/admin/stock/stock_withdraw_page.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/format/display_money.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/admin/catalog/product_page_kit.hpp"
#include "features/admin/stock/stock_withdraw_texts.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/state/qt_subscription.hpp"
#include "platform/time/clock.hpp"
#include "services/stock/stock_withdraw_service.hpp"
#include "services/stock_levels/stock_ledger.hpp"
#include "services/stores/stock_withdraw_store.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/controls/pos_record_tile.hpp"
#include "ui/frames/pos_editor_page.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/scan/barcode_search_button.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_fonts.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

namespace {

// The editor makes its chips in this order, and refreshChips pairs chip and reason by position.
constexpr std::array<StockWithdrawReason, 5> kWithdrawReasons{
    StockWithdrawReason::storeUse, StockWithdrawReason::sample, StockWithdrawReason::damage,
    StockWithdrawReason::giveaway, StockWithdrawReason::other};
// Each result in the picker is a real widget rebuilt on every text change, so this bounds the work
// per keystroke.
constexpr size_t kPickerLimit = 80;

QString withdrawLabel(StockWithdrawReason reason) { return QString::fromUtf8(thaiLabel(reason)); }

// The search mark is the field's own drawn icon, so the hint starts beside
// it; no font here has the emoji.
void addWithdrawSearchIcon(QLineEdit* field) {
  field->addAction(materialIcon("search", QColor::fromRgba(pos_colors::kSlate), 20), QLineEdit::LeadingPosition);
}

// Builds the detail as plain labels that hold their own text, so it does not need the record once
// this returns. The staff name and the note are left out when there is nothing to show.
QWidget* withdrawDetailBody(const StockWithdraw& withdraw) {
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(10);
  std::string when = stockWithdrawTime(withdraw.createdAt);
  if (!withdraw.actor.empty()) when += " · โดย " + withdraw.actor;
  QLabel* whenLabel = productLabel(qs(when), 13, pos_colors::kSlate);
  whenLabel->setObjectName("withdraw_detail_when");
  column->addWidget(whenLabel);
  if (!isBlank(withdraw.note)) {
    auto* note = posWrappedLabel(qs(withdraw.note), 14, pos_colors::kInk);
    column->addWidget(note);
  }
  for (const StockWithdrawLine& line : withdraw.lines) {
    auto* row = new QHBoxLayout;
    row->addWidget(productLabel(qs(line.productName), 15, pos_colors::kInk, 700), 1);
    row->addWidget(productLabel(qs(stockWithdrawQty(line.qty) + " " + line.unit), 15, pos_colors::kInk));
    column->addLayout(row);
  }
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  setPosTextColor(divider, pos_colors::kLine);
  column->addWidget(divider);
  auto* total = new QHBoxLayout;
  total->addWidget(productLabel("ต้นทุนประมาณ", 15, pos_colors::kInk), 1);
  auto* cost = productLabel(qs(formatDisplayMoney(withdraw.totalCost()) + " บาท"), 15, pos_colors::kInk, 800);
  cost->setObjectName("withdraw_detail_cost");
  total->addWidget(cost);
  column->addLayout(total);
  column->addStretch();
  // The content already has its layout at this point, as QScrollArea requires: a layout added
  // after setWidget would not show. The scroll area takes ownership of the content.
  scroll->setWidget(content);
  return scroll;
}

}  // namespace

// The reset tells the view to drop its indexes, and pointers handed out under Qt::UserRole stop
// being valid here as the old rows go.
void StockWithdrawHistoryModel::setRows(std::vector<StockWithdraw> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int StockWithdrawHistoryModel::rowCount(const QModelIndex& parent) const {
  // The list is flat, so a valid parent, meaning a row, has no children.
  return parent.isValid() ? 0 : int(rows_.size());
}

QVariant StockWithdrawHistoryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::DisplayRole) return withdrawLabel(at(index.row()).reason);
  // Hands the delegate the address of the record and not a copy. It points into rows_, so it may
  // be used during a paint but not kept past the next setRows.
  if (role == Qt::UserRole) return QVariant::fromValue(static_cast<const void*>(&at(index.row())));
  return {};
}

// Paints one card from left to right: an icon square, three lines of text, and the quantity over
// the line count. The right column is measured first and the text gets the width that remains, so
// a long quantity shortens the names and does not overlap them.
void StockWithdrawCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  // The cast must match the type the model stored behind the void pointer, because nothing checks
  // it.
  const auto* withdraw = static_cast<const StockWithdraw*>(index.data(Qt::UserRole).value<const void*>());
  if (!withdraw) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect tile = option.rect.adjusted(16, 4, -16, -4);
  painter->setPen(QPen(pos_colors::color(pos_colors::kLine), 1));
  painter->setBrush(Qt::white);
  // The half-pixel inset centres the one-pixel border on pixel centres, which keeps it sharp with
  // antialiasing on.
  painter->drawRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  // The icon is centred by height: in a tile 72 high it starts (72 - 44) / 2 = 14 below the top.
  const QRectF icon(tile.left() + 12, tile.top() + (tile.height() - 44) / 2.0, 44, 44);
  painter->setPen(Qt::NoPen);
  painter->setBrush(pos_colors::color(pos_colors::kBrandPale));
  painter->drawRoundedRect(icon, 10, 10);
  painter->setPen(QPen(pos_colors::color(pos_colors::kBrand), 2));
  painter->setBrush(Qt::NoBrush);
  // The mark is drawn by hand as a tray with an upward arrow: a rectangle, a shaft and two strokes
  // that meet at the shaft's top.
  const QRectF tray = icon.adjusted(11, 20, -11, -11);
  painter->drawRect(tray);
  painter->drawLine(QPointF(icon.center().x(), icon.top() + 9), QPointF(icon.center().x(), icon.top() + 24));
  painter->drawLine(QPointF(icon.center().x() - 5, icon.top() + 14), QPointF(icon.center().x(), icon.top() + 9));
  painter->drawLine(QPointF(icon.center().x() + 5, icon.top() + 14), QPointF(icon.center().x(), icon.top() + 9));
  // The minus sign is added for display, to show stock going out.
  const QString qty = qs("-" + stockWithdrawQty(withdraw->totalQty()));
  const QString count = qs(std::to_string(withdraw->lines.size()) + " รายการ");
  painter->setFont(posFont(16, 800));
  // The two texts use different fonts, so each is measured in its own and the wider one sets the
  // column. The painter must already have the quantity's font, since its metrics are used for the
  // first.
  const int rightWidth =
      std::max(painter->fontMetrics().horizontalAdvance(qty), QFontMetrics(posFont(12)).horizontalAdvance(count)) + 4;
  const QRect right(tile.right() - 12 - rightWidth, tile.top(), rightWidth, tile.height());
  painter->setPen(pos_colors::color(pos_colors::kInk));
  // In a tile 72 high the quantity sits at the bottom of the top 40 pixels and the count starts 38
  // pixels down, so the pair meets around the middle.
  painter->drawText(right.adjusted(0, 0, 0, -tile.height() / 2 + 4), Qt::AlignRight | Qt::AlignBottom, qty);
  painter->setFont(posFont(12));
  painter->setPen(pos_colors::color(pos_colors::kSlate));
  painter->drawText(right.adjusted(0, tile.height() / 2 + 2, 0, 0), Qt::AlignRight | Qt::AlignTop, count);
  // The width leaves a gap of 12 on both sides, one after the icon and one before the right
  // column.
  const QRect text(int(icon.right()) + 12, tile.top() + 8, right.left() - int(icon.right()) - 24, tile.height() - 16);
  // Reason, names and time each get a third of the height: a tile 72 high leaves 56, so 18 per
  // line. The last two are cut with an ellipsis at the column's width.
  const int third = text.height() / 3;
  painter->setPen(pos_colors::color(pos_colors::kInk));
  painter->setFont(posFont(15, 700));
  painter->drawText(QRect(text.left(), text.top(), text.width(), third), Qt::AlignLeft | Qt::AlignVCenter,
                    withdrawLabel(withdraw->reason));
  painter->setFont(posFont(13));
  painter->drawText(
      QRect(text.left(), text.top() + third, text.width(), third), Qt::AlignLeft | Qt::AlignVCenter,
      painter->fontMetrics().elidedText(qs(stockWithdrawCardNames(*withdraw)), Qt::ElideRight, text.width()));
  std::string when = stockWithdrawTime(withdraw->createdAt);
  if (!withdraw->actor.empty()) when += " · " + withdraw->actor;
  painter->setPen(pos_colors::color(pos_colors::kSlate));
  painter->setFont(posFont(12));
  painter->drawText(QRect(text.left(), text.top() + 2 * third, text.width(), third), Qt::AlignLeft | Qt::AlignVCenter,
                    painter->fontMetrics().elidedText(qs(when), Qt::ElideRight, text.width()));
  painter->restore();
}

// Every row has the same height whatever it holds, which the list's uniform item sizes rely on.
QSize StockWithdrawCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {option.rect.width(), kRowHeight};
}

namespace {

// History list that reports the row under a released pointer through a callback. Selection and
// scrolling stay with QListView.
class StockWithdrawList : public QListView {
 public:
  StockWithdrawList(StockWithdrawHistoryModel* model, std::function<void(int)> opened) : opened_(std::move(opened)) {
    setObjectName("withdraw_history");
    setModel(model);
    setItemDelegate(new StockWithdrawCardDelegate(this));
    // Lets the view measure one row and reuse the size for the others. It holds as long as the
    // delegate's height does not depend on the row.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setPosScrollTransparent(this, 84);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The base class handles the release first, so its own state is settled before the callback
    // opens a page over the list.
    QListView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // A release below the last card gives an invalid index and opens nothing.
    if (index.isValid()) opened_(index.row());
  }

 private:
  std::function<void(int)> opened_;
};

}  // namespace

AdminStockWithdrawPage::AdminStockWithdrawPage(StockWithdrawServices services, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("เบิกสินค้าใช้ในร้าน"), new QWidget, parent), services_(services) {
  setObjectName("AdminStockWithdrawPage");
  setBackground(pos_colors::color(pos_colors::kPage));
  auto* column = new QVBoxLayout(body());
  column->setContentsMargins(0, 12, 0, 0);
  column->setSpacing(8);
  search_ = new QLineEdit;
  search_->setObjectName("withdraw_search");
  search_->setPlaceholderText("ค้นหาสินค้า / เหตุผล / ผู้เบิก");
  addWithdrawSearchIcon(search_);
  search_->setMinimumHeight(46);
  search_->setFont(PosTheme::thai(std::nullopt, 15).font());
  connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(16, 0, 16, 0);
  searchRow->addWidget(search_);
  column->addLayout(searchRow);
  auto* hint = posWrappedLabel("หักสต็อกเพื่อใช้ในร้าน (ไม่ใช่การขาย) · บันทึกประวัติและแจ้งเตือนอัตโนมัติ", 12, pos_colors::kSlate);
  hint->setContentsMargins(16, 0, 16, 0);
  column->addWidget(hint);
  model_ = new StockWithdrawHistoryModel(this);
  // The row number is valid for the model as it stands at the release, and the record is looked up
  // right then.
  list_ = new StockWithdrawList(model_, [this](int row) { showDetail(model_->at(row)); });
  empty_ = productLabel("ยังไม่มีประวัติเบิกสินค้า\nกด “เบิกสินค้า” เพื่อเริ่ม", 15, pos_colors::kSlate, 600);
  empty_->setObjectName("withdraw_empty");
  empty_->setAlignment(Qt::AlignCenter);
  stack_ = new QStackedWidget;
  stack_->addWidget(list_);
  stack_->addWidget(empty_);
  column->addWidget(stack_, 1);
  auto* add = makePosButton(PosButtonKind::filled, "เบิกสินค้า");
  add->setIcon(materialIcon(MaterialIcon("outbox"), Qt::white, 20));
  add->setObjectName("withdraw_new");
  add->setMinimumHeight(52);
  add->setMinimumWidth(180);
  connect(add, &QPushButton::clicked, this, [this] { openNew(); });
  setFloatingActionButton(add);
  StockWithdrawStore& store = services_.withdraws;
  // The listeners are tied to the page's lifetime, since their callbacks use `this`. The session
  // matters because the rows are filtered by its store.
  bindToLifetime(this, store.listen([this] { rebuild(); }));
  bindToLifetime(this, services_.shared.sessionProvider.listen([this](const auto&) { rebuild(); }));
  // Fills the page for the first time. It must come last, because rebuild uses the search field,
  // the model and the stack.
  rebuild();
}

AdminStockWithdrawPage::~AdminStockWithdrawPage() { *alive_ = false; }

// Gives the hint's text while the hint is the page on show, and an empty string while the list is.
QString AdminStockWithdrawPage::emptyText() const {
  return stack_->currentWidget() == empty_ ? empty_->text() : QString();
}

// Refilters the whole history by shop and search text. Without a session the filter gets no shop,
// not an empty id.
void AdminStockWithdrawPage::rebuild() {
  const auto& session = services_.shared.sessionProvider.value();
  const std::optional<std::string> shop = session ? std::optional<std::string>(session->storeId) : std::nullopt;
  std::vector<StockWithdraw> rows;
  for (const StockWithdraw* withdraw :
       shownStockWithdraws(services_.withdraws.items(), shop, search_->text().toStdString())) {
    // The filter returns pointers into the store's records, so the model gets copies that it owns.
    rows.push_back(*withdraw);
  }
  // Read before the move, because `rows` says nothing reliable afterwards.
  const bool none = rows.empty();
  model_->setRows(std::move(rows));
  stack_->setCurrentWidget(none ? static_cast<QWidget*>(empty_) : list_);
}

// The editor saves through the callback, so the record is written while the editor is still open,
// and the result of the pushed page is not used.
Future<void> AdminStockWithdrawPage::openNew() {
  std::weak_ptr<bool> alive = alive_;
  auto* editor = new StockWithdrawEditor(
      services_, [this, alive](std::vector<StockWithdrawLine> lines, StockWithdrawReason reason, std::string note) {
        if (!alive.lock()) return Future<void>::done();
        return commit(std::move(lines), reason, std::move(note));
      });
  co_await pushPosFullScreen<bool>(this, "เบิกสินค้าใช้ในร้าน", editor);
}

Future<void> AdminStockWithdrawPage::showDetail(const StockWithdraw& withdraw) {
  // The body is built before the wait begins, so the model may replace its rows while the detail
  // is open even though `withdraw` refers to one of them.
  co_await pushPosFullScreen<bool>(this, withdrawLabel(withdraw.reason), withdrawDetailBody(withdraw));
}

// Records the withdrawal and reports what the service returned. The store id and staff name are
// those of the session when the commit starts; without a session both are empty.
Future<void> AdminStockWithdrawPage::commit(std::vector<StockWithdrawLine> lines, StockWithdrawReason reason,
                                            std::string note) {
  if (lines.empty()) co_return;
  // A copy, so a session change during the save does not affect this withdrawal.
  const std::optional<StoreSession> session = services_.shared.sessionProvider.value();
  std::weak_ptr<bool> alive = alive_;
  const StockWithdraw stored =
      co_await services_.withdrawal.withdraw(NewStockWithdraw{.storeId = session ? session->storeId : "",
                                                              .lines = std::move(lines),
                                                              .reason = reason,
                                                              .note = std::move(note),
                                                              .actor = session ? session->staffName : ""},
                                             services_.clock.now());
  // The withdrawal is already recorded at this point; a page that has closed skips the refresh and
  // the notice.
  if (!alive.lock()) co_return;
  rebuild();
  productPageNotice(this, qs("เบิกแล้ว " + std::to_string(stored.lines.size()) + " รายการ · รวม " +
                             stockWithdrawQty(stored.totalQty()) + " ชิ้น"));
}

StockWithdrawEditor::StockWithdrawEditor(StockWithdrawServices services, Commit commit, QWidget* parent)
    : QWidget(parent), services_(services), commit_(std::move(commit)) {
  setObjectName("StockWithdrawEditor");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 16, 16, 24);
  column->setSpacing(10);
  column->addWidget(productLabel("เบิกสินค้าใช้ในร้าน", 20, pos_colors::kInk, 800));
  column->addWidget(productLabel("เหตุผล", 13, pos_colors::kSlate, 600));
  auto* chips = new QWidget;
  auto* chipRow = new WrapLayout(chips, 8, 8);
  chipRow->setContentsMargins(0, 0, 0, 0);
  for (StockWithdrawReason reason : kWithdrawReasons) {
    auto* chip = new PosChip(withdrawLabel(reason));
    chip->setObjectName(QString("withdraw_reason_%1").arg(toName(reason)));
    chip->setCheckable(true);
    // The tap goes through setReason, so reason_ and the checked chips change together.
    connect(chip, &PosChip::clicked, this, [this, reason] { setReason(reason); });
    chips_.push_back(chip);
    chipRow->addWidget(chip);
  }
  column->addWidget(chips);
  auto* add = makePosButton(PosButtonKind::outlined, "+ เพิ่มสินค้า");
  add->setObjectName("withdraw_add_product");
  add->setMinimumHeight(46);
  connect(add, &QPushButton::clicked, this, [this] { pickProduct(); });
  column->addWidget(add);
  noLines_ = productLabel("ยังไม่ได้เลือกสินค้า", 14, pos_colors::kSlate);
  noLines_->setObjectName("withdraw_no_lines");
  noLines_->setAlignment(Qt::AlignCenter);
  column->addWidget(noLines_);
  linesBox_ = new QVBoxLayout;
  linesBox_->setSpacing(8);
  column->addLayout(linesBox_);
  column->addWidget(productLabel("หมายเหตุ", 13, pos_colors::kSlate, 600));
  note_ = new QTextEdit;
  note_->setObjectName("withdraw_note");
  note_->setFixedHeight(72);
  note_->setFont(PosTheme::thai(std::nullopt, 15).font());
  column->addWidget(note_);
  confirm_ = makePosButton(PosButtonKind::filled, "ยืนยันเบิกสินค้า");
  confirm_->setObjectName("withdraw_confirm");
  confirm_->setMinimumHeight(52);
  connect(confirm_, &QPushButton::clicked, this, [this] { submit(); });
  column->addWidget(confirm_);
  column->addStretch();
  scroll->setWidget(content);
  outer->addWidget(scroll);
  // Catalog changes redraw the cards, which reads the stock on hand from the ledger again.
  // Quantities already typed survive, as rebuildLines moves their fields over.
  bindToLifetime(this, services_.shared.catalog.catalogRevisionProvider.listen([this](int64_t) { rebuildLines(); }));
  refreshChips();
  rebuildLines();
}

StockWithdrawEditor::~StockWithdrawEditor() { *alive_ = false; }

void StockWithdrawEditor::setReason(StockWithdrawReason reason) {
  reason_ = reason;
  refreshChips();
}

// Sets every chip from reason_ and does not trust the state a tap left behind, so at most one is
// checked and tapping the chosen chip again does not clear it.
void StockWithdrawEditor::refreshChips() {
  for (size_t i = 0; i < chips_.size(); ++i) {
    chips_[i]->setChecked(kWithdrawReasons[i] == reason_);
  }
}

// The picker reports later through onComplete. A failed or cancelled pick adds nothing, and the
// weak pointer is tested before the editor is used.
void StockWithdrawEditor::pickProduct() {
  std::weak_ptr<bool> alive = alive_;
  pickStockWithdrawProduct(this, services_.shared.catalog, services_.ledger)
      .onComplete([this, alive](const Future<std::optional<Product>>& done) {
        if (done.hasError() || !done.get()) return;
        if (!alive.lock()) return;
        if (!addProduct(*done.get())) productPageNotice(this, "มีสินค้านี้อยู่ในรายการแล้ว");
      });
}

// Adds a line with quantity 1, or returns false when the product already has one. Ids therefore
// stay unique, which the remove buttons depend on.
bool StockWithdrawEditor::addProduct(const Product& product) {
  for (const DraftLine& line : lines_) {
    if (line.product.id == product.id) return false;
  }
  auto* qty = new QLineEdit("1");
  qty->setObjectName("withdraw_qty");
  qty->setFixedWidth(88);
  qty->setMinimumHeight(44);
  qty->setPlaceholderText("จำนวน");
  makeDecimalField(qty);
  // The field has no parent until rebuildLines places it in a card.
  lines_.push_back({product, qty});
  rebuildLines();
  return true;
}

// The line leaves lines_ before the redraw, so its field is not carried into a new card. An index
// past the end is ignored.
void StockWithdrawEditor::removeLine(size_t index) {
  if (index >= lines_.size()) return;
  lines_[index].qty->deleteLater();
  lines_.erase(lines_.begin() + std::ptrdiff_t(index));
  rebuildLines();
}

void StockWithdrawEditor::setQuantity(size_t index, const QString& text) {
  if (index < lines_.size()) lines_[index].qty->setText(text);
}

// Throws away the cards and builds them again from lines_. The quantity fields are the exception:
// they hold the typed text, so they are taken out of the old cards and placed in the new ones.
void StockWithdrawEditor::rebuildLines() {
  while (QLayoutItem* item = linesBox_->takeAt(0)) {
    if (QWidget* card = item->widget()) {
      for (const DraftLine& line : lines_) {
        // A field sits two levels down, in a box inside the card. It must be detached before the
        // card is deleted, because Qt deletes children with their parent and lines_ would keep a
        // dead pointer.
        if (line.qty->parentWidget() && line.qty->parentWidget()->parentWidget() == card) line.qty->setParent(nullptr);
      }
      // Deletion waits for the event loop, as this can run from a click on the remove button
      // inside the very card being dropped.
      card->deleteLater();
    }
    delete item;
  }
  noLines_->setVisible(lines_.empty());
  const StockLedger& ledger = services_.ledger;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const DraftLine& line = lines_[i];
    auto* card = new QFrame;
    card->setObjectName("withdraw_line");
    setPosBoxLook(card, posCardLook(12));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 8, 8, 8);
    auto* texts = new QVBoxLayout;
    texts->addWidget(productLabel(qs(line.product.name), 15, pos_colors::kInk, 700));
    texts->addWidget(
        productLabel(qs("คงเหลือ " + stockWithdrawQty(ledger.of(line.product.id)) + " " + line.product.unit), 12,
                     pos_colors::kSlate));
    row->addLayout(texts, 1);
    auto* qtyBox = new QWidget;
    auto* qtyColumn = new QVBoxLayout(qtyBox);
    qtyColumn->setContentsMargins(0, 0, 0, 0);
    qtyColumn->setSpacing(2);
    qtyColumn->addWidget(productLabel("จำนวน", 11, pos_colors::kSlate));
    qtyColumn->addWidget(line.qty);
    row->addWidget(qtyBox);
    auto* close = new QToolButton;
    close->setObjectName("withdraw_line_remove");
    close->setIcon(materialIcon(MaterialIcon("close"), pos_colors::color(pos_colors::kSlate), 20));
    close->setMinimumSize(40, 40);
    // The handler needs its own copy of the id, because `line` refers to an element of lines_ that
    // may have moved or gone by the time of the tap.
    const std::string id = line.product.id;
    connect(close, &QToolButton::clicked, this, [this, id] {
      for (size_t j = 0; j < lines_.size(); ++j) {
        if (lines_[j].product.id == id) {
          // removeLine has changed lines_ and rebuilt the cards, so the loop must end here. No
          // other line can match, since ids are unique.
          removeLine(j);
          return;
        }
      }
    });
    row->addWidget(close);
    linesBox_->addWidget(card);
  }
}

// Lets a click start the coroutine without waiting for its result.
void StockWithdrawEditor::submit() { runSubmit(); }

// Checks every line before anything is saved, so one bad quantity or one refused question leaves
// the whole withdrawal unsaved and the editor open. Taking more than the stock is allowed once
// staff confirm it, with one question for each short line.
Future<void> StockWithdrawEditor::runSubmit() {
  if (saving_) co_return;
  if (lines_.empty()) {
    productPageNotice(this, "เพิ่มสินค้าอย่างน้อย 1 รายการ");
    co_return;
  }
  std::weak_ptr<bool> alive = alive_;
  const std::vector<DraftLine> draft = lines_;
  std::vector<StockWithdrawLine> lines;
  for (const DraftLine& line : draft) {
    const std::optional<double> qty = stockWithdrawQuantity(line.qty->text().toStdString());
    if (!qty) {
      productPageNotice(this, qs("ใส่จำนวนให้ถูกต้อง: " + line.product.name));
      co_return;
    }
    const double stock = services_.ledger.of(line.product.id);
    // The small allowance absorbs floating point error. Stock of 1 less 0.9 is held as
    // 0.09999999999999998, and withdrawing 0.1 of it should not raise the question.
    if (*qty > stock + 1e-9) {
      const bool more = co_await askProductQuestion(this, "สต็อกไม่พอ",
                                                    qs(line.product.name + "\nคงเหลือ " + stockWithdrawQty(stock) +
                                                       " แต่เบิก " + stockWithdrawQty(*qty) + "\nต้องการเบิกต่อหรือไม่?"),
                                                    "เบิกต่อ", "withdraw_short_stock");
      if (!more || !alive.lock()) co_return;
    }
    // The line carries the product's name and unit as they are now, which is what the detail view
    // shows later without looking the product up.
    lines.push_back(StockWithdrawLine{.productId = line.product.id,
                                      .productName = line.product.name,
                                      .qty = *qty,
                                      .unit = line.product.unit,
                                      .unitCost = stockWithdrawUnitCost(line.product)});
  }
  // Set once all lines have passed; until the commit ends, a further submit returns at its first
  // check.
  saving_ = true;
  confirm_->setEnabled(false);
  confirm_->setText("กำลังบันทึก…");
  // The exception is held back so that the button is restored after success and failure alike. It
  // is thrown again below, ahead of the pop, so a failed save leaves the editor open with its
  // lines.
  std::exception_ptr failure;
  try {
    co_await commit_(std::move(lines), reason_, trimWhitespace(note_->toPlainText().toStdString()));
  } catch (...) {
    failure = std::current_exception();
  }
  // If the editor closed during the save, its button and navigator must not be touched, so this
  // ends without a word on the outcome.
  if (!alive.lock()) co_return;
  saving_ = false;
  confirm_->setEnabled(true);
  confirm_->setText("ยืนยันเบิกสินค้า");
  if (failure) std::rethrow_exception(failure);
  if (PosNavigator* navigator = PosNavigator::of(this)) navigator->pop();
}

namespace {

// The picker's body: the search with its scan button over the results.
class StockWithdrawPicker : public QWidget {
 public:
  StockWithdrawPicker(CatalogProviders& catalog, const StockLedger& ledger) : catalog_(catalog), ledger_(ledger) {
    setObjectName("withdraw_picker");
    setMinimumSize(420, 420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    search_ = new QLineEdit;
    search_->setObjectName("withdraw_picker_search");
    search_->setPlaceholderText("ค้นหา");
    addWithdrawSearchIcon(search_);
    search_->setMinimumHeight(44);
    connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
    row->addWidget(search_, 1);
    // A scanned code is put in the search field, so it takes the same path as typed text:
    // textChanged runs rebuild.
    row->addWidget(new BarcodeSearchButton([this](const std::string& code) { search_->setText(qs(code)); }));
    column->addLayout(row);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    results_ = new QVBoxLayout(content);
    results_->setContentsMargins(0, 4, 0, 4);
    results_->setSpacing(6);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    rebuild();
    // The focus request is queued because the picker is not on show yet during its constructor.
    // With the field as context, Qt drops the call if the field is deleted first.
    QMetaObject::invokeMethod(
        search_, [s = search_] { s->setFocus(); }, Qt::QueuedConnection);
  }

  QLineEdit* search() const { return search_; }

 private:
  // Replaces all results for the current text. Blank text, spaces included, lists the first
  // products of the index up to the limit instead of searching.
  void rebuild() {
    while (QLayoutItem* item = results_->takeAt(0)) {
      // The stretch at the end is a layout item without a widget, hence the test. The item is
      // deleted separately, since takeAt hands over its ownership.
      if (item->widget()) item->widget()->deleteLater();
      delete item;
    }
    const CatalogIndex& index = catalog_.catalogIndexProvider();
    const std::string text = trimWhitespace(search_->text().toStdString());
    std::vector<Product> found;
    if (!text.empty()) {
      found = index.search(text, kPickerLimit);
    } else {
      for (const Product& product : index.products()) {
        if (found.size() >= kPickerLimit) break;
        found.push_back(product);
      }
    }
    if (found.empty()) {
      auto* none = productLabel("ไม่พบสินค้า", 14, pos_colors::kSlate);
      none->setAlignment(Qt::AlignCenter);
      results_->addWidget(none);
    }
    for (const Product& product : found) {
      auto* tile = new PosRecordTile({.title = PosRecordTile::titleText(qs(product.name)),
                                      .subtitle = PosRecordTile::subtitleText(
                                          qs(product.unit + " · คงเหลือ " + stockWithdrawQty(ledger_.of(product.id)))),
                                      .onTap = [this, product] {
                                        if (PosNavigator* navigator = PosNavigator::of(this)) navigator->pop(product);
                                      }});
      tile->setObjectName("withdraw_picker_result");
      results_->addWidget(tile);
    }
    results_->addStretch();
  }

  CatalogProviders& catalog_;
  const StockLedger& ledger_;
  QLineEdit* search_;
  QVBoxLayout* results_;
};

}  // namespace

// Completes with the tapped product, or with none when the close button pops the page without a
// value. The picker keeps both references, so the catalog and the ledger must outlive the page.
Future<std::optional<Product>> pickStockWithdrawProduct(QWidget* context, CatalogProviders& catalog,
                                                        const StockLedger& ledger) {
  return pushPosPage<Product>(context, [&catalog, &ledger]() -> QWidget* {
    auto* close = makePosButton(PosButtonKind::text, "ปิด");
    close->setObjectName("withdraw_picker_close");
    auto* page = new PosEditorPage("เลือกสินค้า", new StockWithdrawPicker(catalog, ledger), {close}, false);
    QObject::connect(close, &QPushButton::clicked, page, [page] {
      if (PosNavigator* navigator = PosNavigator::of(page)) navigator->pop();
    });
    return page;
  });
}

}  // namespace tamberlo
