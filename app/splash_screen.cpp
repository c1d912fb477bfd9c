/*
 * Lays out the splash as one centred column of logo, spinner and optional caption, and paints its
 * white ground. The constructor builds the whole column, so the caption cannot be changed
 * afterwards through this class.
 */
#include "app/splash_screen.hpp"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/controls/pos_spinner.hpp"
#include "ui/images/brand_logo.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_text_style.hpp"

namespace tamberlo {

SplashScreen::SplashScreen(Scheduler& scheduler, const AssetBundle& assets, QWidget* parent, const QString& caption)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  // This stretch and the equal one at the end share the spare height, which keeps the column in
  // the middle at any window size.
  layout->addStretch();
  layout->addWidget(new BrandLogo(assets, kLogoSize), 0, Qt::AlignHCenter);
  layout->addSpacing(kGap);
  auto* spinner = new PosSpinner(scheduler, kSpinnerSize, kSpinnerStroke);
  spinner->setColor(QColor::fromRgba(pos_colors::kBrand));
  layout->addWidget(spinner, 0, Qt::AlignHCenter);
  // An empty caption adds neither the gap nor the label.
  if (!caption.isEmpty()) {
    layout->addSpacing(kCaptionGap);
    auto* line = new QLabel(caption);
    PosTextStyle{.color = pos_colors::color(pos_colors::kSlate), .pixelSize = 15}.applyTo(line);
    layout->addWidget(line, 0, Qt::AlignHCenter);
  }
  layout->addStretch();
}

void SplashScreen::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Qt::white); }

}  // namespace tamberlo
