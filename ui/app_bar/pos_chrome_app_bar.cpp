/*
 * Lays out a back button, a title and wrapped actions by hand, without a Qt layout. The window's
 * top safe inset feeds both the bar's height and the children's positions, so a change of metrics
 * must renew the size hint and run place() again. Resizing runs place() as well.
 */
#include "ui/app_bar/pos_chrome_app_bar.hpp"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

#include "ui/app_bar/pos_app_bar_actions.hpp"
#include "ui/app_bar/pos_back_button.hpp"
#include "ui/layout/window_metrics_source.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr int kPaddingX = 8;
constexpr int kGap = 10;
constexpr int kActionGap = 4;

}  // namespace

using namespace pos_colors;

PosChromeAppBar::PosChromeAppBar(const QString& title, Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  setObjectName("pos_chrome_app_bar");
  back_ = new PosBackButton(options_.onBack, options_.backTooltip, false, this);
  title_ = new ElidedLabel(title, 2, this);
  PosTheme::appBarTitle().applyTo(title_);
  title_->setTextColor(color(kInk));
  title_->setAlignment(options_.centerTitle ? Qt::AlignHCenter : Qt::AlignLeft);
  for (QWidget* action : options_.actions) wrappedActions_.push_back(new PosAppBarActions(action, this));
  if (options_.elevation.value_or(0) > 0) {
    auto* shadow = new QGraphicsDropShadowEffect(this);
    // An elevation of 2 gives a blur radius of 10 and a drop of 2.
    shadow->setBlurRadius(4 * *options_.elevation + 2);
    shadow->setOffset(0, *options_.elevation);
    shadow->setColor(QColor(0, 0, 0, 40));
    setGraphicsEffect(shadow);
  }
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  WindowMetricsSource::watch(this, [this] {
    updateGeometry();
    place();
  });
}

int PosChromeAppBar::topInset() const { return static_cast<int>(WindowMetricsSource::at(this).safeInsets.top()); }

// The Fixed vertical policy makes this height binding: an inset of 24 gives 88.
QSize PosChromeAppBar::sizeHint() const { return QSize(QWIDGETSIZE_MAX, kHeight + topInset()); }

void PosChromeAppBar::resizeEvent(QResizeEvent*) { place(); }

// The title gets what the buttons leave. At width 400 with a 44-wide back button and one 44-wide
// action, it starts at 62 and ends at 334: 392 - 44 - 4 - 10.
void PosChromeAppBar::place() {
  const int top = topInset();
  const auto centredY = [top](int h) { return top + (kHeight - h) / 2; };
  int left = kPaddingX;
  back_->move(left, centredY(back_->height()));
  left += back_->width() + kGap;
  int right = width() - kPaddingX;
  // Placed from the right edge inwards, so going backwards keeps the first action leftmost.
  for (auto it = wrappedActions_.rbegin(); it != wrappedActions_.rend(); ++it) {
    QWidget* action = *it;
    const QSize hint = action->sizeHint();
    right -= hint.width();
    action->setGeometry(right, centredY(hint.height()), hint.width(), hint.height());
    right -= kActionGap;
  }
  if (!wrappedActions_.empty()) right -= kGap;
  // In a narrow bar the right bound can pass the left one; the title then gets zero width, not a
  // negative one.
  title_->setGeometry(left, top, std::max(0, right - left), kHeight);
}

void PosChromeAppBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), options_.background.value_or(color(kWhite)));
  p.fillRect(QRect(0, height() - 1, width(), 1), color(kLine));
}

}  // namespace tamberlo
