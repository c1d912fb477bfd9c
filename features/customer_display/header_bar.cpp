/*
 * Lays out the display's top bar once and refills it on demand. The constructor creates the logo,
 * the text lines, the member chip and the clock, and leaves the shop name and chip label empty.
 * present() then sets what depends on the shop and the member, so it has to run before the bar
 * shows anything useful and again after each change.
 */
#include "features/customer_display/header_bar.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "domain/models/common/build_settings.hpp"
#include "features/customer_display/display_colors.hpp"
#include "features/customer_display/live_clock.hpp"
#include "features/customer_display/shop_logo.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// The chip's fill while no member is set.
constexpr QRgb kChipDark = 0xFF8E1515;
const QColor kTranslucentWhite(255, 255, 255, 190);

QLabel* headerLine(const QString& text, int size) {
  auto* label = new QLabel(text);
  PosTheme::thai(kTranslucentWhite, size).applyTo(label);
  return label;
}

}  // namespace

QString HeaderBar::versionLine() { return "CD · SUNMI " + qs(buildSettings().versionText()); }

HeaderBar::HeaderBar(CustomerDisplayServices& services, QWidget* parent) : QWidget(parent) {
  setObjectName("customer_display_header");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 10, 20, 10);
  row->setSpacing(14);
  logo_ = new ShopLogo(services.assets, std::nullopt, 44);
  row->addWidget(logo_);

  auto* title = new QVBoxLayout;
  title->setSpacing(0);
  name_ = new ElidedLabel({}, 1);
  name_->setObjectName("customer_display_shop_name");
  PosTheme::thai(Qt::white, 20, 800).applyTo(name_);
  name_->setTextColor(Qt::white);
  title->addWidget(name_);
  title->addWidget(headerLine("จุดขายหน้าร้าน", 13));
  auto* version = headerLine(versionLine(), 10);
  version->setObjectName("customer_display_version");
  title->addWidget(version);
  // The titles take the spare width, which pushes the chip and the clock to the right edge.
  row->addLayout(title, 1);

  chip_ = new QWidget;
  chip_->setObjectName("customer_display_member_chip");
  chip_->setAttribute(Qt::WA_StyledBackground);
  // The cap keeps a long member label from taking the shop name's room.
  chip_->setMaximumWidth(kChipMaxWidth);
  auto* chipRow = new QHBoxLayout(chip_);
  chipRow->setContentsMargins(12, 6, 14, 6);
  chipRow->setSpacing(6);
  chipIcon_ = new MaterialIconView("person", Qt::white, 18);
  chipRow->addWidget(chipIcon_);
  chipLabel_ = new ElidedLabel({}, 1);
  chipLabel_->setObjectName("customer_display_member_chip_label");
  // No colour is given here because present() sets it together with the chip's fill.
  PosTheme::thai(std::nullopt, 14, 700).applyTo(chipLabel_);
  chipRow->addWidget(chipLabel_, 1);
  row->addWidget(chip_, 0, Qt::AlignVCenter);

  clock_ = new LiveClock(services.scheduler, services.clock);
  row->addWidget(clock_);
}

// Paints the bar's own background, in the same red as the page.
void HeaderBar::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), QColor::fromRgba(kDisplayPageRed)); }

// Can be called repeatedly, as it only updates existing widgets.
void HeaderBar::present(const std::string& shopName, const std::optional<ShopSettings::Bytes>& logo,
                        const std::string& chipLabel, bool hasMember) {
  logo_->setLogo(logo);
  name_->setText(QString::fromStdString(shopName));
  chipWhite_ = hasMember;
  // Fill and ink change together: brand colour on white with a member, white on dark red without.
  // Changing just one of them could leave white text on a white chip.
  const QColor ink = hasMember ? QColor::fromRgba(pos_colors::kBrand) : QColor(Qt::white);
  setPosBoxLook(chip_, posPanelLook(hasMember ? pos_colors::kWhite : kChipDark, 16));
  chipIcon_->setColor(ink);
  chipLabel_->setTextColor(ink);
  chipLabel_->setText(QString::fromStdString(chipLabel));
}

}  // namespace tamberlo
