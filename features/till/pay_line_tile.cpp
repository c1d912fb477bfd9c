/*
 * Shows one cart line as a row, either dense (name, quantity and amount side by side) or as a
 * white box with a thumbnail. A full tile starts with a drawn placeholder; given a client and an
 * address, the constructor sends a request and the answer swaps the picture in later. The callback
 * shares a flag with the tile, which the destructor clears, so an answer that comes after the tile
 * is gone touches nothing.
 */
#include "features/till/pay_line_tile.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "core/format/display_money.hpp"
#include "platform/http/http_client.hpp"
#include "ui/elided_label.hpp"
#include "ui/pos_colors.hpp"
#include "ui/pos_text_style.hpp"

namespace tamberlo {
namespace {

constexpr int kThumb = 54;
constexpr QRgb kThumbFill = 0xFFEEF1F5;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The inventory placeholder: a box on light grey.
QPixmap placeholder() {
  QPixmap pixmap(kThumb, kThumb);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(pos_colors::color(kThumbFill));
  painter.drawRoundedRect(QRectF(0, 0, kThumb, kThumb), 10, 10);
  painter.setPen(QPen(pos_colors::color(pos_colors::kSlate), 2));
  painter.setBrush(Qt::NoBrush);
  // These coordinates are fixed for the 54 px square: the box runs from x = 16 to 38, which leaves
  // 16 on each side, so they must change with kThumb.
  painter.drawRect(QRectF(16, 20, 22, 18));
  painter.drawLine(QPointF(16, 26), QPointF(38, 26));
  painter.drawLine(QPointF(24, 31), QPointF(30, 31));
  return pixmap;
}

// Fills the square without distorting the picture: 200 x 100 is scaled to 108 x 54 and drawn at x
// = (54 - 108) / 2 = -27, so 27 px fall away on each side. The clip path rounds the corners like
// the placeholder's.
QPixmap cropped(const QPixmap& picture) {
  const QPixmap scaled = picture.scaled(kThumb, kThumb, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  QPixmap out(kThumb, kThumb);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(0, 0, kThumb, kThumb), 10, 10);
  painter.setClipPath(clip);
  painter.drawPixmap((kThumb - scaled.width()) / 2, (kThumb - scaled.height()) / 2, scaled);
  return out;
}

}  // namespace

std::string PayLineTile::quantityText(double qty) {
  // A quantity within 1e-9 of a whole number prints without decimals: 2.9999999999 gives 3, since
  // it is rounded, not cut. 1.5 takes the money format.
  if (std::abs(qty - std::round(qty)) < 1e-9) return std::to_string(static_cast<long long>(std::llround(qty)));
  return formatDisplayMoney(qty);
}

PayLineTile::PayLineTile(const CartLine& line, std::optional<std::string> imageUrl, bool dense, HttpClient* images,
                         QWidget* parent)
    : QWidget(parent), dense_(dense) {
  setObjectName("pay_line_tile");
  // The discount is for the whole line, not per unit: 3 at 25 less 5 gives 70.
  const std::string amount = formatDisplayMoney(line.unitPrice * line.qty - line.discount);
  const QColor ink = pos_colors::color(pos_colors::kInk);
  const QColor brand = pos_colors::color(pos_colors::kBrand);
  auto* row = new QHBoxLayout(this);
  if (dense) {
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(6);
    auto* name = new ElidedLabel(qs(line.name), 1, this);
    PosTextStyle{.color = ink, .pixelSize = 13}.applyTo(name);
    row->addWidget(name, 1);
    auto* qty = new QLabel(qs("x" + quantityText(line.qty)), this);
    PosTextStyle{.color = pos_colors::color(pos_colors::kSlate), .pixelSize = 12}.applyTo(qty);
    row->addWidget(qty);
    auto* price = new QLabel(qs(amount), this);
    PosTextStyle{.color = brand, .pixelSize = 13, .weight = 700}.applyTo(price);
    row->addWidget(price);
    // A dense tile ends here, without a thumbnail and without a request.
    return;
  }
  row->setContentsMargins(8, 8, 10, 8);
  row->setSpacing(10);
  thumb_ = new QLabel(this);
  thumb_->setObjectName("pay_line_thumb");
  thumb_->setFixedSize(kThumb, kThumb);
  thumb_->setPixmap(placeholder());
  row->addWidget(thumb_, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = new ElidedLabel(qs(line.name), 2, this);
  PosTextStyle{.color = ink, .pixelSize = 14, .weight = 600}.applyTo(name);
  texts->addWidget(name);
  auto* qty = new QLabel(qs("จำนวน " + quantityText(line.qty)), this);
  PosTextStyle{.color = pos_colors::color(pos_colors::kSlate), .pixelSize = 12}.applyTo(qty);
  texts->addWidget(qty);
  row->addLayout(texts, 1);
  auto* price = new QLabel(qs(amount), this);
  PosTextStyle{.color = brand, .pixelSize = 22, .weight = 700}.applyTo(price);
  row->addWidget(price, 0, Qt::AlignVCenter);
  if (images && imageUrl && !imageUrl->empty()) loadThumb(*images, *imageUrl);
}

PayLineTile::~PayLineTile() { *alive_ = false; }

void PayLineTile::loadThumb(HttpClient& images, const std::string& url) {
  auto answer = images.send(HttpRequest{.url = url});
  answer
      .then([this, alive = alive_](const HttpResponse& response) {
        // The flag is tested before any member is touched. A status other than 200, or data that
        // does not decode as a picture, leaves the placeholder.
        if (!*alive || response.status != 200) return;
        QPixmap picture;
        if (!picture.loadFromData(reinterpret_cast<const uchar*>(response.body.data()),
                                  static_cast<uint>(response.body.size()))) {
          return;
        }
        thumb_->setPixmap(cropped(picture));
        picture_ = true;
      })
      .onError([](std::exception_ptr) {});
}

void PayLineTile::paintEvent(QPaintEvent*) {
  if (dense_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(pos_colors::color(pos_colors::kLine), 1));
  painter.setBrush(Qt::white);
  // Half a pixel inwards, the 1 px outline falls on whole pixels instead of straddling two.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

}  // namespace tamberlo
