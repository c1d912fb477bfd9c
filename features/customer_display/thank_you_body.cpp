/*
 * Lays out the thank-you screen and shrinks it to the height it is given. The constructor builds
 * the widgets once and setSnapshot fills them, while resizeEvent derives a fit from the height and
 * applyFit puts it on the badge, fonts and spacing. Sizes are scaled from the constants, not from
 * current values, so rounding doesn't add up over several resizes.
 */
#include "features/customer_display/thank_you_body.hpp"

#include <QGraphicsDropShadowEffect>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/format/display_money.hpp"
#include "features/customer_display/display_label.hpp"
#include "features/customer_display/thank_you_badge.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr int kThankYouSpacing = 16;
constexpr int kChangeBoxMarginX = 24;
constexpr int kChangeBoxMarginY = 16;
constexpr int kTitlePx = 32;
constexpr int kChangeCaptionPx = 28;
constexpr int kChangePx = 72;
// Below this the texts stop being readable across the counter.
constexpr double kSmallestFit = 0.4;

void setPixelSize(QLabel* label, int pixels) {
  QFont font = label->font();
  font.setPixelSize(std::max(1, pixels));
  label->setFont(font);
}

std::string titleOf(const std::optional<std::string>& message) {
  if (!message) return "ขอบคุณที่อุดหนุน";
  // Without a newline find gives npos and substr takes the whole message. An empty message gives
  // an empty title, not the default.
  return message->substr(0, message->find('\n'));
}

}  // namespace

ThankYouBody::ThankYouBody(CustomerDisplayServices& services, const CustomerDisplaySnapshot& snapshot, QWidget* parent)
    : QWidget(parent) {
  column_ = new QVBoxLayout(this);
  // Zero margins matter: applyFit doesn't scale them, and resizeEvent counts on the whole height
  // scaling.
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(kThankYouSpacing);
  badge_ = new ThankYouBadge(services.scheduler, services.reducedMotion);
  column_->addWidget(badge_, 0, Qt::AlignHCenter);
  title_ = displayLabel(QString(), PosTheme::thai(Qt::white, kTitlePx, 700), "thank_you_title");
  column_->addWidget(title_);
  changeBox_ = new QWidget;
  changeBox_->setObjectName("thank_you_change_box");
  changeBox_->setAttribute(Qt::WA_StyledBackground);
  setPosBoxLook(changeBox_, posPanelLook(pos_colors::kWhite, 20));
  auto* shadow = new QGraphicsDropShadowEffect(changeBox_);
  shadow->setBlurRadius(24);
  shadow->setOffset(0, 6);
  shadow->setColor(QColor(0, 0, 0, 60));
  changeBox_->setGraphicsEffect(shadow);
  box_ = new QVBoxLayout(changeBox_);
  box_->setContentsMargins(kChangeBoxMarginX, kChangeBoxMarginY, kChangeBoxMarginX, kChangeBoxMarginY);
  changeCaption_ = displayLabel(QString("เงินทอน"), PosTheme::thai(Qt::black, kChangeCaptionPx));
  box_->addWidget(changeCaption_);
  change_ = displayLabel(QString(), PosTheme::thai(Qt::black, kChangePx, 900), "thank_you_change");
  box_->addWidget(change_);
  column_->addWidget(changeBox_);
  // Comes last because it may show changeBox_, which would open as a window of its own if it had
  // no parent yet.
  setSnapshot(snapshot);
}

void ThankYouBody::setSnapshot(const CustomerDisplaySnapshot& snapshot) {
  title_->setText(QString::fromStdString(titleOf(snapshot.message)));
  const double change = snapshot.changeAmount.value_or(0);
  // No change, a negative one or a rounding remnant hides the box, which then takes no room in the
  // column.
  changeBox_->setVisible(change > 0.000000001);
  change_->setText(QString::fromStdString(formatDisplayMoney(change)));
}

void ThankYouBody::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Everything scales together, so the natural height is today's over the fit.
  const double natural = column_->sizeHint().height() / fit_;
  // A hint of 300 at a fit of 0.75 means 400 naturally, so a height of 200 gives 0.5. The upper
  // bound keeps the screen from growing past its natural size.
  if (natural > 0) applyFit(std::clamp(height() / natural, kSmallestFit, 1.0));
}

void ThankYouBody::applyFit(double fit) {
  // New font sizes change the size hint and can bring another resize, so differences under 0.01
  // are dropped to let the layout settle.
  if (std::abs(fit - fit_) < 0.01) return;
  fit_ = fit;
  const auto scaled = [fit](int size) { return int(std::lround(size * fit)); };
  badge_->setFit(fit);
  setPixelSize(title_, scaled(kTitlePx));
  setPixelSize(changeCaption_, scaled(kChangeCaptionPx));
  setPixelSize(change_, scaled(kChangePx));
  column_->setSpacing(scaled(kThankYouSpacing));
  box_->setContentsMargins(scaled(kChangeBoxMarginX), scaled(kChangeBoxMarginY), scaled(kChangeBoxMarginX),
                           scaled(kChangeBoxMarginY));
}

}  // namespace tamberlo
