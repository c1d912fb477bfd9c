/*
 * Lets the shop's owner set where the shop is and what delivery costs; other users see only a
 * notice. The page's state sits in rates_ and the flags loading_, locating_, choosing_ and
 * saving_, and refresh redraws the page from these, the providers and the typed texts. A point
 * from GPS or from the map goes through persistLocation, while the rates form goes through
 * saveRates. Each action checks the owner against session_, the session read when the page was
 * made, and checks alive_ after a wait before touching the page. The widgets must be built before
 * the first refresh, which writes to them.
 */
#include "features/admin/settings/shop/settings_location_page.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "core/error_text.hpp"
#include "core/format/settings_number.hpp"
#include "features/admin/parts/labelled_number_field.hpp"
#include "features/admin/parts/pop_or_leave.hpp"
#include "features/admin/parts/settings_busy_button.hpp"
#include "features/admin/parts/settings_form_parts.hpp"
#include "features/admin/settings/shop/shop_location_fix.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/settings/delivery_fee.hpp"
#include "services/settings/delivery_settings_store.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_spinner.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

constexpr int kLocationMaxWidth = 1040;
constexpr int kTwoFieldsFrom = 600;
// Each distance fills one of the first preview labels; previewLines_[2] is kept for the formula,
// so a third distance would need another label.
constexpr double kPreviewDistances[] = {3, 5};

QString locationNum(double value) { return qs(formatSettingsNumber(value)); }

QString locationCoordinates(double lat, double lng) {
  // The longest text for valid coordinates, -90.000000, -180.000000, has 23 characters, so 64
  // leaves ample room; snprintf would cut a longer one instead of overrunning.
  char text[64];
  std::snprintf(text, sizeof text, "%.6f, %.6f", lat, lng);
  return text;
}

// A card of the page: an icon, a bold title, then the card's rows.
QWidget* locationCard(const char* name, MaterialIcon icon, const QString& title, QVBoxLayout** rows) {
  QWidget* card = settingsCard(rows, name);
  auto* header = new QHBoxLayout;
  auto* badge = new QLabel;
  badge->setPixmap(materialIconPixmap(icon, pos_colors::color(pos_colors::kBrand), 22));
  header->addWidget(badge);
  header->addWidget(posWrappedLabel(title, 16, pos_colors::kInk, 800), 1);
  (*rows)->addLayout(header);
  return card;
}

}  // namespace

// Members are initialised in the order of their declaration, so services_ has to be declared
// before session_, which reads from it. The cast relies on body() being the QStackedWidget passed
// to the base class.
SettingsLocationPage::SettingsLocationPage(SettingsLocationPageServices services, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("ตำแหน่งร้านและค่าส่ง", {.onBack = [this] { popOrLeave(this, services_.leave); }}),
                   new QStackedWidget, parent),
      services_(std::move(services)),
      session_(services_.shared.sessionProvider.value()),
      stack_(static_cast<QStackedWidget*>(body())) {
  setObjectName("SettingsLocationPage");
  setBackground(QColor(0xF5, 0xF6, 0xF8));
  QLabel* ownerOnly = posWrappedLabel("เจ้าของร้านเท่านั้นที่ตั้งค่าตำแหน่งร้านและเรทค่าส่งได้", 15, pos_colors::kSlate, 600);
  ownerOnly->setObjectName("location_owner_settings_notice");
  ownerOnly->setAlignment(Qt::AlignCenter);
  ownerOnly->setContentsMargins(24, 24, 24, 24);
  // The order fixes the indexes refresh uses: 0 is the notice, 1 the settings.
  stack_->addWidget(ownerOnly);
  stack_->addWidget(buildContent());
  bindToLifetime(this, services_.isShopOwner.listen([this](bool) { refresh(); }));
  bindToLifetime(this, services_.shared.sessionProvider.listen([this](const auto&) { refresh(); }));
  bindToLifetime(this, services_.shared.shopSettingsProvider.listen([this](const auto&) { refresh(); }));
  refresh();
  loadRates();
}

// The waits test whether their weak pointer still locks, not this value. Only weak copies of
// alive_ may be kept across a wait: a strong one would make a destroyed page look alive.
SettingsLocationPage::~SettingsLocationPage() { *alive_ = false; }

QWidget* SettingsLocationPage::buildContent() {
  auto* scroll = new QScrollArea;
  QVBoxLayout* column = settingsScrollColumn(scroll, kLocationMaxWidth);
  column->addWidget(posWrappedLabel("กำหนดจุดเริ่มส่งและเรตค่าส่งของร้าน", 14, pos_colors::kSlate));
  // The location card comes first: buildRatesCard calls layOutFields, which sets the direction of
  // the locationButtons_ row made by this call.
  column->addWidget(buildLocationCard());
  column->addWidget(buildRatesCard());
  column->addStretch(1);
  return scroll;
}

QWidget* SettingsLocationPage::buildLocationCard() {
  QVBoxLayout* rows = nullptr;
  QWidget* card = locationCard("location_shop_card", MaterialIcon("location_on"), "ตำแหน่งร้าน", &rows);
  auto* status = new QFrame;
  status->setObjectName("location_status_box");
  setPosBoxLook(status, posPanelLook(pos_colors::kPage, 12));
  auto* statusRow = new QHBoxLayout(status);
  statusRow->setContentsMargins(12, 10, 12, 10);
  statusIcon_ = new QLabel;
  statusRow->addWidget(statusIcon_, 0, Qt::AlignTop);
  auto* statusText = new QVBoxLayout;
  statusTitle_ = posWrappedLabel("", 15, pos_colors::kInk, 700);
  statusTitle_->setObjectName("location_status_title");
  statusDetail_ = posWrappedLabel("", 13, pos_colors::kSlate);
  statusDetail_->setObjectName("location_status_detail");
  statusText->addWidget(statusTitle_);
  statusText->addWidget(statusDetail_);
  statusRow->addLayout(statusText, 1);
  rows->addWidget(status);

  // layOutFields later switches the direction of this layout, stacking the two buttons on a narrow
  // page.
  locationButtons_ = new QBoxLayout(QBoxLayout::LeftToRight);
  openMap_ = makePosButton(PosButtonKind::outlined, "เลือกตำแหน่งบนแผนที่");
  openMap_->setObjectName("shop_location_open_map");
  openMap_->setIcon(materialIcon("map", pos_colors::color(pos_colors::kBrand), 20));
  openMap_->setMinimumHeight(44);
  connect(openMap_, &QPushButton::clicked, this, [this] { chooseOnMap(); });
  saveHere_ = new SettingsBusyButton(services_.scheduler, PosButtonKind::filled, "บันทึกตำแหน่งปัจจุบัน", "กำลังหาตำแหน่ง…",
                                     materialIcon("my_location", Qt::white, 20));
  saveHere_->setObjectName("shop_location_save_here");
  connect(saveHere_, &QPushButton::clicked, this, [this] { saveHere(); });
  locationButtons_->addWidget(openMap_, 1);
  locationButtons_->addWidget(saveHere_, 1);
  rows->addLayout(locationButtons_);
  return card;
}

QWidget* SettingsLocationPage::buildRatesCard() {
  QVBoxLayout* rows = nullptr;
  ratesCard_ = locationCard("location_rates_card", MaterialIcon("map"), "เรตค่าส่ง", &rows);
  rows->addWidget(posWrappedLabel("ใช้คำนวณค่าส่งอัตโนมัติเมื่อปักหมุดบ้านลูกค้าในหน้าขาย", 13, pos_colors::kSlate));
  // Spinner and form are both built now and swapped by visibility, because refresh reads the four
  // fields even while the rates load.
  ratesSpinner_ = new PosSpinner(services_.scheduler, 28, 3);
  rows->addWidget(ratesSpinner_, 0, Qt::AlignHCenter);

  ratesForm_ = new QWidget;
  auto* form = new QVBoxLayout(ratesForm_);
  form->setContentsMargins(0, 4, 0, 0);
  form->setSpacing(12);
  fieldGrid_ = new QGridLayout;
  fieldGrid_->setHorizontalSpacing(16);
  fieldGrid_->setVerticalSpacing(12);
  const auto field = [this](LabelledNumberField::Options options) {
    auto* f = new LabelledNumberField("", std::move(options));
    f->edit()->setPlaceholderText("0");
    // The preview follows the typing.
    connect(f->edit(), &QLineEdit::textChanged, this, [this] { refresh(); });
    return f;
  };
  perKm_ = field({.label = "ค่าส่งต่อกิโลเมตร",
                  .help = "เพิ่มตามระยะทางที่คิดเงิน",
                  .suffix = "บาท/กม.",
                  .allowed = "0-9.,",
                  .objectName = "location_per_km"});
  baseFee_ = field({.label = "ค่าเริ่มต้น",
                    .help = "ค่าบริการตั้งต้นต่อออเดอร์",
                    .suffix = "บาท",
                    .allowed = "0-9.,",
                    .objectName = "location_base_fee"});
  freeKm_ = field({.label = "ระยะทางฟรี",
                   .help = "ระยะช่วงแรกที่ไม่คิดเงิน",
                   .suffix = "กม.",
                   .allowed = "0-9.,",
                   .objectName = "location_free_km"});
  minFee_ = field({.label = "ค่าส่งขั้นต่ำ",
                   .help = "ยอดค่าส่งไม่ต่ำกว่าจำนวนนี้",
                   .suffix = "บาท",
                   .allowed = "0-9.,",
                   .objectName = "location_min_fee"});
  form->addLayout(fieldGrid_);
  layOutFields();

  auto* preview = new QFrame;
  preview->setObjectName("location_preview");
  setPosBoxLook(preview, posPanelLook(pos_colors::kBrandPale, 12));
  auto* previewColumn = new QVBoxLayout(preview);
  previewColumn->setContentsMargins(12, 10, 12, 10);
  previewColumn->addWidget(posWrappedLabel("ตัวอย่างค่าส่ง", 14, pos_colors::kInk, 700));
  for (QLabel*& line : previewLines_) {
    line = posWrappedLabel("", 13, pos_colors::kInk);
    line->setObjectName("location_preview_line");
    previewColumn->addWidget(line);
  }
  setPosTextColor(previewLines_[2], pos_colors::kSlate);
  form->addWidget(preview);

  saveRates_ = new SettingsBusyButton(services_.scheduler, PosButtonKind::filled, "บันทึกเรตค่าส่ง", "กำลังบันทึก…",
                                      materialIcon("save", Qt::white, 20));
  saveRates_->setObjectName("location_save_rates");
  saveRates_->setMinimumWidth(200);
  connect(saveRates_, &QPushButton::clicked, this, [this] { saveRates(); });
  form->addWidget(saveRates_, 0, Qt::AlignRight);
  rows->addWidget(ratesForm_);
  return ratesCard_;
}

void SettingsLocationPage::resizeEvent(QResizeEvent* event) {
  PosWorkspace::resizeEvent(event);
  layOutFields();
}

// Runs on each resize but rearranges only when the number of columns changes. A page 632 wide
// gives a card of 600 and two columns; at 631 the card is 599 and gets one.
void SettingsLocationPage::layOutFields() {
  // The card's width: the page's, less the column's margins, at most the column's.
  const int cardWidth = std::min(width() - 32, kLocationMaxWidth);
  const int columns = cardWidth >= kTwoFieldsFrom ? 2 : 1;
  if (columns == fieldColumns_) return;
  fieldColumns_ = columns;
  locationButtons_->setDirection(columns == 2 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  LabelledNumberField* fields[] = {perKm_, baseFee_, freeKm_, minFee_};
  for (LabelledNumberField* f : fields) fieldGrid_->removeWidget(f);
  // Fills row by row: freeKm_, i = 2, goes to row 1, column 0 with two columns and to row 2,
  // column 0 with one.
  for (int i = 0; i < 4; ++i) fieldGrid_->addWidget(fields[i], i / columns, i % columns);
  // With one column the second stretch is set back to 0, or the empty column would go on claiming
  // half the width.
  for (int c = 0; c < 2; ++c) fieldGrid_->setColumnStretch(c, c < columns ? 1 : 0);
}

Future<void> SettingsLocationPage::loadRates() {
  if (!services_.checks.isCurrentOwner(session_)) co_return;
  std::weak_ptr<bool> alive = alive_;
  Future<DeliveryMapSettings> loaded =
      services_.delivery.load(session_ ? std::optional(session_->storeId) : std::nullopt);
  DeliveryMapSettings rates = co_await loaded;
  if (!alive.lock() || !services_.checks.isCurrentOwner(session_)) co_return;
  // rates_ is set before the fields, because each setText that changes a text runs refresh, which
  // parses the draft against rates_. loading_ falls last, so the form appears already filled.
  rates_ = rates;
  applyRatesToFields();
  loading_ = false;
  refresh();
}

void SettingsLocationPage::applyRatesToFields() {
  perKm_->setText(locationNum(rates_.perKm));
  baseFee_->setText(locationNum(rates_.baseFee));
  freeKm_->setText(locationNum(rates_.freeKm));
  minFee_->setText(locationNum(rates_.minFee));
}

// Starts from rates_ and replaces just these four values with what the fields hold;
// parseSettingsBaht also gets the stored value for each. rates_ itself is not changed.
DeliveryMapSettings SettingsLocationPage::draftRates() const {
  const auto read = [](const LabelledNumberField* f, double current) {
    return parseSettingsBaht(f->text().toStdString(), current);
  };
  return rates_.copyWith({.baseFee = read(baseFee_, rates_.baseFee),
                          .perKm = read(perKm_, rates_.perKm),
                          .freeKm = read(freeKm_, rates_.freeKm),
                          .minFee = read(minFee_, rates_.minFee)});
}

QString SettingsLocationPage::previewText() const {
  QStringList lines;
  for (const QLabel* line : previewLines_) lines << line->text();
  return lines.join('\n');
}

Future<void> SettingsLocationPage::saveRates() {
  if (!shown() || saving_ || !services_.checks.allowOwner(this, session_)) co_return;
  std::weak_ptr<bool> alive = alive_;
  saving_ = true;
  refresh();
  // The draft is taken at the click, so typing during the save does not alter what is sent.
  Future<ShopLocationResult> saved = services_.locationSave.storeRates(locationRequest(), draftRates());
  const ShopLocationResult result = co_await saved;
  if (!alive.lock()) co_return;
  // After a failed save the typed texts stay, so the user can try again; after a stored one the
  // fields show the rates that came back.
  if (result.stored()) {
    rates_ = result.rates;
    applyRatesToFields();
  }
  settingsNotice(this, qs(result.message));
  saving_ = false;
  refresh();
}

Future<void> SettingsLocationPage::saveHere() {
  if (!shown() || locating_ || !services_.checks.allowOwner(this, session_)) co_return;
  std::weak_ptr<bool> alive = alive_;
  locating_ = true;
  refresh();
  // The callback tests alive first, so that a destroyed page is not used to ask for the owner.
  Future<ShopLocationFix> looked = findShopLocationFix(services_.location, services_.scheduler, [this, alive] {
    return alive.lock() && services_.checks.allowOwner(this, session_);
  });
  const ShopLocationFix fix = co_await looked;
  if (!alive.lock()) co_return;
  // Holds the search's own error, if it has one, or later the one thrown by persistLocation, so
  // that a single block below reports both.
  std::exception_ptr failure = fix.error;
  switch (fix.end) {
    case ShopLocationFixEnd::found:
      // An exception must not leave the coroutine here: locating_ would stay true and both
      // location buttons disabled.
      try {
        Future<void> stored = persistLocation(fix.point);
        co_await stored;
      } catch (...) {
        failure = std::current_exception();
      }
      if (!alive.lock()) co_return;
      break;
    case ShopLocationFixEnd::serviceOff:
      settingsNotice(this, "เปิดตำแหน่ง (GPS) ของเครื่องก่อน");
      break;
    case ShopLocationFixEnd::refused:
      settingsNotice(this, "ไม่ได้รับอนุญาตใช้ตำแหน่ง — อนุญาตแล้วลองใหม่");
      break;
    case ShopLocationFixEnd::timedOut:
      settingsNotice(this, "หาตำแหน่งนานเกินไป — ลองใหม่อีกครั้ง");
      break;
    // These two add no message of their own; an error carried in fix.error is still reported
    // below.
    case ShopLocationFixEnd::failed:
    case ShopLocationFixEnd::abandoned:
      break;
  }
  if (failure) {
    services_.logger.debug("shop location save failed: " + errorText(failure));
    settingsNotice(this, "หาตำแหน่งไม่สำเร็จ — อนุญาต GPS แล้วลองใหม่");
  }
  locating_ = false;
  refresh();
}

Future<void> SettingsLocationPage::chooseOnMap() {
  if (!shown() || choosing_ || !services_.checks.allowOwner(this, session_)) co_return;
  std::weak_ptr<bool> alive = alive_;
  choosing_ = true;
  refresh();
  const ShopSettings& shop = services_.shared.shopSettingsProvider.value();
  // The point is copied before the first wait, so the picker does not depend on the shop settings
  // staying unchanged. hasShopLocation guards the reads of the two optionals.
  const std::optional<GeoPoint> initial =
      shop.hasShopLocation() ? std::optional(GeoPoint{*shop.shopLat, *shop.shopLng}) : std::nullopt;
  std::exception_ptr failure;
  // One try covers the picker and the save, so a failure in either still reaches the reset of
  // choosing_ below.
  try {
    Future<std::optional<GeoPoint>> chosen =
        openShopLocationMapPicker(this,
                                  {.shared = services_.shared,
                                   .isShopOwner = services_.isShopOwner,
                                   .checks = services_.checks,
                                   .logger = services_.logger,
                                   .scheduler = services_.scheduler,
                                   .location = services_.location,
                                   .shopLocationMapTilesProvider = services_.shopLocationMapTilesProvider,
                                   .urls = services_.urls},
                                  initial);
    const std::optional<GeoPoint> point = co_await chosen;
    // No point means the picker ended without a choice. The owner is checked again because the
    // session can change while the picker is open.
    if (point && alive.lock() && services_.checks.allowOwner(this, session_)) {
      Future<void> stored = persistLocation(*point);
      co_await stored;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive.lock()) co_return;
  if (failure) {
    services_.logger.debug("shop map location save failed: " + errorText(failure));
    settingsNotice(this, "บันทึกตำแหน่งไม่สำเร็จ — ลองใหม่อีกครั้ง");
  }
  choosing_ = false;
  refresh();
}

// Shows the result's message itself, so its callers add a notice only for what it throws.
Future<void> SettingsLocationPage::persistLocation(GeoPoint point) {
  if (!shown() || !services_.checks.allowOwner(this, session_)) co_return;
  if (!isShopLocationPoint(point)) co_return;
  std::weak_ptr<bool> alive = alive_;
  Future<ShopLocationResult> stored = services_.locationSave.storePoint(locationRequest(), point.lat, point.lng);
  const ShopLocationResult result = co_await stored;
  // A dropped result changes nothing on the page and gives no notice.
  if (!alive.lock() || result.outcome == ShopLocationResult::Outcome::dropped) co_return;
  // Only rates_ is replaced here, not the fields, so rates typed but not yet saved survive a
  // location save.
  if (result.stored()) rates_ = result.rates;
  settingsNotice(this, qs(result.message));
}

// stillShown holds a weak pointer and can be asked after the page is gone; rates uses the page
// itself, so it may be called only after stillShown has said yes. It gives rates_ as it is at the
// call, not when the request was made.
ShopLocationRequest SettingsLocationPage::locationRequest() const {
  std::weak_ptr<bool> alive = alive_;
  // The rates are read only while the page is shown.
  return {.opening = session_, .stillShown = [alive] { return !alive.expired(); }, .rates = [this] { return rates_; }};
}

// Can be called again whenever something changes. It never writes to the rate fields, whose
// textChanged runs refresh, so typing cannot start a loop.
void SettingsLocationPage::refresh() {
  const bool owner = services_.checks.isCurrentOwner(session_);
  stack_->setCurrentIndex(owner ? 1 : 0);

  const ShopSettings& shop = services_.shared.shopSettingsProvider.value();
  const bool located = shop.hasShopLocation();
  statusIcon_->setPixmap(materialIconPixmap(located ? MaterialIcon("location_on") : MaterialIcon("location_off"),
                                            located ? QColor(0x16, 0xA3, 0x4A) : QColor(0x9C, 0xA3, 0xAF), 26));
  statusTitle_->setText(located ? "บันทึกตำแหน่งร้านแล้ว" : "ยังไม่ได้ตั้งตำแหน่งร้าน");
  statusDetail_->setText(located ? locationCoordinates(*shop.shopLat, *shop.shopLng)
                                 : QString("เลือกปักหมุดบนแผนที่ หรือใช้ GPS ขณะอยู่ที่ร้าน"));
  // loading_ counts too, because a location save passes rates_ along and these are not the shop's
  // until the load ends.
  const bool locationBusy = loading_ || locating_ || choosing_;
  openMap_->setText(choosing_ ? "กำลังเลือกตำแหน่ง…" : "เลือกตำแหน่งบนแผนที่");
  openMap_->setEnabled(!locationBusy);
  // Each button shows just its own work, but either action disables both.
  saveHere_->setBusy(locating_);
  saveHere_->setEnabled(!locationBusy);

  ratesSpinner_->setVisible(loading_);
  ratesForm_->setVisible(!loading_);
  // The preview uses the typed values, not rates_ alone, so unsaved changes show at once.
  const DeliveryMapSettings draft = draftRates();
  for (size_t i = 0; i < std::size(kPreviewDistances); ++i) {
    const double km = kPreviewDistances[i];
    previewLines_[i]->setText(locationNum(km) + " กม.  →  " + locationNum(delivery_fee::fromDistance(draft, km)) +
                              " บาท");
  }
  // With baseFee 20, freeKm 2, perKm 8 and minFee 30 the line reads as 20 plus the distance beyond
  // 2 km times 8, at least 30.
  previewLines_[2]->setText("ค่าเริ่มต้น " + locationNum(draft.baseFee) + " + ระยะที่เกิน " + locationNum(draft.freeKm) +
                            " กม. × " + locationNum(draft.perKm) + " บาท · ขั้นต่ำ " + locationNum(draft.minFee) + " บาท");
  saveRates_->setBusy(saving_);
  saveRates_->setEnabled(!saving_);
}

}  // namespace tamberlo
