/*
 * Builds a list row from widgets the caller hands over and moves the trailing buttons under the
 * texts when space runs short. The constructor decides once whether the trailing widget is a row
 * of actions. After that a resize or a change of window metrics runs arrange(), which compares the
 * wanted place with below_ and calls moveActions() only when they differ. The buttons themselves
 * travel between the two layouts, so they keep their state. The surface is painted by hand, and
 * taps go to the callbacks in the options.
 */
#include "ui/controls/pos_record_tile.hpp"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/layout/window_metrics_source.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

using namespace pos_colors;

constexpr int kNarrow = 400;
constexpr int kNarrowScaled = 600;
constexpr double kTileScaledText = 1.5;
constexpr int kLeadingGap = 14;
constexpr int kTileMinHeight = 48;
constexpr QMargins kCardMargin(8, 5, 8, 5);

// A card gets at least 12 at the sides and 8 above and below: a given (4, 20, 4, 0), in the order
// left, top, right, bottom, becomes (12, 20, 12, 8). Without a card the padding is used as given.
QMargins paddingFor(const PosRecordTile::Options& o) {
  QMargins p = o.contentPadding.value_or(QMargins(16, 8, 16, 8));
  if (o.card) {
    p.setLeft(std::max(p.left(), 12));
    p.setRight(std::max(p.right(), 12));
    p.setTop(std::max(p.top(), 8));
    p.setBottom(std::max(p.bottom(), 8));
  }
  return p;
}

bool isFlexible(QLayoutItem* item) {
  // A fixed gap from addSpacing() is a spacer item too and counts here; moveActions() carries only
  // widgets across, so a spacer would be lost.
  if (item->spacerItem()) return true;
  if (QWidget* w = item->widget()) return w->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
  return false;
}

}  // namespace

// padding_ is worked out from options_, not from the moved-from parameter, so options_ must stay
// declared before it.
PosRecordTile::PosRecordTile(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), padding_(paddingFor(options_)) {
  setObjectName("pos_record_tile");
  // Read only here, so the trailing widget needs its layout, buttons and size policy in place
  // before the tile is built.
  actionRow_ = isActionRow(options_.trailing);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(outerMargin());
  outer->setSpacing(0);

  auto* row = new QWidget;
  tileRow_ = new QHBoxLayout(row);
  tileRow_->setContentsMargins(padding_);
  tileRow_->setSpacing(0);
  if (options_.leading) {
    // Three-line tiles keep the leading part at the top.
    tileRow_->addWidget(options_.leading, 0, options_.threeLine ? Qt::AlignTop : Qt::AlignVCenter);
    tileRow_->addSpacing(kLeadingGap);
  }
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  if (options_.title) texts->addWidget(options_.title);
  if (options_.subtitle) texts->addWidget(options_.subtitle);
  tileRow_->addLayout(texts, 1);
  if (options_.trailing) {
    tileRow_->addSpacing(16);
    tileRow_->addWidget(options_.trailing, 0, Qt::AlignVCenter);
  }
  row->setMinimumHeight(kTileMinHeight);
  if (options_.dense.value_or(false)) shrinkTexts();
  outer->addWidget(row);

  actionsHolder_ = new QWidget;
  actions_ = new WrapLayout(actionsHolder_, 8, 8);
  actions_->setRunAlignment(Qt::AlignRight);
  // The side insets match the tile row's, so the wrapped buttons end at the same edge as the
  // content above.
  actions_->setContentsMargins(padding_.left(), 0, padding_.right(), std::max(8, padding_.bottom()));
  actionsHolder_->hide();
  outer->addWidget(actionsHolder_);

  if (options_.onTap || options_.onLongPress) setCursor(Qt::PointingHandCursor);
  // The text scale can change without a resize, so the metrics are watched as well.
  WindowMetricsSource::watch(this, [this] { arrange(); });
}

QLabel* PosRecordTile::titleText(const QString& text) {
  auto* label = new PosWrappedLabel(text);
  PosTheme::listTileTitle().applyTo(label);
  return label;
}

QLabel* PosRecordTile::subtitleText(const QString& text) {
  auto* label = new PosWrappedLabel(text);
  PosTheme::listTileSubtitle().applyTo(label);
  return label;
}

bool PosRecordTile::isActionRow(const QWidget* trailing) {
  if (!trailing) return false;
  auto* row = qobject_cast<QHBoxLayout*>(trailing->layout());
  if (!row || (trailing->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag)) return false;
  for (int i = 0; i < row->count(); ++i) {
    if (row->stretch(i) > 0 || isFlexible(row->itemAt(i))) return false;
  }
  return true;
}

// Dense tiles use the smaller list text: title 13, subtitle 12.
void PosRecordTile::shrinkTexts() {
  for (auto [widget, size] : {std::pair{options_.title, 13}, std::pair{options_.subtitle, 12}}) {
    if (!widget) continue;
    QFont f = widget->font();
    f.setPixelSize(size);
    widget->setFont(f);
  }
}

QMargins PosRecordTile::outerMargin() const { return options_.card ? kCardMargin : QMargins(); }

void PosRecordTile::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange();
}

void PosRecordTile::arrange() {
  if (!actionRow_) return;
  const double scale = WindowMetricsSource::at(this).textScale;
  // A tile 500 wide keeps its buttons beside the texts at a scale of exactly 1.5 and moves them at
  // 1.6.
  const bool narrow = width() < kNarrow || (width() < kNarrowScaled && scale > kTileScaledText);
  // Moving the buttons can change the tile's height and so bring another resize; the comparison
  // makes that second pass do nothing.
  if (narrow != below_) moveActions(narrow);
}

// Moves the row's buttons between the trailing row and the wrapping row
// under the title, keeping their order.
void PosRecordTile::moveActions(bool below) {
  below_ = below;
  auto* row = qobject_cast<QHBoxLayout*>(options_.trailing->layout());
  if (below) {
    while (row->count() > 0) {
      // takeAt() gives up ownership of the item, so it is deleted here; the button it held lives
      // on.
      QLayoutItem* item = row->takeAt(0);
      if (QWidget* w = item->widget()) actions_->addWidget(w);
      delete item;
    }
  } else {
    while (actions_->count() > 0) {
      QLayoutItem* item = actions_->takeAt(0);
      if (QWidget* w = item->widget()) {
        // Changing the parent hides a widget, which is why show() has to follow.
        w->setParent(options_.trailing);
        row->addWidget(w);
        w->show();
      }
      delete item;
    }
  }
  options_.trailing->setVisible(!below);
  actionsHolder_->setVisible(below);
  updateGeometry();
}

void PosRecordTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF surface = QRectF(rect().marginsRemoved(outerMargin())).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = options_.cornerRadius.value_or(14);
  QPainterPath path;
  path.addRoundedRect(surface, radius, radius);
  p.fillPath(path, options_.tileColor.value_or(color(kWhite)));
  if (options_.card) {
    p.setPen(QPen(color(kLine), 1));
    p.drawPath(path);
  }
}

void PosRecordTile::mouseReleaseEvent(QMouseEvent* event) {
  // Letting go outside the tile cancels the tap. The test uses the whole widget, so a card's outer
  // margin counts as inside.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && options_.onTap) {
    options_.onTap();
  }
  QWidget::mouseReleaseEvent(event);
}

void PosRecordTile::contextMenuEvent(QContextMenuEvent* event) {
  if (options_.onLongPress) {
    options_.onLongPress();
    event->accept();
  }
}

}  // namespace tamberlo
