/*
 * Shows a product's photo with its buttons, and a separate coloured panel for the profit hint.
 * setPhoto resets the card, then productPhotoBytes delivers the bytes later and the completion
 * stores either a picture or a failure, which Preview paints from the card's fields. Layout and
 * button state are kept apart: arrange places the widgets for the wide or narrow form, and
 * refreshButtons decides which are visible and enabled. The profit panel has no link to the photo;
 * follow recomputes it from the two field texts and hides it when there is no hint.
 */
#include "features/admin/catalog/product_photo_card.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "features/admin/catalog/product_edit_form.hpp"
#include "platform/http/http_client.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

namespace {

constexpr int kNarrowPreviewHeight = 128;

}  // namespace

Future<QByteArray> productPhotoBytes(HttpClient* http, const std::optional<QByteArray>& bytes,
                                     const std::optional<std::string>& photo) {
  // Picked bytes win over a stored photo, so a new picture shows even while the old address is
  // still set.
  if (bytes) co_return *bytes;
  if (!photo || photo->empty()) throw std::runtime_error("no photo");
  if (photo->starts_with("data:")) {
    // From "data:image/png;base64,AAAA" only "AAAA" is decoded; with no comma the whole text goes
    // to the decoder.
    const size_t comma = photo->rfind(',');
    co_return QByteArray::fromBase64(
        QByteArray::fromStdString(photo->substr(comma == std::string::npos ? 0 : comma + 1)));
  }
  // A null client matters only here: picked bytes and data URLs need no network.
  if (!http) throw std::runtime_error("no http client");
  const HttpResponse response = co_await http->send(HttpRequest{.url = *photo});
  // Without this check the body of an error answer would be passed on as if it were the picture.
  if (response.status < 200 || response.status >= 300) throw std::runtime_error("photo status");
  co_return QByteArray::fromStdString(response.body);
}

// Draws the picture to cover its box, or the placeholder.
class ProductPhotoCard::Preview : public QWidget {
 public:
  explicit Preview(ProductPhotoCard* card) : card_(card) { setMinimumHeight(kNarrowPreviewHeight); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 12, 12);
    p.setClipPath(clip);
    p.fillRect(rect(), pos_colors::color(pos_colors::kPage));
    const QPixmap& picture = card_->picture_;
    if (!picture.isNull()) {
      // Scales until both sides are covered, then centres: a 400 × 300 picture in a 200 × 128 box
      // becomes 200 × 150 at y -11, and the clip cuts 11 px from the top and the bottom.
      const QSize scaled = picture.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
      const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
      p.drawPixmap(target, picture);
      return;
    }
    const QColor slate = pos_colors::color(pos_colors::kSlate);
    p.setPen(slate);
    p.setFont(PosTheme::thai(std::nullopt, 14, 600).font());
    if (card_->failed_) {
      // The warning glyph stands above the line that explains it.
      paintMaterialIcon(p, MaterialIcon("error_outline"), QRectF(width() / 2.0 - 12, height() / 2.0 - 30, 24, 24),
                        slate);
      // Moving the top edge down by 20 lowers the centred text by 10, clear of the glyph, which
      // ends 6 px above the middle.
      p.drawText(rect().adjusted(0, 20, 0, 0), Qt::AlignCenter, "โหลดรูปไม่ได้");
      return;
    }
    // Reached with a photo only while it is still loading, and then the box stays blank; the
    // invitation to add one is for a product without a photo.
    p.drawText(rect(), Qt::AlignCenter, card_->hasPhoto_ ? "" : "+\nเพิ่มรูปสินค้า");
  }

 private:
  ProductPhotoCard* card_;
};

ProductPhotoCard::ProductPhotoCard(HttpClient* http, Actions actions, QWidget* parent) : QWidget(parent), http_(http) {
  setObjectName("product_photo_card");
  // Preview sets no Qt parent itself; adding it to the card's layout in arrange makes the card its
  // owner.
  preview_ = new Preview(this);
  gallery_ = button("เลือกจากคลัง", "product_photo_gallery", actions.gallery);
  camera_ = button("ถ่ายรูป", "product_photo_camera", actions.camera);
  crop_ = button("ครอบรูป", "product_photo_crop", actions.crop);
  remove_ = button("ลบรูป", "product_photo_remove", actions.remove);
  removeIcon_ = makePosIconButton(materialIcon("delete", pos_colors::color(pos_colors::kInk)), "ลบรูป");
  removeIcon_->setObjectName("product_photo_remove_icon");
  removeIcon_->setMinimumSize(44, 44);
  // The icon runs the same action as the remove button, since only one of the two is shown at a
  // time.
  connect(removeIcon_, &QToolButton::clicked, this, [remove = actions.remove] { remove(); });
  row_ = new QWidget;
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(12, 12, 12, 12);
  layout_->setSpacing(8);
  arrange();
}

// Completions hold a weak reference to this flag and give up once the card is gone.
ProductPhotoCard::~ProductPhotoCard() { *alive_ = false; }

QPushButton* ProductPhotoCard::button(const QString& text, const char* name, std::function<void()> action) {
  auto* b = makePosButton(PosButtonKind::outlined, text);
  b->setObjectName(name);
  b->setMinimumHeight(44);
  // The action must be set, because calling an empty std::function throws.
  connect(b, &QPushButton::clicked, this, [action] { action(); });
  return b;
}

void ProductPhotoCard::setWide(bool wide) {
  // Skips rebuilding the layout when the form stays the same.
  if (wide == wide_) return;
  wide_ = wide;
  arrange();
}

// Rebuilds the card from nothing for the current form. Deleting layout items leaves their widgets
// alive, so the same buttons are placed again.
void ProductPhotoCard::arrange() {
  while (QLayoutItem* item = layout_->takeAt(0)) delete item;
  delete row_->layout();
  for (QWidget* w : {static_cast<QWidget*>(gallery_), static_cast<QWidget*>(camera_), static_cast<QWidget*>(crop_),
                     static_cast<QWidget*>(remove_), static_cast<QWidget*>(removeIcon_)}) {
    // Takes the buttons back from row_, which is hidden in the wide form and would hide them with
    // it. Changing the parent also hides a widget, which is why refreshButtons has to run at the
    // end.
    w->setParent(this);
  }
  row_->setVisible(!wide_);
  if (wide_) {
    preview_->setMinimumHeight(160);
    // The narrow form fixes the height, setting minimum and maximum alike, so the maximum must be
    // lifted again for the preview to grow.
    preview_->setMaximumHeight(QWIDGETSIZE_MAX);
    layout_->addWidget(preview_, 1);
    for (QWidget* w : {gallery_, camera_, crop_, remove_}) layout_->addWidget(w);
    removeIcon_->hide();
  } else {
    preview_->setFixedHeight(kNarrowPreviewHeight);
    layout_->addWidget(preview_);
    auto* row = new QHBoxLayout(row_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(camera_, 1);
    row->addWidget(gallery_, 1);
    row->addWidget(removeIcon_);
    layout_->addWidget(row_);
    layout_->addWidget(crop_);
    remove_->hide();
  }
  refreshButtons();
}

void ProductPhotoCard::refreshButtons() {
  const bool picture = hasPhoto_;
  // Follows the presence of a photo, not a loaded picture, so crop and remove are offered while it
  // loads and after it failed.
  crop_->setVisible(picture);
  remove_->setVisible(picture && wide_);
  removeIcon_->setVisible(picture && !wide_);
  gallery_->show();
  camera_->show();
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{gallery_, camera_, crop_, remove_, removeIcon_}) {
    b->setEnabled(!busy_);
  }
}

void ProductPhotoCard::setBusy(bool busy) {
  busy_ = busy;
  refreshButtons();
}

void ProductPhotoCard::setPhoto(const std::optional<std::string>& photo, const std::optional<QByteArray>& bytes) {
  hasPhoto_ = bytes || (photo && !photo->empty());
  // Dropping the old picture at once keeps it from standing in for the new photo during the load.
  picture_ = QPixmap();
  failed_ = false;
  // Numbers each call so that the latest wins: if load 1 finishes after load 2 began, 1 differs
  // from load_ and its result is dropped. Clearing the photo raises the number too, so a load
  // under way cannot bring the picture back.
  const uint64_t load = ++load_;
  refreshButtons();
  update();
  preview_->update();
  if (!hasPhoto_) return;
  std::weak_ptr<bool> alive = alive_;
  productPhotoBytes(http_, bytes, photo).onComplete([this, alive, load](const Future<QByteArray>& done) {
    // The flag is tested first because load_ belongs to the card and may be read only while the
    // card exists.
    if (!alive.lock() || load != load_) return;
    QPixmap picture;
    // Bytes that arrive but do not decode as a picture count as a failure, like a failed fetch.
    if (done.hasError() || !picture.loadFromData(done.get()))
      failed_ = true;
    else
      picture_ = picture;
    preview_->update();
  });
}

void ProductPhotoCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
  p.fillPath(shape, Qt::white);
  p.setPen(QPen(pos_colors::color(pos_colors::kLine), 1));
  p.drawPath(shape);
}

ProductProfitHintView::ProductProfitHintView(QWidget* parent) : QWidget(parent) {
  setObjectName("product_profit_hint");
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(14, 10, 14, 10);
  outer->setSpacing(10);
  trend_ = new QLabel;
  outer->addWidget(trend_, 0, Qt::AlignVCenter);
  auto* layout = new QVBoxLayout;
  layout->setSpacing(2);
  outer->addLayout(layout, 1);
  headline_ = new QLabel;
  headline_->setObjectName("product_profit_headline");
  detail_ = new PosWrappedLabel;
  detail_->setObjectName("product_profit_detail");
  layout->addWidget(headline_);
  layout->addWidget(detail_);
  hide();
}

// Hiding leaves the old text in the labels, so it is masked here. isHidden, unlike isVisible, does
// not depend on the parent being on screen.
QString ProductProfitHintView::headline() const { return isHidden() ? QString() : headline_->text(); }
QString ProductProfitHintView::detail() const { return isHidden() ? QString() : detail_->text(); }

void ProductProfitHintView::follow(const std::string& costText, const std::string& priceText) {
  const std::optional<ProfitHint> hint = profitHintOf(costText, priceText);
  if (!hint) {
    hide();
    return;
  }
  QColor text;
  switch (hint->kind) {
    case ProfitHint::Kind::loss:
      // The text colour serves this call alone; fill_ and border_ are kept for paintEvent.
      text = QColor::fromRgba(0xFFB42318), fill_ = QColor::fromRgba(0xFFFEF3F2), border_ = QColor::fromRgba(0xFFFDA29B);
      break;
    case ProfitHint::Kind::breakEven:
      text = QColor::fromRgba(0xFF172139), fill_ = QColor::fromRgba(0xFFF5F5F5), border_ = QColor::fromRgba(0xFFE0E0E0);
      text.setAlphaF(0.55);
      break;
    case ProfitHint::Kind::profit:
      text = QColor::fromRgba(0xFF067647), fill_ = QColor::fromRgba(0xFFECFDF3), border_ = QColor::fromRgba(0xFFABEFC6);
      break;
  }
  loss_ = hint->kind == ProfitHint::Kind::loss;
  // Break-even shares the rising arrow with profit and differs by its faded colour.
  trend_->setPixmap(materialIconPixmap(loss_ ? MaterialIcon("trending_down") : MaterialIcon("trending_up"), text, 26));
  headline_->setText(qs(hint->headline));
  detail_->setText(qs(hint->detail));
  PosTheme::thai(text, 20, 800).applyTo(headline_);
  PosTheme::thai(text, 13, 500).applyTo(detail_);
  show();
  // show does nothing on a panel already visible, so a change of fill or border needs its own
  // repaint.
  update();
}

void ProductProfitHintView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  p.fillPath(shape, fill_);
  p.setPen(QPen(border_, 1));
  p.drawPath(shape);
}

}  // namespace tamberlo
