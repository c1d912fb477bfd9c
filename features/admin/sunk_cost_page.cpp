/*
 * Shows stock cost split into ranges: a strip of cards on top picks a range, and the table below
 * lists that range's products. refresh() gathers catalogue rows, then the sales, then builds the
 * report in the background; show() stores it and rewrites the cards, showRange() sizes the table,
 * and buildRow() makes single rows from the stored report. A catalogue or sale queue change starts
 * refresh() again, with building_ and stale_ keeping builds from overlapping. Steps that finish
 * later check alive_ before they touch the page. report_ and selected_ together decide what the
 * table shows.
 */
#include "features/admin/sunk_cost_page.hpp"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/format/display_money.hpp"
#include "features/admin/stock_report_date.hpp"
#include "features/till/till_product_thumb.hpp"
#include "features/till/till_providers.hpp"
#include "platform/async/background.hpp"
#include "services/catalog/off_loop.hpp"
#include "platform/http/http_client.hpp"
#include "platform/state/qt_subscription.hpp"
#include "platform/time/clock.hpp"
#include "services/print/slip_formats.hpp"
#include "ui/elided_label.hpp"
#include "ui/lazy_row_list.hpp"
#include "ui/pos_chrome_app_bar.hpp"
#include "ui/pos_colors.hpp"
#include "ui/pos_text_style.hpp"
#include "ui/qt_text.hpp"

namespace tamberlo {
namespace {

constexpr int kSunkCostRowHeight = 60;
constexpr int kSunkCostThumb = 40;
constexpr int kSunkCostDecode = 120;
// Fixed, not a share of the width, so the header and the rows keep the same first column.
constexpr int kSunkCostPositionWidth = 44;

// A 40 x 40 product picture, decoded at 120 x 120 and cropped to fill; the
// stock-box fallback while there is none.
class SunkCostThumb : public QWidget {
 public:
  // Takes one of three paths: no address leaves the fallback, a "data:" address is decoded on the
  // spot, and any other address is fetched, with the fallback painted until the answer arrives. A
  // null client or a failed fetch leaves the fallback too.
  SunkCostThumb(const std::optional<std::string>& url, HttpClient* pictures) {
    setFixedSize(kSunkCostThumb, kSunkCostThumb);
    if (!url || url->empty()) return;
    const QString address = qs(*url);
    if (address.startsWith("data:")) {
      if (auto image = TillProductThumb::decoded(address, QSize(kSunkCostDecode, kSunkCostDecode))) image_ = *image;
      return;
    }
    if (pictures == nullptr) return;
    pictures->send(HttpRequest{.url = *url})
        .then([this, alive = std::weak_ptr<bool>(alive_)](const HttpResponse& response) {
          if (alive.expired() || response.status != 200) return;
          QImage image;
          if (!image.loadFromData(reinterpret_cast<const uchar*>(response.body.data()),
                                  static_cast<int>(response.body.size()))) {
            return;
          }
          // Expanding makes the shorter side 120 and lets the longer one run over: 600 x 400
          // becomes 180 x 120. paintEvent() then takes the middle square, starting at x = (180 -
          // 120) / 2 = 30.
          image_ = image.scaled(kSunkCostDecode, kSunkCostDecode, Qt::KeepAspectRatioByExpanding,
                                Qt::SmoothTransformation);
          update();
        })
        .onError([](std::exception_ptr) {});
  }
  bool hasImage() const { return !image_.isNull(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (image_.isNull()) {
      paintProductImageFallback(painter, QRectF(rect()), QString());
      return;
    }
    // Cropped to the square from the middle.
    const int side = std::min(image_.width(), image_.height());
    const QRect source((image_.width() - side) / 2, (image_.height() - side) / 2, side, side);
    painter.drawImage(rect(), image_, source);
  }

 private:
  // Expires with the widget, as the fetch holds just a weak pointer to it; a row can go while its
  // picture is still on the way. Its initialiser runs before the constructor body, which already
  // reads it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  QImage image_;
};

QLabel* sunkCostCell(const QString& text, int weight = 400, QRgb colour = pos_colors::kInk,
                     Qt::Alignment align = Qt::AlignCenter) {
  auto* label = new QLabel(text);
  // A caller passing plain AlignLeft still gets its text centred vertically.
  label->setAlignment(align | Qt::AlignVCenter);
  label->setWordWrap(true);
  PosTextStyle{.color = pos_colors::color(colour), .pixelSize = 14, .weight = weight}.applyTo(label);
  return label;
}

// Position, product (4 parts), last sale, value and stock (2 parts each).
void sunkCostColumns(QHBoxLayout* row, QWidget* position, QWidget* product, QWidget* date, QWidget* value,
                     QWidget* stock) {
  // In a row 1000 wide, the margins take 24, the four gaps 32 and the position 44. The 900 left
  // over is split into ten parts of 90: 360 for the product and 180 for each of the other three.
  row->setContentsMargins(12, 0, 12, 0);
  row->setSpacing(8);
  // The parts share the width whatever their texts ask for.
  for (QWidget* cell : {product, date, value, stock}) cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  position->setFixedWidth(kSunkCostPositionWidth);
  row->addWidget(position);
  row->addWidget(product, 4);
  row->addWidget(date, 2);
  row->addWidget(value, 2);
  row->addWidget(stock, 2);
}

// Checking the card switches its style sheet to the :checked rule, but the two texts need their
// colours set one by one. setChecked() emits no clicked(), so restyling does not lead back into
// selectRange().
void styleSunkCostCard(QPushButton* card, ElidedLabel* label, QLabel* text, bool selected) {
  card->setChecked(selected);
  const QColor ink = pos_colors::color(selected ? pos_colors::kWhite : pos_colors::kInk);
  label->setTextColor(ink);
  // The line's own colour rule: under the program's style sheet a palette
  // colour inside the styled card does not hold.
  text->setStyleSheet(QString("color: %1;").arg(ink.name()));
}

// A small gold medal on its ribbon, for the marked ranges.
QPixmap sunkCostMedal() {
  QPixmap medal(36, 36);
  // Set before the painter opens: 36 x 36 pixels at ratio 2 give an 18 x 18 drawing area, and the
  // points below are in those units. The disc comes last, so it covers the ribbon ends, which
  // reach y = 7 while the disc starts at 6.5.
  medal.setDevicePixelRatio(2);
  medal.fill(Qt::transparent);
  QPainter painter(&medal);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xC5, 0x14, 0x36));
  painter.drawPolygon(QPolygonF({QPointF(4, 0), QPointF(8, 0), QPointF(11, 7), QPointF(7, 7)}));
  painter.setBrush(QColor(0x1D, 0x4E, 0xD8));
  painter.drawPolygon(QPolygonF({QPointF(10, 0), QPointF(14, 0), QPointF(11, 7), QPointF(7, 7)}));
  painter.setBrush(QColor(0xF5, 0x9E, 0x0B));
  painter.drawEllipse(QPointF(9, 12), 5.5, 5.5);
  return medal;
}

}  // namespace

QString AdminSunkCostPage::cardText(const SunkCostRange& range) {
  // The share is printed as it comes, with "%" after it, so it must already be a percentage: 12.5
  // reads "12.50%". The first arg() fills %1 and %2 in one pass, which leaves %3 for the second.
  return QString("จำนวนชิ้น: %1\nต้นทุนรวม: %2\nสัดส่วน: %3%")
      .arg(qs(quantityUpToThreeDecimals(range.pieces)), qs(formatDisplayMoney(range.cost)))
      .arg(range.share, 0, 'f', 2);
}

// The base class is initialised first, so services.back is read before services_ takes the rest by
// move.
AdminSunkCostPage::AdminSunkCostPage(SunkCostPageServices services, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar(kTitle, {.onBack = services.back}), new QWidget, parent),
      services_(std::move(services)) {
  setObjectName("AdminSunkCostPage");
  auto* layout = new QVBoxLayout(body());
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(10);

  auto* strip = new QWidget;
  auto* cards = new QHBoxLayout(strip);
  cards->setContentsMargins(0, 0, 0, 0);
  cards->setSpacing(10);
  for (size_t i = 0; i < kSunkCostBuckets.size(); ++i) {
    auto* card = new QPushButton;
    card->setObjectName(QString("sunkCostRange%1").arg(i));
    card->setCheckable(true);
    card->setFixedSize(190, 112);
    card->setCursor(Qt::PointingHandCursor);
    card->setStyleSheet(
        "QPushButton { background: #FFFFFF; border: 1px solid #DCE2EB; border-radius: 14px; }"
        "QPushButton:checked { background: #172139; border-color: #172139; }");
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(12, 10, 12, 10);
    cardLayout->setSpacing(4);
    auto* head = new QHBoxLayout;
    auto* label = new ElidedLabel(kSunkCostBuckets[i].label, 1);
    label->setObjectName("sunkCostRangeLabel");
    PosTextStyle{.pixelSize = 14, .weight = 700}.applyTo(label);
    head->addWidget(label, 1);
    if (kSunkCostBuckets[i].marked) {
      auto* medal = new QLabel;
      medal->setPixmap(sunkCostMedal());
      medal->setObjectName("sunkCostMedal");
      head->addWidget(medal, 0, Qt::AlignTop | Qt::AlignRight);
    }
    cardLayout->addLayout(head);
    auto* text = new QLabel(cardText({}));
    text->setObjectName("sunkCostRangeText");
    PosTextStyle{.pixelSize = 13}.applyTo(text);
    cardLayout->addWidget(text, 1);
    // Lets presses on the texts and the medal reach the card itself. This has to follow the layout
    // calls above, since findChildren() sees just the widgets that already have the card as an
    // ancestor.
    for (QWidget* child : card->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(card, &QPushButton::clicked, this, [this, i] { selectRange(i); });
    cards_.push_back(card);
    cardLabels_.push_back(label);
    cardTexts_.push_back(text);
    cards->addWidget(card);
  }
  cards->addStretch(1);
  stripScroll_ = new QScrollArea;
  auto* stripScroll = stripScroll_;
  stripScroll->setWidget(strip);
  stripScroll->setWidgetResizable(true);
  stripScroll->setFrameShape(QFrame::NoFrame);
  stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The card height plus 16 below it for the horizontal scroll bar.
  stripScroll->setFixedHeight(112 + 16);
  layout->addWidget(stripScroll);

  auto* table = new QFrame;
  table->setObjectName("sunkCostTable");
  table->setStyleSheet("#sunkCostTable { background: #FFFFFF; border: 1px solid #DCE2EB; border-radius: 12px; }");
  auto* tableLayout = new QVBoxLayout(table);
  tableLayout->setContentsMargins(0, 0, 0, 0);
  tableLayout->setSpacing(0);
  auto* header = new QWidget;
  header->setObjectName("sunkCostHeader");
  header->setFixedHeight(44);
  header->setAttribute(Qt::WA_StyledBackground);
  header->setStyleSheet("#sunkCostHeader { background: #F7F9FC; border-bottom: 1px solid #DCE2EB; }");
  sunkCostColumns(new QHBoxLayout(header), sunkCostCell("ลำดับ", 700), sunkCostCell("รายการ", 700, pos_colors::kInk, Qt::AlignLeft),
                  sunkCostCell("ขายล่าสุด", 700), sunkCostCell("ต้นทุนคงเหลือ", 700), sunkCostCell("จำนวนคงเหลือ", 700));
  tableLayout->addWidget(header);
  list_ = new LazyRowList(kSunkCostRowHeight, [this](int row) { return buildRow(row); });
  list_->setObjectName("sunkCostList");
  empty_ = sunkCostCell("", 400, pos_colors::kSlate);
  empty_->setObjectName("sunkCostEmpty");
  empty_->setWordWrap(true);
  // showRange() picks these by number, so the order counts: 0 is the list, 1 the empty text, 2 the
  // blank page.
  stack_ = new QStackedWidget;
  stack_->addWidget(list_);
  stack_->addWidget(empty_);
  stack_->addWidget(new QWidget);  // until the first report is in
  stack_->setCurrentIndex(2);
  tableLayout->addWidget(stack_, 1);
  layout->addWidget(table, 1);

  bindToLifetime(this, services_.hub.catalog.catalogRevisionProvider.listen([this](const auto&) { refresh(); }));
  bindToLifetime(this, services_.hub.saleQueueProvider().listen([this] { refresh(); }));
  for (size_t i = 0; i < cards_.size(); ++i) styleSunkCostCard(cards_[i], cardLabels_[i], cardTexts_[i], i == selected_);
  // The first report starts on the next turn: opening the page stays one short turn.
  services_.scheduler.post([this, alive = std::weak_ptr<bool>(alive_)] {
    if (auto open = alive.lock(); open && *open) refresh();
  });
}

// Tells steps still waiting that the page is closed; they test this before using `this`.
AdminSunkCostPage::~AdminSunkCostPage() { *alive_ = false; }

// Runs one build at a time. However many changes arrive during a build, they set the same flag, so
// three of them lead to one more build and not three. The finished report is still shown first,
// then replaced by the newer one.
void AdminSunkCostPage::refresh() {
  // A change during a build builds once more when it is done.
  if (building_) {
    stale_ = true;
    return;
  }
  building_ = true;
  stale_ = false;
  // Time and percentage are read once here and carried through the stages, so the whole report
  // rests on a single instant and a single rate.
  const DateTime now = services_.clock.now();
  const double approx = services_.hub.shopSettingsProvider.value().approxCostPercent;
  Scheduler& scheduler = services_.scheduler;
  std::weak_ptr<bool> alive = alive_;
  // The catalogue and the bills are copied a slice per turn; the report is
  // worked out on a worker and freed on one.
  auto products = gatherStockCatalogRows(scheduler, services_.hub.catalog.catalogIndexProvider(),
                                         services_.hub.stockLedgerProvider());
  products.then([this, alive, &scheduler, now, approx](const std::shared_ptr<const StockCatalogRows>& rows) {
    if (alive.expired() || !*alive.lock()) return;
    services_.hub.saleQueueProvider().receiptsInSlices().then(
        [this, alive, &scheduler, rows, now, approx](const std::shared_ptr<std::vector<SaleRow>>& sales) {
          if (alive.expired() || !*alive.lock()) return;
          if (!sales) {
            // The queue changed while it was copied.
            building_ = false;
            refresh();
            return;
          }
          // The work captures the shared rows and sales but not `this`, so closing the page leaves
          // its input alive. The page is touched again in the step after it, once alive has been
          // checked.
          runInBackground(scheduler, [&scheduler, rows, sales, now, approx] {
            return std::shared_ptr<const SunkCostReport>(
                freedOffLoop(scheduler, buildSunkCostReport(*rows, sunkCostLastSales(*sales), now, approx)));
          }).then([this, alive](const std::shared_ptr<const SunkCostReport>& report) {
            if (alive.expired() || !*alive.lock()) return;
            building_ = false;
            show(report);
            if (stale_) refresh();
          });
        });
  });
}

// ranges must run parallel to the cards, as both are read with the same index. The report is
// replaced before showRange(), because buildRow() reads report_ whenever the list asks for a row.
void AdminSunkCostPage::show(std::shared_ptr<const SunkCostReport> report) {
  report_ = std::move(report);
  for (size_t i = 0; i < cardTexts_.size(); ++i) cardTexts_[i]->setText(cardText(report_->ranges[i]));
  showRange();
}

// An index past the last range is ignored. Before the first report the choice is kept and the
// cards are restyled; showRange() then returns early, and show() uses the choice later.
void AdminSunkCostPage::selectRange(size_t range) {
  if (range >= kSunkCostBuckets.size()) return;
  selected_ = range;
  // Restyles the clicked card as well: a click on the card already chosen has just unchecked it,
  // and this checks it again.
  for (size_t i = 0; i < cards_.size(); ++i) styleSunkCostCard(cards_[i], cardLabels_[i], cardTexts_[i], i == selected_);
  stripScroll_->ensureWidgetVisible(cards_[selected_], 0, 0);
  showRange();
}

// Needs a report, and until there is one the blank page stays. The empty text is renewed on each
// call, so it names the current range whenever page 1 comes up.
void AdminSunkCostPage::showRange() {
  if (!report_) return;
  const SunkCostRange& range = report_->ranges[selected_];
  empty_->setText(QString("ไม่มีสินค้าในช่วง %1\nคำนวณจากบิลขายในเครื่อง + สต็อกคงเหลือ").arg(kSunkCostBuckets[selected_].label));
  list_->showRows(static_cast<int>(range.rows.size()));
  stack_->setCurrentIndex(range.rows.empty() ? 1 : 0);
}

// `row` counts within the selected range, so numbering starts at "1." in each range. It must be
// below the count last given to showRows().
QWidget* AdminSunkCostPage::buildRow(int row) {
  const SunkCostRow& item = report_->ranges[selected_].rows[static_cast<size_t>(row)];
  // Null when the product has left the catalogue since the report was built. The row still
  // appears, with the name and figures from the report and the fallback picture.
  const Product* product = services_.hub.catalog.catalogIndexProvider().byId(item.productId);
  auto* widget = new QWidget;
  auto* productCell = new QWidget;
  auto* productLayout = new QHBoxLayout(productCell);
  productLayout->setContentsMargins(0, 0, 0, 0);
  productLayout->setSpacing(8);
  productLayout->addWidget(new SunkCostThumb(product ? product->imageUrl : std::nullopt, services_.pictures));
  auto* name = new ElidedLabel(qs(item.name), 2);
  PosTextStyle{.color = pos_colors::color(pos_colors::kInk), .pixelSize = 14, .weight = 600}.applyTo(name);
  productLayout->addWidget(name, 1);
  auto* stock = sunkCostCell(qs(quantityUpToThreeDecimals(item.stock)), 600,
                             item.stock < 0 ? pos_colors::kError : pos_colors::kInk);
  stock->setObjectName("sunkCostStock");
  sunkCostColumns(new QHBoxLayout(widget), sunkCostCell(QString("%1.").arg(row + 1)), productCell,
                  sunkCostCell(item.lastSale ? stockReportDate(*item.lastSale) : QString("ไม่เคยขาย")),
                  sunkCostCell(qs(formatDisplayMoney(item.value))), stock);
  return widget;
}

}  // namespace tamberlo
