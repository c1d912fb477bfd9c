/*
 * Draws one product of a price-check reply as a column holding a picture and text labels. The
 * constructor builds the widgets once, and showProduct refills them from JSON, hiding the ones
 * that do not apply. Fields are read leniently, so a missing or mistyped one becomes empty text or
 * zero. The picture takes its own path: loadPicture decodes a data address at once or sends a
 * request, and each outcome that still counts ends in setPicture. A shared generation number ties
 * a request to the product it was sent for.
 */
#include "features/share/price_check_product_card.hpp"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "core/format/display_money.hpp"
#include "platform/codec/data_url.hpp"
#include "platform/http/http_client.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using namespace pos_colors;

constexpr int kPictureHeight = 180;
// Both limits are logical pixels; setPicture multiplies them by the screen's pixel ratio before
// scaling.
constexpr int kPictureMaxWidth = 520;

QLabel* productCardLabel(PosTextStyle style, const char* name) {
  auto* label = new PosWrappedLabel;
  label->setObjectName(name);
  // Plain text keeps markup in a product's name or unit from being rendered as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignHCenter);
  style.applyTo(label);
  return label;
}

// A number is returned as its JSON text, so a barcode sent as 885 still reads "885"; null,
// booleans, arrays and objects give an empty string.
std::string productText(const Json& product, const char* key) {
  const auto found = product.find(key);
  if (found == product.end()) return {};
  if (found->is_string()) return found->get<std::string>();
  if (found->is_number()) return found->dump();
  return {};
}

double productNumber(const Json& value) { return value.is_number() ? value.get<double>() : 0; }

}  // namespace

QString priceCheckMoney(double amount) { return qs("฿" + formatDisplayMoney(amount)); }

PriceCheckProductCard::PriceCheckProductCard(HttpClient* pictures, QWidget* parent)
    : QFrame(parent), pictures_(pictures), generation_(std::make_shared<int>(0)) {
  setObjectName("priceCheckProduct");
  setPosBoxLook(this, posPanelLook(pos_colors::kWhite, 16));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(6);
  picture_ = new QLabel;
  picture_->setObjectName("priceCheckPicture");
  picture_->setFixedHeight(kPictureHeight);
  picture_->setAlignment(Qt::AlignCenter);
  name_ = productCardLabel(PosTheme::thai(color(kInk), 22, 700), "priceCheckName");
  barcode_ = productCardLabel(PosTheme::thai(color(kSlate), 14), "priceCheckBarcode");
  listPrice_ = productCardLabel(PosTheme::thai(color(kSlate), 18), "priceCheckListPrice");
  // Starting from the label's own font changes nothing but the strike-out.
  QFont struck = listPrice_->font();
  struck.setStrikeOut(true);
  listPrice_->setFont(struck);
  price_ = productCardLabel(PosTheme::thai(color(kBrand), 40, 800), "priceCheckPrice");
  unit_ = productCardLabel(PosTheme::thai(color(kSlate), 15), "priceCheckUnit");
  promotion_ = productCardLabel(PosTheme::thai(color(kBrand), 15, 700), "priceCheckPromotion");
  promotion_->setText("ราคาโปรโมชั่น");
  for (QWidget* w : std::initializer_list<QWidget*>{picture_, name_, barcode_, listPrice_, price_, unit_, promotion_}) {
    layout->addWidget(w);
  }
}

// A reply that arrives later finds the weak pointer expired or the number changed, and does not
// touch the card.
PriceCheckProductCard::~PriceCheckProductCard() { *generation_ = -1; }

void PriceCheckProductCard::showProduct(const Json& product) {
  // This must come before loadPicture, which captures the new number; requests sent for earlier
  // products then no longer match.
  ++*generation_;
  const auto open = product.find("openPrice");
  const bool openPrice = open != product.end() && open->is_boolean() && open->get<bool>();
  const auto listPrice = product.find("listPrice");
  // The presence of a non-null list price alone marks a promotion, and it also decides whether the
  // promotion line shows.
  const bool promoted = listPrice != product.end() && !listPrice->is_null();
  name_->setText(qs(productText(product, "name")));
  barcode_->setText(qs("บาร์โค้ด " + productText(product, "barcode")));
  listPrice_->setVisible(promoted);
  if (promoted) listPrice_->setText(priceCheckMoney(productNumber(*listPrice)));
  price_->setText(openPrice ? QString("สอบถามราคาที่ร้าน")
                            : priceCheckMoney(productNumber(product.value("price", Json(0)))));
  unit_->setVisible(!openPrice);
  unit_->setText(qs("ต่อ " + productText(product, "unit")));
  promotion_->setVisible(promoted);
  const std::string address = productText(product, "imageUrl");
  cartIcon_ = false;
  // Clearing first keeps the previous product's picture from showing while the new one loads.
  picture_->clear();
  picture_->setVisible(!address.empty());
  if (!address.empty()) loadPicture(address);
}

void PriceCheckProductCard::loadPicture(const std::string& address) {
  // rfind with position 0 tests the prefix only, without searching the rest of a long address.
  if (address.rfind("data:", 0) == 0) {
    try {
      const Bytes content = parseDataUrl(address).content;
      return setPicture(QByteArray(reinterpret_cast<const char*>(content.data()), qsizetype(content.size())));
    } catch (const std::exception&) {
      // Empty bytes are the signal for the cart icon, used here and for a missing client or a
      // failed request.
      return setPicture({});
    }
  }
  if (!pictures_) return setPicture({});
  const int generation = *generation_;
  // The callback holds the counter weakly, so a pending request does not keep it alive once the
  // card is gone.
  std::weak_ptr<int> current = generation_;
  pictures_->send(HttpRequest{.url = address})
      .onComplete([this, current, generation](const Future<HttpResponse>& done) {
        const auto live = current.lock();
        // This check has to precede any use of the card's members, because the card may already be
        // destroyed.
        if (!live || *live != generation) return;
        if (done.hasError() || done.get().status != 200) return setPicture({});
        const std::string& body = done.get().body;
        setPicture(QByteArray(body.data(), qsizetype(body.size())));
      });
}

// Bytes that cannot be drawn show the cart icon.
void PriceCheckProductCard::setPicture(const QByteArray& bytes) {
  QPixmap picture;
  cartIcon_ = bytes.isEmpty() || !picture.loadFromData(bytes);
  if (cartIcon_) {
    picture_->setPixmap(materialIconPixmap("shopping_cart", color(kBrand), 96, devicePixelRatioF()));
    return;
  }
  const qreal ratio = devicePixelRatioF();
  // At a ratio of 2 the box is 1040 by 360 device pixels, so a 1000 by 1000 picture becomes 360 by
  // 360 and shows as 180 by 180 logical pixels. Smaller pictures are enlarged to fit in the same
  // way.
  QPixmap fitted =
      picture.scaled(QSize(kPictureMaxWidth, kPictureHeight) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  fitted.setDevicePixelRatio(ratio);
  picture_->setPixmap(fitted);
}

}  // namespace tamberlo
