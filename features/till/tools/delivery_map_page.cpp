/*
 * Works out a delivery fee from the distance between the shop's pin and a pin set for the
 * customer, or takes a fee typed by hand. The constructor builds the widgets, and boot then loads
 * the settings and, after them, the couriers. Handlers change the page's state and call refresh,
 * which derives labels, markers and enabled states from it. Asynchronous callbacks hold a shared
 * flag that the destructor clears, and they check it before they touch the page. Saving closes the
 * page with a quote.
 */
#include "features/till/tools/delivery_map_page.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>

#include "core/error_text.hpp"
#include "core/format/display_money.hpp"
#include "core/format/settings_number.hpp"
#include "features/till/parts/amount_field.hpp"
#include "features/till/parts/till_busy_button.hpp"
#include "features/till/parts/till_sheet_parts.hpp"
#include "features/till/parts/till_wrapped_label.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/hardware/device_location.hpp"
#include "services/settings/delivery_fee.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/layout/window_metrics_source.hpp"
#include "ui/map/slippy_map.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

constexpr int kStartZoom = 14;
constexpr int kHereZoom = 17;
constexpr std::chrono::milliseconds kNoticeFor{3000};
constexpr const char* kLocationSettings = "/admin/settings/location";
constexpr const char* kCourierSettings = "/admin/settings/couriers";
constexpr const char* kAskOwner = "ให้เจ้าของร้านตั้งค่าตำแหน่งร้านและเรทค่าส่งก่อน";
// Where the camera starts when the shop has no pin; it is not used as a shop position for
// distances.
const GeoPoint kBangkok{13.7563, 100.5018};

// Fixed to two places, so 3.456 reads 3.46 and 2 reads 2.00.
std::string twoDecimals(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// A pin of the map: a round head in `colour` with its tip at the bottom
// centre, and the symbol drawn in white inside the head.
QPixmap pinPixmap(const QColor& colour, const std::function<void(QPainter&, const QRectF&)>& symbol) {
  const qreal ratio = 2;
  // Drawn at twice the logical size, 72 by 92 pixels for a pin of 36 by 46, so that it stays sharp
  // on dense screens.
  QPixmap pin(QSize(36, 46) * ratio);
  pin.setDevicePixelRatio(ratio);
  pin.fill(Qt::transparent);
  QPainter painter(&pin);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addEllipse(QRectF(2, 2, 32, 32));
  QPolygonF tail;
  tail << QPointF(8, 26) << QPointF(18, 46) << QPointF(28, 26);
  shape.addPolygon(tail);
  painter.setPen(QPen(Qt::white, 2));
  painter.setBrush(colour);
  // simplified merges head and tail into one outline; without it the white pen would also draw the
  // edges where the two overlap.
  painter.drawPath(shape.simplified());
  // The symbol's box is centred on (18, 18), the middle of the head.
  symbol(painter, QRectF(9, 9, 18, 18));
  return pin;
}

QPixmap shopPin() {
  return pinPixmap(pos_colors::color(pos_colors::kBrand), [](QPainter& painter, const QRectF& box) {
    paintMaterialIcon(painter, "storefront", box, Qt::white);
  });
}

QPixmap housePin() {
  // The house is one polygon: the roof's tip, the eaves at 45 percent of the height, and walls set
  // in by 2 on both sides.
  return pinPixmap(QColor(37, 99, 235), [](QPainter& painter, const QRectF& box) {
    QPolygonF house;
    house << QPointF(box.center().x(), box.top()) << QPointF(box.right(), box.top() + box.height() * 0.45)
          << QPointF(box.right() - 2, box.top() + box.height() * 0.45) << QPointF(box.right() - 2, box.bottom())
          << QPointF(box.left() + 2, box.bottom()) << QPointF(box.left() + 2, box.top() + box.height() * 0.45)
          << QPointF(box.left(), box.top() + box.height() * 0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(house);
  });
}

// The banner without a shop pin; the owner's taps open the settings.
class DeliveryBanner : public QWidget {
 public:
  std::function<void()> onTap;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && onTap) onTap();
  }
};

}  // namespace

DeliveryMapPage::DeliveryMapPage(DeliveryMapServices services, double currentFee)
    : services_(std::move(services)), currentFee_(currentFee) {
  setObjectName("delivery_map_page");
  const double height = WindowMetricsSource::at(this).size.height();
  // Asks for most of the window's height less 80: a window of 800 gives 736 - 80 = 656. A height
  // of zero sets no minimum.
  if (height > 0) setMinimumHeight(static_cast<int>(height * 0.92) - 80);
  QVBoxLayout* column = till_sheet::scrollingColumn(this);
  // The body comes before the listener, refresh and boot, because all of these lead to widget
  // pointers that have no value until buildBody has set them.
  column->addWidget(buildBody());
  // The owner-only parts follow a change of staff.
  bindToLifetime(this, services_.isShopOwner.listen([this](bool) { refresh(); }));
  refresh();
  boot();
}

// Callbacks own a copy of the pointer, so they can still read the flag once the page is gone.
DeliveryMapPage::~DeliveryMapPage() { *alive_ = false; }

QWidget* DeliveryMapPage::buildBody() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(till_sheet::header("คิดค่าส่ง · ปักหมุดบ้านลูกค้า", "delivery_close", [this] { till_sheet::close(this); }));
  subtitle_ = wrappedLabel("", 13, 400, pos_colors::kSlate);
  subtitle_->setObjectName("delivery_subtitle");
  column->addWidget(subtitle_);

  auto* banner = new DeliveryBanner;
  banner->setObjectName("delivery_banner");
  setPosBoxLook(banner, posPanelLook(pos_colors::kBrandPale, 12));
  banner->setAttribute(Qt::WA_StyledBackground);
  banner->onTap = [this] {
    // Ownership is read at the tap, since the staff may have changed since the page was built.
    // Taps by others do nothing here.
    if (services_.isShopOwner.value()) openLocationSettings();
  };
  auto* bannerRow = new QHBoxLayout(banner);
  bannerRow->setContentsMargins(12, 10, 12, 10);
  auto* gear = new QLabel;
  gear->setPixmap(materialIconPixmap("admin_panel_settings", pos_colors::color(pos_colors::kBrand), 24));
  bannerRow->addWidget(gear);
  bannerText_ = wrappedLabel("", 13, 600);
  bannerText_->setObjectName("delivery_banner_text");
  bannerRow->addWidget(bannerText_, 1);
  banner_ = banner;
  column->addWidget(banner_);

  map_ = new SlippyMap(services_.tiles, services_.tileBase, services_.userAgent);
  map_->setMinimumHeight(260);
  map_->setOnTap([this](const GeoPoint& point) { pinCustomerAt(point); });
  // The map stays hidden until boot has placed its camera. The loading label keeps the same
  // minimum height of 260 in its place.
  map_->hide();
  loadingLabel_ = wrappedLabel("กำลังโหลด…", 13, 400, pos_colors::kSlate);
  loadingLabel_->setAlignment(Qt::AlignCenter);
  loadingLabel_->setMinimumHeight(260);
  column->addWidget(loadingLabel_);
  column->addWidget(map_, 1);

  summary_ = wrappedLabel("", 14, 700);
  summary_->setObjectName("delivery_summary");
  // Its room is kept, so the map does not move under the cashier's finger.
  QSizePolicy keep = summary_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  summary_->setSizePolicy(keep);
  column->addWidget(summary_);

  auto* buttons = new QHBoxLayout;
  pinCentre_ = makePosButton(PosButtonKind::outlined, "ปักจุดส่ง");
  pinCentre_->setObjectName("delivery_pin_centre");
  pinCentre_->setMinimumHeight(44);
  connect(pinCentre_, &QPushButton::clicked, this, [this] { pinCustomerAtMapCenter(); });
  here_ = new TillBusyButton(services_.scheduler, "ตำแหน่งปัจจุบัน");
  here_->setObjectName("delivery_here");
  here_->setMinimumHeight(44);
  connect(here_, &QPushButton::clicked, this, [this] { goToCurrentLocation(); });
  buttons->addWidget(pinCentre_, 1);
  buttons->addWidget(here_, 1);
  column->addLayout(buttons);

  auto* courierRow = new QHBoxLayout;
  auto* courierBox = new QVBoxLayout;
  courierBox->addWidget(wrappedLabel("คนส่ง", 12, 600, pos_colors::kSlate));
  courier_ = new QComboBox;
  courier_->setObjectName("delivery_courier");
  courier_->setMinimumHeight(44);
  // activated comes from the user's choice only, so filling the list in refreshCouriers does not
  // alter selected_. The first entry carries an empty id, which turns into no courier.
  connect(courier_, &QComboBox::activated, this, [this](int index) {
    const QString id = courier_->itemData(index).toString();
    selected_ = id.isEmpty() ? std::nullopt : std::optional<std::string>(id.toStdString());
    refresh();
  });
  courierBox->addWidget(courier_);
  courierCaption_ = wrappedLabel("", 12, 400, pos_colors::kSlate);
  courierCaption_->setObjectName("delivery_courier_caption");
  courierBox->addWidget(courierCaption_);
  courierRow->addLayout(courierBox, 1);
  auto* courierSettings = makePosIconButton(
      materialIcon("admin_panel_settings", pos_colors::color(pos_colors::kSlate), 20), "ตั้งค่าพนักงานส่ง");
  courierSettings->setObjectName("delivery_courier_settings");
  connect(courierSettings, &QToolButton::clicked, this, [this] { openCourierSettings(); });
  courierRow->addWidget(courierSettings, 0, Qt::AlignTop);
  column->addLayout(courierRow);

  column->addWidget(wrappedLabel("ค่าส่ง (บาท)", 12, 600, pos_colors::kSlate));
  auto* feeRow = new QHBoxLayout;
  fee_ = makeAmountField("delivery_fee");
  // textEdited does not fire for setText, so a fee written by the page itself is not mistaken for
  // one typed by the cashier.
  connect(fee_, &QLineEdit::textEdited, this, [this] {
    manual_ = true;
    refresh();
  });
  feeRow->addWidget(fee_, 1);
  recalc_ = makePosIconButton(materialIcon("refresh", pos_colors::color(pos_colors::kSlate), 20), "คำนวณใหม่จากแผนที่");
  recalc_->setObjectName("delivery_recalc");
  connect(recalc_, &QToolButton::clicked, this, [this] { recalcFeeFromMap(); });
  feeRow->addWidget(recalc_);
  column->addLayout(feeRow);
  feeCaption_ = wrappedLabel("", 12, 400, pos_colors::kSlate);
  feeCaption_->setObjectName("delivery_fee_caption");
  column->addWidget(feeCaption_);

  auto* bottom = new QHBoxLayout;
  clear_ = makePosButton(PosButtonKind::outlined, "ล้างค่าส่ง");
  clear_->setObjectName("delivery_clear");
  // Clearing returns a default quote, which the caller can tell from the header's close button,
  // where no quote is passed.
  connect(clear_, &QPushButton::clicked, this, [this] { till_sheet::close(this, DeliveryQuote{}); });
  save_ = makePosButton(PosButtonKind::filled, "บันทึกค่าส่ง");
  save_->setObjectName("delivery_save");
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  for (QPushButton* button : {clear_, save_}) button->setMinimumHeight(48);
  bottom->addWidget(clear_, 1);
  bottom->addWidget(save_, 2);
  column->addLayout(bottom);
  return body;
}

void DeliveryMapPage::boot() {
  const auto& session = services_.shared.sessionProvider.value();
  // The signed-in session's store comes first; the shop settings supply the id when there is no
  // session.
  const std::string shopId = session ? session->storeId : services_.shared.shopSettingsProvider.value().storeId;
  auto alive = alive_;
  services_.loadSettings(shopId).then([this, alive, shopId](const DeliveryMapSettings& loaded) {
    // With the page gone, the chain ends here and the couriers are not requested.
    if (!*alive) return Future<void>::done();
    return services_.loadCouriers(shopId).then([this, alive, loaded](const std::vector<DeliveryCourier>& all) {
      if (!*alive) return;
      const ShopSettings& shop = services_.shared.shopSettingsProvider.value();
      // The pin is the shop profile's, whatever the delivery settings hold.
      settings_ = shop.hasShopLocation() ? loaded.copyWith({.shopLat = shop.shopLat, .shopLng = shop.shopLng})
                                         : loaded.copyWith({.clearShopPin = true});
      couriers_.clear();
      for (const DeliveryCourier& c : all) {
        if (c.active) couriers_.push_back(c);
      }
      const auto cart = services_.shared.deliveryCourierIdProvider.value();
      const bool cartActive = cart && std::any_of(couriers_.begin(), couriers_.end(),
                                                  [&](const DeliveryCourier& c) { return c.id == *cart; });
      // The cart's courier is kept if still active. Otherwise a sole active courier is
      // preselected: with a cart courier that has left and one active courier, that one is chosen;
      // with two, nobody is.
      selected_ = cartActive ? cart : couriers_.size() == 1 ? std::optional(couriers_[0].id) : std::nullopt;
      // Cleared before the refresh below, which keeps the buttons disabled and the banner hidden
      // while it is set.
      loading_ = false;
      if (currentFee_ > 0) {
        fee_->setText(qs(formatSettingsNumber(currentFee_)));
        // A fee brought in from the cart counts as typed. Without this flag feeToSave would ignore
        // the field and compute from a distance that does not exist yet.
        manual_ = true;
      }
      map_->moveCamera(shopPoint(), kStartZoom);
      loadingLabel_->hide();
      map_->show();
      refreshCouriers();
      refresh();
    });
  });
}

// Callers that need the real shop must check hasShopPin first, because the fallback looks like any
// other point.
GeoPoint DeliveryMapPage::shopPoint() const {
  return hasShopPin() ? GeoPoint{*settings_.shopLat, *settings_.shopLng} : kBangkok;
}

std::optional<double> DeliveryMapPage::distanceKm() const {
  if (!hasShopPin() || !customer_) return std::nullopt;
  // The haversine formula gives the distance over the earth's surface in a straight line, not
  // along roads.
  return DeliveryMapSettings::haversineKm(*settings_.shopLat, *settings_.shopLng, customer_->lat, customer_->lng);
}

// The single source of the fee for the summary, the save button and the quote, so what is shown is
// what gets saved. A typed fee wins over the distance until manual_ is cleared.
double DeliveryMapPage::feeToSave() const {
  return manual_ ? delivery_fee::typed(fee_->text().toStdString())
                 : delivery_fee::fromDistance(settings_, distanceKm());
}

// Looks the id up among the active couriers and gives none when nothing is selected or the id is
// not found.
std::optional<DeliveryCourier> DeliveryMapPage::selectedCourier() const {
  if (!selected_) return std::nullopt;
  for (const DeliveryCourier& c : couriers_) {
    if (c.id == *selected_) return c;
  }
  return std::nullopt;
}

void DeliveryMapPage::pinCustomerAt(const GeoPoint& point) {
  // Without the shop's position there is no distance to charge for, so the pin is refused and the
  // state stays as it was.
  if (!hasShopPin()) return toast("ยังไม่มีตำแหน่งร้าน — ไปตั้งค่า → ตำแหน่งร้าน ก่อน");
  const double km = DeliveryMapSettings::haversineKm(*settings_.shopLat, *settings_.shopLng, point.lat, point.lng);
  const double fee = delivery_fee::fromDistance(settings_, km);
  customer_ = point;
  // A new pin replaces a fee typed earlier. The field is written before refresh, which reads it
  // but does not write it.
  manual_ = false;
  fee_->setText(qs(formatSettingsNumber(fee)));
  refresh();
  toast("บ้านลูกค้า · " + twoDecimals(km) + " กม. · ค่าส่ง " + formatDisplayMoney(fee) + " บาท");
}

void DeliveryMapPage::pinCustomerAtMapCenter() {
  if (!map_->isReady()) {
    services_.logger.debug("pin at center failed: the map is not drawn yet");
    return toast("แผนที่ยังไม่พร้อม — ลองแตะแผนที่");
  }
  // Goes through the same path as a tap, so the shop pin check and the fee calculation are shared.
  pinCustomerAt(map_->centre());
}

void DeliveryMapPage::recalcFeeFromMap() {
  const auto km = distanceKm();
  if (!km) return toast("แตะแผนที่หรือกดปักจุดส่งก่อน");
  // Drops the typed fee but keeps the customer's pin, so the fee returns to what the distance
  // gives.
  manual_ = false;
  fee_->setText(qs(formatSettingsNumber(delivery_fee::fromDistance(settings_, km))));
  refresh();
}

void DeliveryMapPage::goToCurrentLocation() {
  // One search at a time. Each way out from here on has to reach endLocating while the page lives,
  // or the button would stay busy.
  if (locating_) return;
  locating_ = true;
  refresh();
  DeviceLocation& location = services_.location;
  if (!location.serviceEnabled()) {
    toast("เปิดตำแหน่ง (GPS) ของเครื่องก่อน");
    return endLocating();
  }
  auto alive = alive_;
  location.checkPermission()
      .then([&location](LocationPermission permission) {
        // Only a plain denial leads to a request; other answers pass on unchanged and are judged
        // in the next step. This step uses the location service alone and not the page, so it
        // needs no check of the flag.
        return permission == LocationPermission::denied ? location.requestPermission()
                                                        : Future<LocationPermission>::value(permission);
      })
      .then([this, alive](LocationPermission permission) {
        if (!*alive) return;
        if (permission != LocationPermission::granted) {
          toast("ไม่ได้รับอนุญาตใช้ตำแหน่ง — อนุญาตแล้วลองใหม่");
          return endLocating();
        }
        locate();
      })
      .onError([this, alive](std::exception_ptr error) {
        if (!*alive) return;
        services_.logger.debug("current location failed: " + errorText(error));
        toast("หาตำแหน่งไม่สำเร็จ — อนุญาต GPS แล้วลองใหม่");
        endLocating();
      });
}

void DeliveryMapPage::locate() {
  auto alive = alive_;
  // kLocateLimit of 15 seconds becomes 15000 milliseconds here. A search that takes longer arrives
  // in onError as a TimeoutError.
  withTimeout(services_.scheduler, services_.location.currentPosition(),
              std::chrono::duration_cast<std::chrono::milliseconds>(kLocateLimit), "current location")
      .then([this, alive](const DevicePosition& here) {
        if (!*alive) return;
        // The position only moves the map; the cashier pins the house.
        map_->moveCamera({here.lat, here.lng}, kHereZoom);
        toast("เลื่อนไปตำแหน่งปัจจุบันแล้ว — แตะบ้านลูกค้าเพื่อคิดค่าส่ง");
        endLocating();
      })
      .onError([this, alive](std::exception_ptr error) {
        if (!*alive) return;
        try {
          // The error comes as an exception_ptr, so it is thrown again to tell a timeout, which
          // has its own notice and no log entry, from other failures.
          std::rethrow_exception(error);
        } catch (const TimeoutError&) {
          toast("หาตำแหน่งนานเกินไป — ลองใหม่อีกครั้ง");
        } catch (...) {
          services_.logger.debug("current location failed: " + errorText(error));
          toast("หาตำแหน่งไม่สำเร็จ — อนุญาต GPS แล้วลองใหม่");
        }
        endLocating();
      });
}

void DeliveryMapPage::endLocating() {
  locating_ = false;
  refresh();
}

void DeliveryMapPage::leaveFor(const std::string& location) {
  // Copied out before the close, because the posted task may run after the page is destroyed. For
  // the same reason the task captures no this.
  auto go = services_.go;
  till_sheet::close(this);
  // After the next frame, once the page has gone.
  services_.scheduler.post([go, location] {
    if (go) go(location);
  });
}

void DeliveryMapPage::openLocationSettings() {
  if (!services_.isShopOwner.value()) return toast(kAskOwner);
  leaveFor(kLocationSettings);
}

void DeliveryMapPage::openCourierSettings() { leaveFor(kCourierSettings); }

void DeliveryMapPage::save() {
  // Without a shop pin the save button serves as the way to the settings, matching the text
  // refresh gives it. openLocationSettings checks the owner again.
  if (!hasShopPin()) return openLocationSettings();
  const double fee = feeToSave();
  // Refuses only when nothing was entered at all. A zero typed by hand passes because manual_ is
  // set, and so does a pinned house whose distance costs nothing.
  if (!(fee > 0) && !customer_ && !manual_) return toast("ปักหมุดบ้านลูกค้าก่อน — แตะแผนที่หรือกดปักจุดส่ง");
  // The distance stays empty when the fee was typed without a customer pin.
  DeliveryQuote quote{.fee = fee, .km = distanceKm()};
  // The courier and commission go into the quote only with a fee above zero, so a free delivery
  // names no courier.
  if (const auto courier = selectedCourier(); courier && fee > 0) {
    quote.courierId = courier->id;
    quote.courierName = courier->name;
    quote.commission = courier->commissionForFee(fee);
  }
  till_sheet::close(this, quote);
}

void DeliveryMapPage::toast(const std::string& text) {
  // The notice is dropped when no messenger is found around the page.
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain(qs(text), kNoticeFor));
}

void DeliveryMapPage::refreshCouriers() {
  const QSignalBlocker quiet(courier_);
  courier_->clear();
  // Entry 0 stands for no courier, and the index set below relies on it being first.
  courier_->addItem("ไม่ระบุคนส่ง", QString());
  for (const DeliveryCourier& c : couriers_) {
    courier_->addItem(qs(c.name + " · " + c.commissionLabel()), qs(c.id));
  }
  courier_->setCurrentIndex(selected_ ? courier_->findData(qs(*selected_)) : 0);
}

void DeliveryMapPage::refreshMap() {
  std::vector<SlippyMap::Marker> markers;
  if (hasShopPin()) markers.push_back({shopPoint(), shopPin()});
  if (customer_) markers.push_back({*customer_, housePin()});
  // Markers and line are handed over whole on each refresh, so a pin that no longer applies
  // disappears without separate removal.
  map_->setMarkers(std::move(markers));
  map_->setPolyline(hasShopPin() && customer_ ? std::vector<GeoPoint>{shopPoint(), *customer_}
                                              : std::vector<GeoPoint>{});
  // Taps and the centre mark are offered only with a shop pin, in step with the check in
  // pinCustomerAt.
  map_->setTapsEnabled(hasShopPin());
  map_->setCentreMark(hasShopPin());
}

// Can be called at any time after buildBody, also while loading. It does not write the fee field,
// so the cashier's typing and cursor are left alone; code that changes the fee sets the field
// first.
void DeliveryMapPage::refresh() {
  const bool owner = services_.isShopOwner.value();
  const bool pin = hasShopPin();
  subtitle_->setText(pin ? qs("แตะแผนที่ตรงบ้านลูกค้า — คำนวณทันที (เรทจากตั้งค่า " + formatSettingsNumber(settings_.perKm) +
                              " บาท/กม.) · หมุดแดง = ร้าน")
                         : "ยังไม่ได้ตั้งตำแหน่งร้าน / เรทค่าส่ง");
  // Held back while loading, since a missing pin means nothing until the settings have arrived.
  banner_->setVisible(!pin && !loading_);
  bannerText_->setText(owner ? "ไปตั้งค่า → ตำแหน่งร้าน\nบันทึก GPS ร้าน + กม.ละกี่บาท ก่อน แล้วค่อยคิดค่าส่ง  →" : kAskOwner);
  banner_->setCursor(owner ? Qt::PointingHandCursor : Qt::ArrowCursor);
  refreshMap();
  const auto km = distanceKm();
  const double fee = feeToSave();
  summary_->setVisible(km.has_value());
  if (km) summary_->setText(qs("ระยะ " + twoDecimals(*km) + " กม. · ค่าส่ง " + formatDisplayMoney(fee) + " บาท"));
  pinCentre_->setEnabled(!loading_ && pin);
  here_->setBusy(locating_);
  // Set after setBusy so that this line decides: the button is off during loading as well as
  // during a search.
  here_->setEnabled(!loading_ && !locating_);
  const auto courier = selectedCourier();
  if (couriers_.empty()) {
    courierCaption_->setText("ตั้งค่า → พนักงานส่ง เพื่อเพิ่มรายชื่อ");
  } else if (!courier) {
    courierCaption_->setText("เลือกคนส่งเพื่อบันทึกลงบิล");
  } else {
    // The rate is shown for any chosen courier, the estimated amount only once there is a fee to
    // take it from.
    courierCaption_->setText(
        qs("คอมมิชชั่น " + courier->commissionLabel() +
           (fee > 0 ? " · ≈ " + formatDisplayMoney(courier->commissionForFee(fee)) + " บาท" : "")));
  }
  fee_->setEnabled(pin);
  recalc_->setEnabled(km.has_value());
  // The first match wins. A page opened with a fee of 40 shows the hand-edited caption although no
  // house is pinned yet.
  feeCaption_->setText(!pin ? "ตั้งตำแหน่งร้านในตั้งค่าก่อน"
                       : manual_ ? "แก้เองแล้ว — กดรีเฟรชเพื่อคำนวณจากแผนที่ใหม่"
                       : !customer_ ? "แตะแผนที่หรือกดปักจุดส่ง"
                                    : "คำนวณจากระยะอัตโนมัติ · แก้ได้ถ้าต้องการ");
  if (!pin) {
    save_->setText(owner ? "ไปตั้งค่าตำแหน่งร้าน" : "รอเจ้าของร้านตั้งค่าตำแหน่ง");
    // Only the owner can follow this button to the settings; for others it is a disabled notice.
    save_->setEnabled(owner && !loading_);
  } else {
    save_->setText(fee > 0 ? qs("ใช้ค่าส่ง " + formatDisplayMoney(fee) + " บาท") : QString("บันทึกค่าส่ง"));
    save_->setEnabled(true);
  }
}

Future<std::optional<DeliveryQuote>> openDeliveryMapSheet(QWidget* context, const DeliveryMapServices& services,
                                                          double currentFee) {
  // The services are captured by value, but the copy still refers to the same holders, scheduler
  // and location service, so those must outlive the page.
  return showPosSelectionPage<DeliveryQuote>(
      context, "เลือกจุดจัดส่ง", [services, currentFee](QWidget*) { return new DeliveryMapPage(services, currentFee); });
}

}  // namespace tamberlo
