/*
 * Lays out and paints the till's search box with its scan and price buttons, and passes taps and
 * text on to the page's handlers. One layout calculation serves both the height the row asks for
 * and the placing of its children, so the two agree on stacking. The field comes from the page and
 * may move on to a newer row, so this row places it only while it is still inside its own box.
 * Text changes show or hide the clear button, which in turn changes the field's width.
 */
#include "features/till/page/till_search_row.hpp"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>

#include "features/till/parts/till_page_layout.hpp"
#include "ui/controls/till_painted_button.hpp"
#include "ui/icons/asset_icon.hpp"
#include "ui/layout/window_metrics_source.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_fonts.hpp"

namespace tamberlo {
namespace {

// Measured in the 14-pixel-base bold font at the current text scale, so larger text can push the
// buttons under the field.
double labelWidth(const QString& text, double textScale) {
  return QFontMetricsF(posFont(int(std::round(14 * textScale)), 700)).horizontalAdvance(text);
}

// Takes both the row's own width and the window's width, which differ when the row fills only part
// of the window.
TillSearchRowLayout layoutFor(const QWidget* row, double width) {
  const WindowMetrics metrics = WindowMetricsSource::at(row);
  return TillSearchRowLayout::of(width, metrics.size.width(), metrics.textScale, labelWidth("สแกน", metrics.textScale),
                                 labelWidth("กำหนดราคา", metrics.textScale));
}

}  // namespace

// Draws the text cursor 2 wide in typing mode and not at all otherwise.
class TillSearchField::CursorStyle : public QProxyStyle {
 public:
  // Read on each metric query, so changing it needs no new style, just a repaint.
  int width = 0;
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_TextCursorWidth) return width;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// The widget lets go of its style before the style goes.
TillSearchField::~TillSearchField() { setStyle(nullptr); }

// The style must exist before setTypingMode, which writes its cursor width.
TillSearchField::TillSearchField(QWidget* parent) : QLineEdit(parent) {
  setObjectName("till_search_field");
  setPlaceholderText("ค้นหาชื่อสินค้า หรือสแกนบาร์โค้ด");
  setFont(posFont(15, 700));
  setFrame(false);
  cursorStyle_ = std::make_unique<CursorStyle>();
  setStyle(cursorStyle_.get());
  setTypingMode(false);
}

// Leaves focus alone: the field goes on receiving scanner keys in both modes.
void TillSearchField::setTypingMode(bool typing) {
  typing_ = typing;
  cursorStyle_->width = typing ? 2 : 0;
  // Without typing mode the platform keeps its on-screen keyboard away.
  setAttribute(Qt::WA_InputMethodEnabled, typing);
  update();
}

// The base class handles the press first, so listeners to tapped find the cursor already placed.
void TillSearchField::mousePressEvent(QMouseEvent* event) {
  QLineEdit::mousePressEvent(event);
  emit tapped();
}

TillSearchRow::TillSearchRow(const AssetBundle& assets, TillSearchField* field, TillSearchRowActions actions,
                             QWidget* parent)
    : QWidget(parent), field_(field), actions_(std::move(actions)) {
  box_ = new QWidget(this);
  box_->setObjectName("till_search_input_box");
  box_->installEventFilter(this);
  icon_ = PosIcons::of(assets, "assets/icons/search.png", pos_colors::color(pos_colors::kSlate), 22, false, box_);
  // Qt hides a widget when its parent changes, so the field has to be shown again.
  field_->setParent(box_);
  field_->show();
  clear_ = new TillPaintedButton("close", "",
                                 {.look = TillPaintedButton::Look::ghost,
                                  .radius = 10,
                                  .iconSize = 18,
                                  .content = pos_colors::color(pos_colors::kSlate)},
                                 box_);
  clear_->setObjectName("till_search_clear");
  clear_->setToolTip("ล้างช่องค้นหา");
  // None of the three buttons takes focus, so a tap on one leaves the scanner's keys going to the
  // field.
  clear_->setFocusPolicy(Qt::NoFocus);
  const QColor white(Qt::white);
  // The painted icon slot stays blank: the shipped asset sits in it.
  scan_ = new TillPaintedButton(
      "blank", "สแกน", {.look = TillPaintedButton::Look::brandFill, .radius = 14, .iconSize = 18, .maxLines = 2}, this);
  scan_->setObjectName("scan_camera_button");
  scan_->setFocusPolicy(Qt::NoFocus);
  auto* qr = PosIcons::of(assets, "assets/icons/qr.png", white, 18, false, scan_);
  // Lets a press on the icon reach the button beneath it.
  qr->setAttribute(Qt::WA_TransparentForMouseEvents);
  qr->setObjectName("scan_camera_icon");
  price_ = new TillPaintedButton(
      "add", "กำหนดราคา", {.look = TillPaintedButton::Look::brandFill, .radius = 14, .iconSize = 18, .maxLines = 2},
      this);
  price_->setObjectName("custom_price_button");
  price_->setFocusPolicy(Qt::NoFocus);
  // textEdited fires for user input alone, so text set by code doesn't come back to the page as
  // typing. The clear button listens to textChanged instead, to follow both.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (actions_.textChanged) actions_.textChanged(text);
  });
  connect(field_, &QLineEdit::textChanged, this, [this] { updateClear(); });
  connect(field_, &QLineEdit::returnPressed, this, [this] {
    if (actions_.submit) actions_.submit(field_->text());
  });
  connect(field_, &TillSearchField::tapped, this, [this] {
    if (actions_.fieldTap) actions_.fieldTap();
  });
  connect(clear_, &QAbstractButton::clicked, this, [this] {
    if (actions_.clear) actions_.clear();
  });
  connect(scan_, &QAbstractButton::clicked, this, [this] {
    if (actions_.scan) actions_.scan();
  });
  connect(price_, &QAbstractButton::clicked, this, [this] {
    if (actions_.customPrice) actions_.customPrice();
  });
  // A new text scale can change the row's height without any resize event, so the parent layout is
  // told and the children are placed again.
  WindowMetricsSource::watch(this, [this] {
    updateGeometry();
    arrange();
  });
  updateClear();
}

// Asks isHidden rather than isVisible, so the answer holds before the row itself is on screen.
bool TillSearchRow::searchIconShown() const { return !icon_->isHidden(); }

QSize TillSearchRow::sizeHint() const { return {520, heightForWidth(520)}; }

// Two rows and their 8-pixel gap when stacked: a height of 48 gives 48 * 2 + 8 = 104. Rounding up
// keeps fractional heights from being cut off.
int TillSearchRow::heightForWidth(int width) const {
  const TillSearchRowLayout row = layoutFor(this, width);
  return int(std::ceil(row.stacked ? row.height * 2 + 8 : row.height));
}

void TillSearchRow::resizeEvent(QResizeEvent*) { arrange(); }

void TillSearchRow::arrange() {
  const int w = width();
  const TillSearchRowLayout row = layoutFor(this, w);
  stacked_ = row.stacked;
  setObjectName(stacked_ ? "till_search_stacked" : "till_search_row");
  const int h = int(std::round(row.height));
  if (stacked_) {
    box_->setGeometry(0, 0, w, h);
    // The gap is taken off first, then the buttons share the rest 2 to 3. At w = 368, 360 remains:
    // scan gets 144, and price starts at 152 with 216, ending exactly at 368.
    const int buttons = w - 8;
    const int scanWidth = buttons * 2 / 5;
    scan_->setGeometry(0, h + 8, scanWidth, h);
    price_->setGeometry(scanWidth + 8, h + 8, buttons - scanWidth, h);
  } else {
    // Fractions are dropped from all three widths, so rounding can't push the price button past
    // the row's edge.
    const int field = int(std::floor(row.fieldWidth));
    box_->setGeometry(0, 0, field, h);
    scan_->setGeometry(field + 8, 0, int(row.scanWidth), h);
    price_->setGeometry(field + 8 + int(row.scanWidth) + 8, 0, int(row.priceWidth), h);
  }
  // The asset icon sits left of the label inside the scan button.
  if (auto* qr = scan_->findChild<QWidget*>("scan_camera_icon")) {
    const int labelWidth = QFontMetrics(scan_->font()).horizontalAdvance("สแกน");
    // Centres icon, 6-pixel gap and label as one group: a 120-wide button with a 40-wide label
    // gives (120 - 64) / 2 = 28. A long label stops at 4 from the left edge.
    const int x = (scan_->width() - (18 + 6 + labelWidth)) / 2;
    qr->setGeometry(std::max(4, x), (scan_->height() - 18) / 2, 18, 18);
  }
  icon_->setVisible(row.searchIcon);
  int x = 12;
  if (row.searchIcon) {
    icon_->setGeometry(x, (h - 22) / 2, 22, 22);
    x += 22 + 8;
  }
  // Room for the clear button is kept only while it shows. In a 300-wide box with the search icon,
  // text starts at 42 and the field is 210 wide with the button, 250 without it.
  const int clearWidth = !clear_->isHidden() ? 40 : 0;
  clear_->setGeometry(box_->width() - 4 - 40, (h - 40) / 2, 40, 40);
  // A row the page replaced lives until it is deleted; the field is no
  // longer its to place.
  if (field_->parentWidget() == box_) field_->setGeometry(x, 0, std::max(20, box_->width() - x - 8 - clearWidth), h);
  update();
}

void TillSearchRow::updateClear() {
  const bool show = !field_->text().isEmpty();
  // Most keystrokes don't change whether the field is empty, so they skip the new layout.
  if (show == !clear_->isHidden()) return;
  clear_->setVisible(show);
  arrange();
}

// The empty body leaves the press accepted, so it doesn't travel on to the row's parent.
void TillSearchRow::mousePressEvent(QMouseEvent*) {}

// Makes the box's area around the field act like the field. Presses on the field itself arrive
// through tapped, and the event is passed on rather than consumed.
bool TillSearchRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == box_ && event->type() == QEvent::MouseButtonPress) {
    field_->setFocus(Qt::MouseFocusReason);
    if (actions_.fieldTap) actions_.fieldTap();
  }
  return QWidget::eventFilter(watched, event);
}

void TillSearchRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath box;
  // The half-pixel inset centres the one-pixel outline on whole pixels, keeping its straight edges
  // sharp.
  box.addRoundedRect(QRectF(box_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
  p.fillPath(box, Qt::white);
  p.setPen(pos_colors::color(pos_colors::kLine));
  p.drawPath(box);
}

}  // namespace tamberlo
