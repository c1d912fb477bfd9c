/*
 * Lets the owner choose a point on a tile map and returns it by popping the page. A tap, the
 * centre button and the GPS answer all meet in select(), which checks the right to act and the
 * point's range before storing it. State lives in a few fields, and refresh() derives the widgets
 * from them, so a change to a field is followed by refresh(). Work that finishes later holds
 * alive_ weakly and tests it before touching the picker.
 */
#include "features/admin/settings/shop/shop_location_map_picker.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/error_text.hpp"
#include "features/admin/parts/settings_busy_button.hpp"
#include "features/admin/parts/settings_form_parts.hpp"
#include "features/admin/settings/shop/shop_location_fix.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/qt_subscription.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/system/url_launcher.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

// The opening zoom depends on whether a point was handed in: 16 around that point, or 6 around the
// overview point. A GPS answer moves the camera to 17.
constexpr int kPinnedZoom = 16;
constexpr int kOverviewZoom = 6;
constexpr int kFixZoom = 17;
constexpr int kPinSize = 44;
const GeoPoint kShopMapOverview{13.7563, 100.5018};
constexpr const char* kOsmAttributionUrl = "https://www.openstreetmap.org/copyright";

QString pickerCoordinates(const GeoPoint& point) {
  // Six decimals are steps of about 0.11 m in latitude; 13.7563 is shown as 13.756300. snprintf
  // cuts the text at the buffer's size instead of writing past it.
  char text[64];
  std::snprintf(text, sizeof text, "%.6f, %.6f", point.lat, point.lng);
  return text;
}

QPushButton* zoomButton(MaterialIcon icon, const QString& label, const char* name) {
  QPushButton* button = makePosButton(PosButtonKind::outlined, "");
  button->setObjectName(name);
  button->setIcon(materialIcon(icon, pos_colors::color(pos_colors::kInk), 22));
  button->setIconSize(QSize(22, 22));
  button->setFixedSize(44, 44);
  button->setToolTip(label);
  button->setAccessibleName(label);
  return button;
}

}  // namespace

bool isShopLocationPoint(const GeoPoint& point) {
  return std::isfinite(point.lat) && std::isfinite(point.lng) && std::fabs(point.lat) <= 90 &&
         std::fabs(point.lng) <= 180;
}

// The session at opening is kept in actor_, and authorized() and allow() pass that one to the
// checks, so a later change of session is judged against whoever opened the picker.
ShopLocationMapPicker::ShopLocationMapPicker(ShopLocationMapPickerServices services, std::optional<GeoPoint> initial,
                                             QWidget* parent)
    : QWidget(parent),
      services_(services),
      actor_(services_.shared.sessionProvider.value()),
      selected_(initial),
      stack_(new QStackedWidget) {
  setObjectName("shop_location_map_picker");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(stack_);
  QLabel* ownerOnly = posWrappedLabel("เจ้าของร้านเท่านั้นที่เลือกตำแหน่งร้านได้", 15, pos_colors::kSlate, 600);
  ownerOnly->setObjectName("shop_map_owner_notice");
  ownerOnly->setAlignment(Qt::AlignCenter);
  // The order of these two calls matters: refresh() shows index 0, the notice, or index 1, the
  // content.
  stack_->addWidget(ownerOnly);
  stack_->addWidget(buildContent());
  // refresh() uses the widgets that buildContent() creates, so the listeners and the first refresh
  // come after it. A change of owner flag or session can swap the content for the notice while the
  // picker is open.
  bindToLifetime(this, services_.isShopOwner.listen([this](bool) { refresh(); }));
  bindToLifetime(this, services_.shared.sessionProvider.listen([this](const auto&) { refresh(); }));
  refresh();
}

// Methods that read the flag directly see false from here on; callbacks see the end when their
// weak_ptr no longer locks, after alive_ is released.
ShopLocationMapPicker::~ShopLocationMapPicker() { *alive_ = false; }

QWidget* ShopLocationMapPicker::buildContent() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(10);
  column->addWidget(posWrappedLabel("แตะแผนที่เพื่อเลือกจุดร้าน หรือเลื่อนแผนที่แล้วกดปักหมุดกลางจอ", 13, pos_colors::kSlate));
  column->addWidget(buildMap(), 1);

  coordinates_ = posWrappedLabel("", 14, pos_colors::kInk, 700);
  coordinates_->setObjectName("shop_map_coordinates");
  column->addWidget(coordinates_);

  auto* row = new QHBoxLayout;
  pinCentre_ = makePosButton(PosButtonKind::outlined, "ปักหมุดกลางจอ");
  pinCentre_->setObjectName("shop_map_pin_center");
  pinCentre_->setMinimumHeight(44);
  connect(pinCentre_, &QPushButton::clicked, this, [this] { pinCenter(); });
  gps_ = new SettingsBusyButton(services_.scheduler, PosButtonKind::outlined, "ตำแหน่งปัจจุบัน", "กำลังหาตำแหน่ง…",
                                materialIcon("my_location", pos_colors::color(pos_colors::kBrand), 20));
  gps_->setObjectName("shop_map_gps");
  connect(gps_, &QPushButton::clicked, this, [this] { gps(); });
  row->addWidget(pinCentre_, 1);
  row->addWidget(gps_, 1);
  column->addLayout(row);
  confirm_ = makePosButton(PosButtonKind::filled, "ยืนยันตำแหน่งร้าน");
  confirm_->setObjectName("shop_map_confirm");
  confirm_->setMinimumHeight(48);
  connect(confirm_, &QPushButton::clicked, this, [this] { confirm(); });
  column->addWidget(confirm_);
  return content;
}

// The map and its overlays share grid cell (0, 0) and differ only in alignment. The map is added
// first so that the error box, zoom buttons and attribution lie above it.
QWidget* ShopLocationMapPicker::buildMap() {
  auto* holder = new QWidget;
  auto* grid = new QGridLayout(holder);
  grid->setContentsMargins(0, 0, 0, 0);
  map_ = new SlippyMap(services_.shopLocationMapTilesProvider());
  map_->setObjectName("shop_location_map");
  map_->setMinimumHeight(240);
  map_->setZoomRange(kMinZoom, kMaxZoom);
  map_->setCentreMark(true);
  map_->moveCamera(selected_.value_or(kShopMapOverview), selected_ ? kPinnedZoom : kOverviewZoom);
  map_->setOnTap([this](const GeoPoint& point) { select(point); });
  map_->setOnTileError([this] { onTileError(); });
  // Until the map reports ready, the zoom and centre buttons stay disabled. mapReady_ is not reset
  // afterwards, not even by a retry.
  map_->setOnReady([this] {
    mapReady_ = true;
    refresh();
  });
  // The pin is a child widget and not part of the map's painting, so it has to be placed again
  // whenever the camera moves.
  connect(map_, &SlippyMap::cameraChanged, this, [this] { placePin(); });
  grid->addWidget(map_, 0, 0);

  pin_ = new QLabel(map_);
  pin_->setObjectName("shop_location_pin");
  pin_->setPixmap(materialIconPixmap("location_on", QColor(0xE5, 0x39, 0x35), kPinSize));
  pin_->setFixedSize(kPinSize, kPinSize);
  // Lets a tap on the pin reach the map below, so a point under the pin can still be chosen.
  pin_->setAttribute(Qt::WA_TransparentForMouseEvents);
  pin_->hide();

  tileErrorBox_ = new QFrame;
  tileErrorBox_->setObjectName("shop_map_tile_error_box");
  setPosBoxLook(tileErrorBox_, posNoticeLook(pos_colors::kWhite, pos_colors::kErrorSoftLine, 12));
  tileErrorBox_->setMaximumWidth(260);
  auto* errorColumn = new QVBoxLayout(tileErrorBox_);
  errorColumn->setContentsMargins(10, 8, 10, 8);
  QLabel* errorText = posWrappedLabel("โหลดแผนที่ไม่สำเร็จ ตรวจอินเทอร์เน็ตแล้วลองใหม่", 12, pos_colors::kInk, 600);
  errorText->setObjectName("shop_map_tile_error");
  errorColumn->addWidget(errorText);
  QPushButton* retry = makePosButton(PosButtonKind::outlined, "ลองโหลดใหม่");
  retry->setObjectName("shop_map_retry");
  connect(retry, &QPushButton::clicked, this, [this] { retryTiles(); });
  errorColumn->addWidget(retry, 0, Qt::AlignLeft);
  tileErrorBox_->hide();
  grid->addWidget(tileErrorBox_, 0, 0, Qt::AlignTop | Qt::AlignLeft);

  auto* zoomBox = new QWidget;
  auto* zoomColumn = new QVBoxLayout(zoomBox);
  zoomColumn->setContentsMargins(8, 8, 8, 8);
  zoomColumn->setSpacing(6);
  zoomIn_ = zoomButton(MaterialIcon("add"), "ซูมเข้า", "shop_map_zoom_in");
  connect(zoomIn_, &QPushButton::clicked, this, [this] { zoom(1); });
  zoomOut_ = zoomButton(MaterialIcon("remove"), "ซูมออก", "shop_map_zoom_out");
  connect(zoomOut_, &QPushButton::clicked, this, [this] { zoom(-1); });
  zoomColumn->addWidget(zoomIn_);
  zoomColumn->addWidget(zoomOut_);
  grid->addWidget(zoomBox, 0, 0, Qt::AlignTop | Qt::AlignRight);

  QPushButton* attribution = makePosButton(PosButtonKind::text, "© OpenStreetMap contributors");
  attribution->setObjectName("shop_map_attribution");
  setPosButtonOverlay(attribution);
  // A failure to open the link is dropped on purpose by the empty handler; picking a point doesn't
  // depend on it.
  connect(attribution, &QPushButton::clicked, this,
          [this] { services_.urls.openUrl(kOsmAttributionUrl).onError([](std::exception_ptr) {}); });
  grid->addWidget(attribution, 0, 0, Qt::AlignBottom | Qt::AlignRight);
  return holder;
}

// Decides what is shown and whether a late answer still counts. allow() below also hands the
// checks this widget and guards the user's actions.
bool ShopLocationMapPicker::authorized() const { return *alive_ && services_.checks.isCurrentOwner(actor_); }

bool ShopLocationMapPicker::allow() const { return *alive_ && services_.checks.allowOwner(this, actor_); }

void ShopLocationMapPicker::notice(const QString& text) const { settingsNotice(this, text); }

void ShopLocationMapPicker::select(const GeoPoint& point) {
  if (!allow() || !isShopLocationPoint(point)) return;
  selected_ = point;
  refresh();
}

void ShopLocationMapPicker::pinCenter() {
  if (!mapReady_) return;
  select(map_->centre());
}

void ShopLocationMapPicker::zoom(int step) {
  if (!mapReady_ || !allow()) return;
  // Keeps the centre and changes the zoom alone. The clamp makes a step past the limits harmless:
  // at 19, a step of 1 gives 20 and is brought back to 19.
  map_->moveCamera(map_->centre(), std::clamp(map_->zoom() + step, kMinZoom, kMaxZoom));
}

void ShopLocationMapPicker::gps() {
  // locating_ keeps a second look from starting while one is running; the callback below clears
  // it.
  if (locating_ || !allow()) return;
  locating_ = true;
  refresh();
  std::weak_ptr<bool> alive = alive_;
  findShopLocationFix(services_.location, services_.scheduler, [this, alive] {
    // The lock is tested first because authorized() reads members, which must not happen once the
    // picker is gone.
    return alive.lock() && authorized();
  }).then([this, alive](const ShopLocationFix& fix) {
    if (!alive.lock()) return;
    // Cleared before the authorized() test, so the GPS button leaves its busy state even when the
    // answer is then ignored.
    locating_ = false;
    refresh();
    if (!authorized()) return;
    switch (fix.end) {
      case ShopLocationFixEnd::found:
        select(fix.point);
        // select() drops an out-of-range point without a word, so the camera needs its own check.
        // If the map isn't ready, the point is still selected and only the camera move is skipped.
        if (mapReady_ && isShopLocationPoint(fix.point)) map_->moveCamera(fix.point, kFixZoom);
        break;
      case ShopLocationFixEnd::serviceOff:
        notice("เปิดตำแหน่ง (GPS) ของเครื่องก่อน หรือแตะเลือกบนแผนที่");
        break;
      case ShopLocationFixEnd::refused:
        notice("ไม่ได้รับอนุญาตใช้ตำแหน่ง — แตะเลือกบนแผนที่ได้");
        break;
      case ShopLocationFixEnd::timedOut:
        notice("หาตำแหน่งนานเกินไป — แตะเลือกบนแผนที่ได้");
        break;
      case ShopLocationFixEnd::failed:
        services_.logger.debug("shop map GPS failed: " + errorText(fix.error));
        notice("หาตำแหน่งไม่สำเร็จ — แตะเลือกบนแผนที่ได้");
        break;
      case ShopLocationFixEnd::abandoned:
        break;
    }
  });
}

void ShopLocationMapPicker::onTileError() {
  if (!*alive_ || tileError_) return;
  std::weak_ptr<bool> alive = alive_;
  // After the current frame: every tile of one paint fails into one box.
  services_.scheduler.post([this, alive] {
    // Ten tiles failing in one paint can post ten times, since tileError_ is still false then. The
    // first post to run sets it and the other nine return here.
    if (!alive.lock() || tileError_) return;
    tileError_ = true;
    refresh();
  });
}

void ShopLocationMapPicker::retryTiles() {
  if (!allow()) return;
  // The provider is asked again, so a replaced provider takes effect at this point. Clearing
  // tileError_ below hides the box and also lets a new failure raise it, because onTileError()
  // ignores failures while it is set.
  map_->setTileSource(services_.shopLocationMapTilesProvider());
  ++generation_;
  tileError_ = false;
  refresh();
}

void ShopLocationMapPicker::confirm() {
  if (!allow() || !selected_) return;
  PosNavigator* navigator = PosNavigator::of(this);
  // pop() runs only when this picker's own route is on top, so a confirm can't close a page lying
  // over it. The popped value becomes the result of openShopLocationMapPicker().
  if (navigator && navigator->top() == PosNavigator::routeOf(this)) navigator->pop(*selected_);
}

void ShopLocationMapPicker::placePin() {
  pin_->setVisible(selected_.has_value());
  if (!selected_) return;
  const QPointF tip = map_->screenOf(*selected_);
  // Puts the image's bottom centre, where the pin points, on the selected spot. With a 44-pixel
  // pin and a spot at (200, 150), the label moves to (178, 106).
  pin_->move(static_cast<int>(std::lround(tip.x() - kPinSize / 2.0)),
             static_cast<int>(std::lround(tip.y() - kPinSize)));
  pin_->raise();
}

void ShopLocationMapPicker::refresh() {
  // Losing the right to pick hides the content but keeps selected_, so the choice is still there
  // if the right returns.
  stack_->setCurrentIndex(authorized() ? 1 : 0);
  placePin();
  tileErrorBox_->setVisible(tileError_);
  zoomIn_->setEnabled(mapReady_);
  zoomOut_->setEnabled(mapReady_);
  coordinates_->setText(selected_ ? "หมุดร้าน: " + pickerCoordinates(*selected_) : QString("ยังไม่ได้เลือกตำแหน่งร้าน"));
  pinCentre_->setEnabled(mapReady_);
  gps_->setBusy(locating_);
  gps_->setEnabled(!locating_);
  // Depends on the selection alone, so a point handed in at opening can be confirmed at once, even
  // before the map is ready.
  confirm_->setEnabled(selected_.has_value());
}

Future<std::optional<GeoPoint>> openShopLocationMapPicker(QWidget* context,
                                                          const ShopLocationMapPickerServices& services,
                                                          std::optional<GeoPoint> initial) {
  return pushPosForm<GeoPoint>(context, "ปักหมุดตำแหน่งร้าน", new ShopLocationMapPicker(services, initial));
}

}  // namespace tamberlo
