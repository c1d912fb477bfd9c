/*
 * Lays out an app bar with a white rounded card below it and the form inside the card. A resize or
 * a change of window metrics runs placeBody(), which sets bar, body and card in that order because
 * each depends on the one before. Two views of the metrics are in use: the page reads the real
 * ones, while the card gets a copy from formMetrics_.
 */
#include "ui/frames/pos_form_page.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/layout/pos_responsive.hpp"
#include "ui/layout/window_metrics_source.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

constexpr int kCardMaxWidth = 960;
constexpr double kCardRadius = 20;

using namespace pos_colors;

// The white rounded card the form sits in.
class FormCard : public QWidget {
 public:
  explicit FormCard(QWidget* form) {
    setObjectName("pos_form_card");
    auto* layout = new QVBoxLayout(this);
    // One pixel on each side keeps the form off the border line that paintEvent draws.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(form);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset centres the 1-wide pen on whole pixels, so the straight edges stay
    // crisp and inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    p.fillPath(path, color(kWhite));
    p.setPen(QPen(color(kLine), 1));
    p.drawPath(path);
  }
};

}  // namespace

PosFormPage::PosFormPage(const QString& title, QWidget* form, QWidget* parent)
    : QWidget(parent), form_(form), formMetrics_(std::make_unique<WindowMetricsSource>()) {
  appBar_ = new PosChromeAppBar(title, {}, this);
  // The area under the app bar, clear of the side and bottom insets.
  body_ = new QWidget(this);
  card_ = new FormCard(form);
  card_->setParent(body_);
  formMetrics_->provideFor(card_);
  WindowMetricsSource::watch(this, [this] {
    WindowMetrics m = WindowMetricsSource::at(this);
    // placeBody() already takes the keyboard off the body's height; a form that saw the inset too
    // would make room for it twice.
    m.keyboardInset = 0;
    formMetrics_->set(m);
    placeBody();
  });
}

PosFormPage::~PosFormPage() = default;

void PosFormPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), color(kPage)); }

void PosFormPage::resizeEvent(QResizeEvent*) { placeBody(); }

void PosFormPage::placeBody() {
  const WindowMetrics m = WindowMetricsSource::at(this);
  const int barHeight = appBar_->sizeHint().height();
  appBar_->setGeometry(0, 0, width(), barHeight);
  const int left = static_cast<int>(m.safeInsets.left());
  const int right = static_cast<int>(m.safeInsets.right());
  const int bottom = static_cast<int>(m.safeInsets.bottom() + m.keyboardInset);
  body_->setGeometry(left, barHeight, std::max(0, width() - left - right), std::max(0, height() - barHeight - bottom));
  // Needs the body height set just above. The height test comes first, so a short body on a phone
  // gets 8, not 12.
  padding_ = PosResponsive::isCompactHeight(m, body_->height()) ? 8 : PosResponsive::isPhone(m) ? 12 : 24;
  const QRect inner = body_->rect().adjusted(padding_, padding_, -padding_, -padding_);
  // The card hugs a form that sets its own largest size, so no blank card shows beside it.
  const QMargins frame = card_->layout()->contentsMargins();
  // With an inner width of 1200 and a form at most 600 wide, the card is 600 + 1 + 1 = 602 and
  // starts 299 in. A form without a maximum has Qt's huge default, so the 960 cap decides.
  const int w = std::min({inner.width(), kCardMaxWidth, form_->maximumWidth() + frame.left() + frame.right()});
  const int h = std::min(inner.height(), form_->maximumHeight() + frame.top() + frame.bottom());
  card_->setGeometry(inner.x() + (inner.width() - w) / 2, inner.y(), std::max(0, w), std::max(0, h));
}

}  // namespace tamberlo
