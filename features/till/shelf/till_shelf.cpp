/*
 * Joins the product grid with its status line, size buttons, arrange button and empty view, and
 * keeps them in step with the shelf, catalogue, session and rights. The buttons write to a holder
 * or to the size store, and the listeners set up in the constructor redraw the parts concerned.
 * refresh() fetches the products again, while updateForm() hands the grid only its layout. The
 * size store must be open before either runs, since both read its level. A separate dialog at the
 * end asks for a position to move to.
 */
#include "features/till/shelf/till_shelf.hpp"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/till/shelf/till_shelf_grid.hpp"
#include "platform/state/qt_subscription.hpp"
#include "ui/controls/till_painted_button.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/fields/focus_when_shown.hpp"
#include "ui/fields/till_field_taps.hpp"
#include "ui/layout/window_metrics_source.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_fonts.hpp"

namespace tamberlo {
namespace {

void colour(QLabel* label, QColor c) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, c);
  label->setPalette(palette);
}

TillPaintedButton* sizeButton(const char* icon, const QString& tip, QWidget* parent) {
  auto* button =
      new TillPaintedButton(icon, "", {.look = TillPaintedButton::Look::ghost, .radius = 8, .iconSize = 18}, parent);
  button->setToolTip(tip);
  button->setFixedSize(36, 34);
  return button;
}

// The box of the size controls: white, a light border.
class SizeBox : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // The half-pixel inset keeps the one-pixel outline inside the widget; on the bare edge half of
  // it would be cut off.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.fillPath(path, Qt::white);
    p.setPen(pos_colors::color(pos_colors::kLine));
    p.drawPath(path);
  }
};

// With a total of 5, " 3 " gives 3, while "0", "6", "x", empty text and a number too large for an
// int give none. A total of 0 accepts nothing.
std::optional<int> positionIn(const QString& text, int total) {
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  if (!ok || n < 1 || n > total) return std::nullopt;
  return n;
}

}  // namespace

// In the compact form the header goes below the optional lead widget in a box handed to the grid;
// otherwise it stands in the layout above the grid, and lead is not used.
TillShelf::TillShelf(TillShelfInputs inputs, bool compact, QWidget* lead, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)), compact_(compact) {
  setObjectName(compact ? "till_compact_shelf_box" : "till_shelf");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  grid_ = new TillShelfGrid(
      in_.actions, [this](const Product& p) { return canEdit(p); }, this);
  QWidget* header = buildHeaderLine();
  if (compact) {
    grid_->setObjectName("till_compact_shelf");
    auto* leadBox = new QWidget;
    auto* leadLayout = new QVBoxLayout(leadBox);
    leadLayout->setContentsMargins(0, 0, 0, 0);
    leadLayout->setSpacing(0);
    if (lead) leadLayout->addWidget(lead);
    leadLayout->addWidget(header);
    grid_->setLead(leadBox);
  } else {
    layout->addWidget(header);
  }
  layout->addWidget(grid_, 1);
  grid_->setEmptyView(buildEmptyView());

  openSizeStore();
  // A change in one of these holders can alter which products show or their order, so the list is
  // fetched again. The listeners below redraw less: arrange and wholesale mode leave the list as
  // it is.
  auto refreshOn = [this](auto& holder) { bindToLifetime(this, holder.listen([this](const auto&) { refresh(); })); };
  refreshOn(in_.catalog.catalogReadyProvider);
  refreshOn(in_.catalog.catalogRevisionProvider);
  refreshOn(in_.shelf.shelfCategoryProvider);
  refreshOn(in_.shelf.shelfQueryProvider);
  refreshOn(in_.shelf.shelfModeProvider);
  refreshOn(in_.shelf.shelfOrderByKeyProvider);
  bindToLifetime(this, in_.shelf.shelfArrangeModeProvider.listen([this](bool) {
    updateForm();
    updateHeader();
  }));
  bindToLifetime(this, in_.wholesaleMode.listen([this](bool) { updateForm(); }));
  bindToLifetime(this, in_.permissions.listen([this](const auto&) { grid_->refreshBindings(); }));
  // A new session may mean another store, so the size store is opened again for its id. The grid's
  // bindings are renewed because canEdit() reads the session too.
  bindToLifetime(this, in_.session.listen([this](const auto&) {
    openSizeStore();
    grid_->refreshBindings();
  }));
  WindowMetricsSource::watch(this, [this] { updateForm(); });
  refresh();
}

// Without a session the size store is opened with no store id. The old watch is cancelled before
// the store is replaced, so a change of the former store's level no longer redraws this shelf.
void TillShelf::openSizeStore() {
  const auto& session = in_.session.value();
  std::optional<std::string> storeId;
  if (session) storeId = session->storeId;
  sizeWatch_.cancel();
  sizeStore_ = in_.openSizes(storeId);
  sizeWatch_ = sizeStore_->level.listen([this](int) {
    updateForm();
    updateHeader();
  });
}

// Arranging turns editing off for everyone. Otherwise the product must belong to the session's
// store and the user must hold the products right. The session is tested first, so having none
// gives false and its storeId is not read.
bool TillShelf::canEdit(const Product& product) const {
  if (in_.shelf.shelfArrangeModeProvider.value()) return false;
  const auto& session = in_.session.value();
  return session && session->storeId == product.storeId && in_.permissions.value().contains(StaffPermission::products);
}

QWidget* TillShelf::buildHeaderLine() {
  auto* line = new QWidget;
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(12, 6, 12, 8);
  row->setSpacing(8);
  status_ = new QLabel;
  status_->setObjectName("till_shelf_status");
  status_->setFont(posFont(13, 700));
  row->addWidget(status_, 1);
  auto* box = new SizeBox;
  box->setFixedHeight(36);
  auto* boxRow = new QHBoxLayout(box);
  boxRow->setContentsMargins(1, 1, 1, 1);
  boxRow->setSpacing(0);
  smaller_ = sizeButton("remove", "ลดขนาดรายการ", box);
  larger_ = sizeButton("add", "เพิ่มขนาดรายการ", box);
  level_ = new QLabel;
  level_->setObjectName("till_shelf_size_level");
  level_->setFont(posFont(14, 700));
  level_->setAlignment(Qt::AlignCenter);
  level_->setMinimumWidth(18);
  colour(level_, pos_colors::color(pos_colors::kBrand));
  boxRow->addWidget(smaller_);
  boxRow->addWidget(level_);
  boxRow->addWidget(larger_);
  row->addWidget(box);
  arrange_ =
      new TillPaintedButton("open_with", "ย้ายตำแหน่ง",
                            {.look = TillPaintedButton::Look::brandFill, .radius = 18, .iconSize = 16, .fontSize = 13});
  arrange_->setObjectName("till_shelf_arrange");
  arrange_->setFixedHeight(36);
  row->addWidget(arrange_);
  connect(smaller_, &QAbstractButton::clicked, this, [this] {
    // Read at the click and through sizeStore_, so after a change of session the button works on
    // the new store's level.
    const int level = sizeStore_->level.value();
    if (level > 0) setSize(level - 1);
  });
  connect(larger_, &QAbstractButton::clicked, this, [this] {
    const int level = sizeStore_->level.value();
    if (level < DeviceShelfSizeStore::kLargest) setSize(level + 1);
  });
  connect(arrange_, &QAbstractButton::clicked, this, [this] { toggleArrange(); });
  return line;
}

QWidget* TillShelf::buildEmptyView() {
  auto* empty = new QWidget;
  auto* column = new QVBoxLayout(empty);
  column->setAlignment(Qt::AlignCenter);
  column->setSpacing(8);
  emptyTitle_ = new PosWrappedLabel;
  emptyTitle_->setObjectName("till_shelf_empty");
  emptyTitle_->setFont(posFont(15, 700));
  emptyTitle_->setAlignment(Qt::AlignCenter);
  emptyHint_ = new PosWrappedLabel;
  emptyHint_->setFont(posFont(13));
  emptyHint_->setAlignment(Qt::AlignCenter);
  colour(emptyHint_, pos_colors::color(pos_colors::kSlate));
  showAll_ =
      new TillPaintedButton("grid_view", "ดูสินค้าทั้งหมด", {.look = TillPaintedButton::Look::brandFill, .iconSize = 18});
  showAll_->setObjectName("till_shelf_show_all");
  connect(showAll_, &QAbstractButton::clicked, this, [this] {
    in_.shelf.shelfCategoryProvider.set("all");
    in_.shelf.shelfModeProvider.set(ShelfMode::general);
  });
  column->addWidget(emptyTitle_);
  column->addWidget(emptyHint_);
  column->addWidget(showAll_, 0, Qt::AlignCenter);
  return empty;
}

// The new list must be in place before updateHeader(), which counts it. The grid shares the same
// vector, and each refresh makes a new one instead of changing the one in use.
void TillShelf::refresh() {
  products_ = std::make_shared<std::vector<Product>>(in_.shelf.shelfProducts());
  grid_->setProducts(products_);
  updateHeader();
  updateEmpty();
}

QString TillShelf::statusText() const { return status_->text(); }

// Twelve products read "พบ 12 รายการ" with a query, "12 รายการ" in a category and "หน้าแคชเชียร์
// 12 รายการ" on the home shelf. The query is tested first, so a search made from home counts as a
// search; one of spaces alone counts as none.
void TillShelf::updateHeader() {
  const bool arranging = in_.shelf.shelfArrangeModeProvider.value();
  const QString n = QString::number(products_->size());
  if (arranging) {
    status_->setText("โหมดย้ายตำแหน่ง — ใช้ลูกศรหรือแตะเลข");
    colour(status_, QColor(0x9F, 0x12, 0x39));
  } else {
    colour(status_, pos_colors::color(pos_colors::kInk));
    if (!trimWhitespace(in_.shelf.shelfQueryProvider.value()).empty()) {
      status_->setText("พบ " + n + " รายการ");
    } else if (in_.shelf.shelfCategoryProvider.value() != "home") {
      status_->setText(n + " รายการ");
    } else {
      status_->setText("หน้าแคชเชียร์ " + n + " รายการ");
    }
  }
  // The level counts from 0 but is shown from 1: level 0 reads "1" and turns the smaller button
  // off.
  const int level = sizeStore_->level.value();
  level_->setText(QString::number(level + 1));
  smaller_->setEnabled(level > 0);
  larger_->setEnabled(level < DeviceShelfSizeStore::kLargest);
  arrange_->setIconName(arranging ? "check" : "open_with");
  arrange_->setLabel(arranging ? "เสร็จสิ้น" : "ย้ายตำแหน่ง");
}

// Tells apart a catalogue still loading, a home shelf with no query while the catalogue has
// products, and nothing found. With an empty catalogue the home shelf falls to the last case. The
// hint's text is set in the second case alone and hidden in the others, where it could be out of
// date.
void TillShelf::updateEmpty() {
  const bool ready = in_.catalog.catalogReadyProvider.value();
  const size_t indexed = in_.catalog.catalogIndexProvider().length();
  const bool homeHint = ready && in_.shelf.shelfCategoryProvider.value() == "home" &&
                        trimWhitespace(in_.shelf.shelfQueryProvider.value()).empty() && indexed > 0;
  if (!ready) {
    emptyTitle_->setText("กำลังโหลดสินค้า…");
  } else if (homeHint) {
    emptyTitle_->setText("ยังไม่ได้เลือกสินค้าสำหรับหน้าแรก");
    emptyHint_->setText("มีสินค้าในระบบ " + QString::number(indexed) + " รายการ ค้นหาหรือสแกนบาร์โค้ดเพื่อขายได้");
  } else {
    emptyTitle_->setText("ไม่พบสินค้า");
  }
  emptyHint_->setVisible(homeHint);
  showAll_->setVisible(homeHint);
}

// The level is held to 0 up to kLargest here, so the grid gets no size outside that range whatever
// the store holds.
void TillShelf::updateForm() {
  const WindowMetrics metrics = WindowMetricsSource::at(this);
  grid_->setForm({.compact = compact_,
                  .arranging = in_.shelf.shelfArrangeModeProvider.value(),
                  .wholesale = in_.wholesaleMode.value(),
                  .level = std::clamp(sizeStore_->level.value(), 0, DeviceShelfSizeStore::kLargest),
                  .windowWidth = metrics.size.width(),
                  .textScale = metrics.textScale});
}

// Nothing is redrawn here: the watch on the level does that. The write may fail after the shelf is
// gone, so the handler tests its weak pointer to alive_ before it touches in_.
void TillShelf::setSize(int level) {
  std::weak_ptr<bool> alive = alive_;
  sizeStore_->setLevel(level).onError([this, alive](std::exception_ptr) {
    if (alive.lock() && in_.notice) in_.notice("จำขนาดรายการบนเครื่องไม่สำเร็จ กรุณาลองอีกครั้ง", 4000);
  });
}

void TillShelf::toggleArrange() {
  const bool on = !in_.shelf.shelfArrangeModeProvider.value();
  in_.shelf.shelfArrangeModeProvider.set(on);
  if (in_.notice) {
    in_.notice(on ? "โหมดย้ายตำแหน่ง — สินค้าและหมวดหมู่" : "บันทึกลำดับแล้ว — เปิดแอปใหม่ก็ยังอยู่", 1000);
  }
}

// Gives the chosen position counted from 1, or none when closed without one. current fills the
// field as it stands, so it must be counted from 1 as well.
Future<std::optional<int>> promptTillMovePosition(QWidget* context, int current, int total, const QString& title,
                                                  std::function<void(const QString& text, int ms)> notice) {
  return showFormDialog<int>(context, [current, total, title, notice]() -> QWidget* {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* hint = new QLabel("กรอกตำแหน่งที่ต้องการ (1–" + QString::number(total) + ")");
    hint->setFont(posFont(13));
    colour(hint, QColor(0x64, 0x74, 0x8B));
    auto* field = new QLineEdit(QString::number(current));
    field->setObjectName("till_move_position_field");
    field->setPlaceholderText("ตำแหน่ง");
    // The validator admits numbers up to 1000000; positionIn() does the real check. With a total
    // of 12, "13" can be typed, yet Enter does nothing and "ย้าย" shows the range through notice.
    field->setValidator(new QIntValidator(0, 1000000, field));
    column->addWidget(hint);
    column->addWidget(field);
    auto* frame = new PosDialogFrame(title, content);
    frame->setMinimumWidth(360);
    QObject::connect(field, &QLineEdit::returnPressed, frame, [frame, field, total] {
      if (auto n = positionIn(field->text(), total)) frame->close(*n);
    });
    frame->addButton("ยกเลิก");
    QPushButton* move = frame->addButton("ย้าย", [] { return std::any(); });
    // "ย้าย" closes only with a valid number; otherwise it says the range.
    QObject::disconnect(move, &QPushButton::clicked, frame, nullptr);
    move->setObjectName("till_move_position_ok");
    // Must come after the disconnect above, which drops the button's clicked connections to frame
    // and would take this one too.
    QObject::connect(move, &QPushButton::clicked, frame, [frame, field, total, notice] {
      if (auto n = positionIn(field->text(), total)) {
        frame->close(*n);
      } else if (notice) {
        notice("ใส่ตัวเลข 1–" + QString::number(total), 1000);
      }
    });
    // Holds for text that reads as zero, such as "0" or "00". toInt() also returns 0 for empty or
    // bad text, so ok is needed, and it is read last, after the call has set it.
    selectAllOnTap(field, [](const QString& text) {
      bool ok = false;
      return text.trimmed().toInt(&ok) == 0 && ok;
    });
    focusAndSelectWhenShown(field);
    return frame;
  });
}

}  // namespace tamberlo
