/*
 * Shows the payment channels as a row of tiles that scrolls sideways. show() takes the channels
 * and the current id and rebuilds the tiles when either has changed. A tap only passes its channel
 * to onSelect_; the highlight moves when the owner calls show() again with the new id.
 */
#include "features/till/pay/pay_channel_tabs.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "domain/models/payments/payment_channel_icons.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_text_style.hpp"

namespace tamberlo {
namespace {

// One channel's tile. Whether it is the current one is fixed at construction, so moving the
// highlight takes new tiles rather than a repaint.
class ChannelTile : public QAbstractButton {
 public:
  ChannelTile(const PaymentChannel& channel, bool current, QWidget* parent)
      : QAbstractButton(parent), icon_(channel.icon()), current_(current) {
    setText(QString::fromStdString(channel.name));
    setObjectName(QString::fromStdString("pay_channel_" + channel.id));
    setFixedSize(PayChannelTabs::kTileWidth, PayChannelTabs::kHeight - 6);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(current_ ? Qt::NoPen : QPen(pos_colors::color(pos_colors::kLine), 1));
    painter.setBrush(current_ ? pos_colors::color(pos_colors::kBrand) : QColor(Qt::white));
    painter.drawRoundedRect(box, 12, 12);
    const QColor ink = current_ ? QColor(Qt::white) : pos_colors::color(pos_colors::kInk);
    // If no glyph is found for the icon's name, the tile shows its text alone.
    if (const auto glyph = MaterialIcon::find(materialIconName(icon_)))
      paintMaterialIcon(painter, *glyph, QRectF(box.center().x() - 9, box.top() + 5, 18, 18), ink);
    const QFont font = PosTextStyle{.pixelSize = 11, .weight = current_ ? 700 : 500}.font();
    painter.setFont(font);
    painter.setPen(ink);
    const QRectF textBox(box.left() + 4, box.top() + 24, box.width() - 8, box.height() - 25);
    painter.drawText(textBox, Qt::AlignCenter,
                     QFontMetrics(font).elidedText(text(), Qt::ElideRight, static_cast<int>(textBox.width())));
  }

 private:
  PaymentChannelIcon icon_;
  bool current_;
};

}  // namespace

PayChannelTabs::PayChannelTabs(std::function<void(const PaymentChannel&)> onSelect, QWidget* parent)
    : QScrollArea(parent), onSelect_(std::move(onSelect)) {
  setObjectName("pay_channel_tabs");
  setFrameShape(QFrame::NoFrame);
  setFixedHeight(kHeight);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Lets the strip fill the view when there are few tiles, yet grow past it and scroll when there
  // are many.
  setWidgetResizable(true);
  strip_ = new QWidget;
  row_ = new QHBoxLayout(strip_);
  row_->setContentsMargins(0, 2, 0, 2);
  row_->setSpacing(8);
  setWidget(strip_);
  viewport()->setAutoFillBackground(false);
  strip_->setAutoFillBackground(false);
}

void PayChannelTabs::wheelEvent(QWheelEvent* event) {
  // The strip scrolls sideways under the wheel; it has no bar of its own.
  const QPoint delta = event->angleDelta();
  // A sideways movement wins; otherwise the vertical one is used, so a usual wheel notch of 120
  // moves the strip 120 pixels. The scroll bar keeps the value within its range.
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (delta.x() != 0 ? delta.x() : delta.y()));
  // Accepted even at either end of the strip, so the wheel does not scroll something behind it.
  event->accept();
}

void PayChannelTabs::show(const std::vector<PaymentChannel>& channels, const std::string& currentId) {
  // Repeated calls with the same data keep the existing tiles.
  if (channels == channels_ && currentId == currentId_) return;
  channels_ = channels;
  currentId_ = currentId;
  while (QLayoutItem* item = row_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Hidden at once because deleteLater() waits for the event loop. Deleting directly would be
      // wrong when a tile's own click leads back here, as that tile is still handling its signal.
      widget->hide();
      widget->deleteLater();
    }
    // takeAt() hands over the layout item, which must be deleted apart from its widget. The
    // stretch has no widget and is cleared here too.
    delete item;
  }
  for (const auto& channel : channels_) {
    auto* tile = new ChannelTile(channel, channel.id == currentId_, strip_);
    // The handler holds its own copy of the channel, so replacing channels_ cannot leave it with a
    // stale reference.
    connect(tile, &QAbstractButton::clicked, this, [this, channel] { onSelect_(channel); });
    row_->addWidget(tile);
  }
  // Takes up the spare width so that the tiles stay together at the start.
  row_->addStretch(1);
}

}  // namespace tamberlo
