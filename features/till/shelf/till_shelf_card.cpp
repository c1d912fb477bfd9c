/*
 * Draws one product cell of the shelf and turns taps on it into the callbacks of TillCardActions.
 * bind() stores a product with its position and mode, then sets texts, fonts and visibility, and
 * ends in relayout(), which picks the geometry for the card's form. The button handlers, the mouse
 * handlers and paintEvent() read that stored binding when they run, so one widget can serve many
 * products in turn. The callbacks belong to the caller and are held by reference, so they must
 * outlive the card.
 */
#include "features/till/shelf/till_shelf_card.hpp"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "core/format/display_money.hpp"
#include "core/format/slip_money.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/till/parts/till_pencil_button.hpp"
#include "ui/controls/pos_pill_badge.hpp"
#include "ui/controls/till_painted_button.hpp"
#include "ui/images/till_product_thumb.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_fonts.hpp"

namespace tamberlo {
namespace {

const QColor kDarkRed(0x9F, 0x12, 0x39);

TillPaintedButton* arrow(const char* icon, QWidget* parent) {
  return new TillPaintedButton(icon, "", {.look = TillPaintedButton::Look::ghost, .radius = 8, .iconSize = 18}, parent);
}

}  // namespace

// thumb_ is built as a child of imageArea_, so imageArea_ has to stay declared before it in the
// class: members are initialised in declaration order. The texts stay empty until the first
// bind().
TillShelfCard::TillShelfCard(const TillCardActions& actions, QWidget* parent)
    : QWidget(parent),
      actions_(actions),
      imageArea_(new QWidget(this)),
      thumb_(new TillProductThumb(QSize(240, 240), TillProductThumb::Fit::cover, imageArea_)),
      badge_(new PosPillBadge(this)),
      edit_(new TillPencilButton(this)),
      name_(new ElidedLabel({}, 2, this)),
      barcode_(new QLabel(this)),
      price_(new QLabel(this)),
      add_(new TillPaintedButton("add", "", {.look = TillPaintedButton::Look::brandFill, .radius = 12, .iconSize = 22},
                                 this)),
      back_(arrow("chevron_left", this)),
      forward_(arrow("chevron_right", this)),
      position_(
          new TillPaintedButton("", "", {.look = TillPaintedButton::Look::ghost, .radius = 8, .fontSize = 16}, this)) {
  // Qt does not clear the background before painting a widget with this attribute, so paintEvent()
  // has to cover the whole rectangle, the corners outside the rounded card included.
  setAttribute(Qt::WA_OpaquePaintEvent);
  barcode_->setFont(posFont(11));
  QPalette grey = barcode_->palette();
  grey.setColor(QPalette::WindowText, QColor(0x64, 0x74, 0x8B));
  barcode_->setPalette(grey);
  price_->setFont(posFont(20, 800));
  QPalette red = price_->palette();
  red.setColor(QPalette::WindowText, kDarkRed);
  price_->setPalette(red);
  connect(thumb_, &TillProductThumb::longPressed, this, [this] {
    // Only a photo has a preview; a card without one keeps its tap.
    if (!actions_.preview || thumb_->source().isEmpty()) return;
    // Makes the release that ends this press stop counting as a tap, so opening the preview does
    // not add the product as well.
    longPressed_ = true;
    actions_.preview(thumb_->source());
  });
  // This handler and the ones below look up binding_ at the moment of the click. Rebinding
  // therefore needs no reconnecting, and a click acts on the product shown now. A callback left
  // unset is skipped.
  connect(add_, &QAbstractButton::clicked, this, [this] {
    if (actions_.add) actions_.add(binding_.product);
  });
  connect(edit_, &TillPencilButton::activated, this, [this] {
    if (actions_.edit) actions_.edit(binding_.product);
  });
  // The arrows send a step of one place, -1 here and +1 below, with the product id rather than the
  // index; the card does not move itself and waits to be bound again.
  connect(back_, &QAbstractButton::clicked, this, [this] {
    if (actions_.moveBy) actions_.moveBy(binding_.product.id, -1);
  });
  connect(forward_, &QAbstractButton::clicked, this, [this] {
    if (actions_.moveBy) actions_.moveBy(binding_.product.id, 1);
  });
  connect(position_, &QAbstractButton::clicked, this, [this] {
    if (actions_.editPosition) actions_.editPosition(binding_.product, binding_.index, binding_.length);
  });
}

// A price equal to its rounded value is printed as a plain integer: 1250.0 gives "1250", with no
// grouping or decimals. 12.5 differs from its rounded value and goes through formatDisplayMoney().
QString TillShelfCard::priceLabel(double price) {
  if (price == std::round(price)) return QString::number(static_cast<long long>(std::round(price)));
  return qs(formatDisplayMoney(price));
}

double TillShelfCard::price() const { return productUnitPrice(binding_.product, binding_.wholesale, 1); }

// The visibility calls must come before relayout(), because layoutReference() gives the barcode
// its line according to whether that label is hidden. Everything that depends on the product or
// mode is set again here, since the widget may still carry the state of another product.
void TillShelfCard::bind(const TillCardBinding& binding) {
  binding_ = binding;
  const Product& p = binding.product;
  const std::string id = p.id;
  setObjectName(qs("product_card_" + id));
  imageArea_->setObjectName(qs("product_image_" + id));
  thumb_->setObjectName(qs("product_photo_viewport_" + id));
  add_->setObjectName(qs("product_add_" + id));
  edit_->setObjectName(qs("product_edit_" + id));
  badge_->setObjectName(qs("product_category_" + id));
  const QString name = qs(p.name);
  add_->setToolTip("เพิ่ม " + name);
  edit_->setToolTip("แตะสองครั้งเพื่อแก้ไข " + name);
  edit_->setAccessibleName("แก้ไข " + name);
  edit_->setAccessibleDescription("แตะสองครั้งติดกันที่ปุ่มดินสอเพื่อแก้ไขสินค้า");
  const std::string image = p.imageUrl.value_or("");
  const bool arrange = binding.form == TillCardForm::arrange;
  const bool arranging = binding.arranging;
  // The arrange card tries any non-empty address, even one of spaces.
  const bool hasImage = arrange ? !image.empty() : !trimWhitespace(image).empty();
  thumb_->setSource(hasImage ? qs(arrange ? image : trimWhitespace(image)) : QString(),
                    hasImage ? "โหลดรูปไม่ได้" : "ยังไม่มีรูป");
  const std::string category = trimWhitespace(p.categoryName.value_or(""));
  badge_->setText(qs(category));
  badge_->setVisible(!arrange && !category.empty());
  // Tests arranging and not the form, because a compact card keeps its compact form while
  // arranging and must lose the pencil too.
  edit_->setVisible(!arranging && binding.canEdit);
  name_->setText(name);
  // The 15 and 14 of the reference form are repeated in layoutReference(), which derives the line
  // height from them; change both together or two lines of name may no longer fit their box.
  name_->setFont(
      posFont(binding.form == TillCardForm::reference ? (binding.wideWindow ? 15 : 14) : 14, arrange ? 800 : 700));
  barcode_->setText(p.barcodes.empty() ? QString() : qs(p.barcodes.front()));
  // Depends on the form and window width, not on the product: one without barcodes keeps an empty
  // line, so that the price row sits at the same height on neighbouring cards.
  barcode_->setVisible(binding.form == TillCardForm::reference && binding.wideWindow);
  const double unit = price();
  price_->setText(arrange ? priceLabel(unit) : "฿" + qs(formatSlipMoney(unit)));
  price_->setFont(posFont(binding.form == TillCardForm::compact ? 18 : 20, 800));
  add_->setVisible(!arranging);
  // The compact form puts the move controls and the price in the same row, so the price gives way
  // while arranging.
  price_->setVisible(!(arranging && binding.form == TillCardForm::compact));
  back_->setVisible(arranging);
  forward_->setVisible(arranging);
  position_->setVisible(arranging);
  // At index 0 of 5 the back arrow is off, the forward arrow is on and the label reads "1"; at
  // index 4 it is the reverse and reads "5". A list of one turns both arrows off.
  back_->setEnabled(binding.index > 0);
  forward_->setEnabled(binding.index < binding.length - 1);
  position_->setLabel(QString::number(binding.index + 1));
  relayout();
  update();
}

void TillShelfCard::resizeEvent(QResizeEvent*) { relayout(); }

void TillShelfCard::relayout() {
  switch (binding_.form) {
    case TillCardForm::reference:
      layoutReference();
      break;
    case TillCardForm::compact:
      layoutCompact();
      break;
    case TillCardForm::arrange:
      layoutArrange();
      break;
  }
  // Runs after the form's layout, because the thumbnail fills whatever size imageArea_ has just
  // been given.
  thumb_->setGeometry(imageArea_->rect());
}

// Stacks photo, two name lines, optional barcode and price row, and gives the photo the height
// that is left. On a wide 300 high card the text needs 10 + 42 + 18 + 4 + 44 + 8 = 126, so the
// photo gets 300 - 126 - 8 = 166.
void TillShelfCard::layoutReference() {
  const int w = width();
  const int h = height();
  const int lineHeight = int(std::ceil((binding_.wideWindow ? 15 : 14) * 1.4));
  // isHidden() reports what bind() asked for. isVisible() would also be false while the card
  // itself is not on screen yet, and the barcode would get no room.
  const int textHeight = 10 + 2 * lineHeight + (!barcode_->isHidden() ? 18 : 0) + 4 + 44 + 8;
  imageArea_->setGeometry(8, 8, w - 16, std::max(40, h - textHeight - 8));
  const int rowTop = imageArea_->y() + 4;
  badge_->setGeometry(imageArea_->x() + 6, rowTop + 10, std::min(badge_->sizeHint().width(), w / 2), 22);
  edit_->setGeometry(imageArea_->geometry().right() - 2 - 44, rowTop, 44, 44);
  // QRect::bottom() is the last row inside the rectangle, hence the + 1 before the gap of 10.
  int y = imageArea_->geometry().bottom() + 1 + 10;
  name_->setGeometry(10, y, w - 20, 2 * lineHeight);
  y += 2 * lineHeight;
  if (!barcode_->isHidden()) {
    barcode_->setGeometry(10, y, w - 20, 18);
    y += 18;
  }
  y += 4;
  add_->setGeometry(w - 10 - 44, y, 44, 44);
  price_->setGeometry(10, y, w - 20 - 44 - 6, 44);
}

// Places a fixed 60 by 68 photo on the left and the rest in a column beside it. At width 300 the
// column starts at x = 76 and is 216 wide, and the badge stops 4 short of the pencil.
void TillShelfCard::layoutCompact() {
  const int w = width();
  imageArea_->setGeometry(8, 8, 60, 68);
  thumb_->setGeometry(imageArea_->rect());
  const int x = 8 + 60 + 8;
  const int cw = w - x - 8;
  badge_->setGeometry(x, 8 + 11, std::min(badge_->sizeHint().width(), cw - 48), 22);
  edit_->setGeometry(w - 8 - 44, 8, 44, 44);
  const int nameHeight = int(std::ceil(14 * 1.3 * 2));
  name_->setGeometry(x, 8 + 44, cw, nameHeight);
  const int bottom = 8 + 44 + nameHeight;
  // The three controls share the column with gaps of 4: at width 300 back covers 76 to 108,
  // position 112 to 256 and forward 260 to 292.
  if (binding_.arranging) {
    back_->setGeometry(x, bottom, 32, 32);
    position_->setGeometry(x + 36, bottom, cw - 72, 32);
    forward_->setGeometry(w - 8 - 32, bottom, 32, 32);
  }
  price_->setGeometry(x, bottom, cw - 44 - 6, 44);
  add_->setGeometry(w - 8 - 44, bottom, 44, 44);
}

void TillShelfCard::layoutArrange() {
  const int w = width();
  const int h = height();
  back_->setGeometry(8, 8, 32, 32);
  forward_->setGeometry(w - 8 - 32, 8, 32, 32);
  position_->setGeometry(44, 8, w - 88, 32);
  const int nameBox = 34;
  const int bottom = 8 + nameBox + 4 + 28 + 8;
  // The photo takes the height left between the control row and the texts, but never less than 30.
  imageArea_->setGeometry(8, 8 + 32 + 6, w - 16, std::max(30, h - (8 + 32 + 6) - 8 - bottom));
  const int y = imageArea_->geometry().bottom() + 1 + 8;
  name_->setGeometry(10, y, w - 20, nameBox);
  price_->setGeometry(10, y + nameBox + 4, w - 20, 28);
}

void TillShelfCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor page = pos_colors::color(pos_colors::kPage);
  // Fills the corners that the rounded card leaves free with the page colour.
  painter.fillRect(rect(), page);
  const double radius = binding_.form == TillCardForm::compact ? 14 : 16;
  QPainterPath card;
  // The half pixel inset centres the 1 pixel outline on whole pixels, so it stays sharp and is not
  // cut at the widget's edge.
  card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  painter.fillPath(card, Qt::white);
  painter.setPen(QPen(pos_colors::color(pos_colors::kLine), 1));
  painter.drawPath(card);
  QPainterPath photo;
  photo.addRoundedRect(QRectF(imageArea_->geometry()), 12, 12);
  painter.fillPath(photo, QColor(0xF1, 0xF5, 0xF9));
  // The tint is painted here, behind the position button, and follows its geometry; it is left out
  // when the button is hidden.
  if (!position_->isHidden()) {
    QPainterPath tint;
    tint.addRoundedRect(QRectF(position_->geometry()), 8, 8);
    painter.fillPath(tint, pos_colors::withOpacity(pos_colors::kBrand, 0.08));
  }
}

// Both flags describe a single press, so a preview opened by an earlier one does not swallow this
// tap.
void TillShelfCard::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  longPressed_ = false;
}

// A tap is a left press that opened no preview and is released inside the card. It adds the
// product, except on a card being arranged in the compact or arrange form, where it asks for a new
// position.
void TillShelfCard::mouseReleaseEvent(QMouseEvent* event) {
  const bool tap = pressed_ && !longPressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (!tap) return;
  if (binding_.form == TillCardForm::reference) {
    if (actions_.add) actions_.add(binding_.product);
  } else if (binding_.arranging) {
    if (actions_.editPosition) actions_.editPosition(binding_.product, binding_.index, binding_.length);
  } else if (actions_.add) {
    actions_.add(binding_.product);
  }
}

}  // namespace tamberlo
