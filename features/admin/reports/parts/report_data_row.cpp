/*
 * Shows report rows in two ways that look alike: as a widget with its own labels, or as a list
 * whose delegate paints straight from a vector. The list takes its rows once, when built; its
 * model tells the view just how many there are, and the delegate looks a row up by its number. The
 * painted geometry repeats the widget's layout by hand, so a change to a width, gap, font or
 * colour in one has to be made in the other too. Two helpers build the text for an empty panel or
 * list.
 */
#include "features/admin/reports/parts/report_data_row.hpp"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/controls/pos_card.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// The row's colour mark, painted: no style sheet to restyle the panel it
// sits in.
class ReportRowDot : public QWidget {
 public:
  explicit ReportRowDot(QColor colour) : colour_(colour) { setFixedSize(10, 10); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour_);
    painter.drawEllipse(QRectF(rect()));
  }

 private:
  QColor colour_;
};

}  // namespace

ReportDataRow::ReportDataRow(const QString& title, const QString& middle, const QString& value,
                             std::optional<QColor> dot, QWidget* parent)
    : QWidget(parent) {
  setObjectName("report_data_row");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(8);
  if (dot) row->addWidget(new ReportRowDot(*dot), 0, Qt::AlignVCenter);
  title_ = new PosWrappedLabel(title);
  title_->setMaximumHeight(44);
  // Ignored keeps the text's own width out of the layout, so the stretch factors 5 and 3 below
  // split what dot, value and gaps leave, and a long title cannot widen the row.
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  PosTheme::thai(pos_colors::color(pos_colors::kInk), 13, 700).applyTo(title_);
  middle_ = new QLabel(middle);
  middle_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  middle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  PosTheme::thai(pos_colors::color(pos_colors::kSlate), 12, 600).applyTo(middle_);
  value_ = new QLabel(value);
  value_->setObjectName("report_row_value");
  value_->setFixedWidth(88);
  value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  PosTheme::thai(pos_colors::color(pos_colors::kInk), 13, 700).applyTo(value_);
  row->addWidget(title_, 5);
  row->addWidget(middle_, 3);
  row->addWidget(value_);
}

QString ReportDataRow::title() const { return title_->text(); }
QString ReportDataRow::middle() const { return middle_->text(); }
QString ReportDataRow::value() const { return value_->text(); }

namespace {

// Carries the row count and no data: the delegate reads the rows itself, so data() stays empty for
// every role. A valid parent has no rows under it, as a flat list requires.
class ReportDataRowModel : public QAbstractListModel {
 public:
  explicit ReportDataRowModel(int count, QObject* parent) : QAbstractListModel(parent), count_(count) {}
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count_; }
  QVariant data(const QModelIndex&, int) const override { return {}; }

 private:
  int count_;
};

// Paints a row as ReportDataRow lays it out: dot, title on five parts of
// the free width, middle on three, value in 88 px.
class ReportDataRowDelegate : public QStyledItemDelegate {
 public:
  // Keeps a reference, not a copy, so the vector must outlive the painting and hold at least as
  // many rows as the model counts.
  ReportDataRowDelegate(const std::vector<ReportDataRowItem>& rows, QObject* parent)
      : QStyledItemDelegate(parent), rows_(rows) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), ReportDataRowList::kRowHeight};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const ReportDataRowItem& row = rows_[index.row()];
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QRectF box = option.rect;
    // The dot takes its 10 px and an 8 px gap off the left; without one the title starts at the
    // edge.
    if (row.dot) {
      painter->setPen(Qt::NoPen);
      painter->setBrush(*row.dot);
      painter->drawEllipse(QRectF(box.left(), box.center().y() - 5, 10, 10));
      box.setLeft(box.left() + 18);
    }
    // The 16 is the two 8 px gaps around the middle text. A 400 px row without a dot leaves 296:
    // title 0 to 185, middle 193 to 304, value 312 to 400. A row too narrow for the value gives 0,
    // not a negative width.
    const double free = std::max(0.0, box.width() - 88 - 16);
    const QRectF title(box.left(), box.top(), free * 5 / 8, box.height());
    const QRectF middle(title.right() + 8, box.top(), free * 3 / 8, box.height());
    const QRectF value(box.right() - 88, box.top(), 88, box.height());
    // The font is set before fontMetrics() is read, so the text is elided by the metrics it is
    // drawn with. Title and value share this font and pen, which is why the value is drawn before
    // the middle text.
    painter->setFont(PosTheme::thai(std::nullopt, 13, 700).font());
    painter->setPen(pos_colors::color(pos_colors::kInk));
    painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(row.title, Qt::ElideRight, static_cast<int>(title.width())));
    painter->drawText(value, Qt::AlignRight | Qt::AlignVCenter, row.value);
    painter->setFont(PosTheme::thai(std::nullopt, 12, 600).font());
    painter->setPen(pos_colors::color(pos_colors::kSlate));
    painter->drawText(middle, Qt::AlignRight | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(row.middle, Qt::ElideRight, static_cast<int>(middle.width())));
    painter->restore();
  }

 private:
  const std::vector<ReportDataRowItem>& rows_;
};

}  // namespace

ReportDataRowList::ReportDataRowList(std::vector<ReportDataRowItem> rows, QWidget* parent)
    : QListView(parent), rows_(std::move(rows)) {
  setModel(new ReportDataRowModel(static_cast<int>(rows_.size()), this));
  // Passes the member, since the parameter `rows` has been moved from and ends with the
  // constructor.
  setItemDelegate(new ReportDataRowDelegate(rows_, this));
  // Lets the view measure one row and reuse its size, which holds because sizeHint() gives the
  // same height for each.
  setUniformItemSizes(true);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::NoSelection);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // With both scroll bars off the list shows its full height and leaves scrolling to what
  // surrounds it: 12 rows make 12 * 30 + 2 = 362 px.
  setFixedHeight(static_cast<int>(rows_.size()) * kRowHeight + 2);
  viewport()->setAutoFillBackground(false);
}

QLabel* reportEmptyText(const QString& text, const char* key) {
  auto* label = new PosWrappedLabel(text);
  label->setObjectName(key);
  label->setAlignment(Qt::AlignCenter);
  PosTheme::thai(pos_colors::color(pos_colors::kSlate), 13, 500).applyTo(label);
  return label;
}

QWidget* reportEmptyCard(const QString& text, const char* key) {
  auto* card = new PosCard(pos_colors::kWhite, pos_colors::kLine, 14);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(19, 19, 19, 19);
  column->addWidget(reportEmptyText(text, key));
  return card;
}

}  // namespace tamberlo
