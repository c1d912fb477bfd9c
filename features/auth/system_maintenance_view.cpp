/*
 * Shows a maintenance notice as a banner above a page or as a cover over it. The constructor puts
 * the banner and the page in a column and keeps the cover outside that layout, as a sibling
 * stretched over both. setState derives from its arguments which of the two is visible and whether
 * the page is enabled. resizeEvent keeps the cover at full size.
 */
#include "features/auth/system_maintenance_view.hpp"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// These are ARGB values; the leading FF makes them opaque when read with fromRgba.
constexpr QRgb kMaintenanceAmber = 0xFFFFB300;
constexpr QRgb kMaintenancePale = 0xFFFFF3CD;
constexpr QRgb kMaintenanceInk = 0xFF5C3D00;

// A wrench in an amber disc.
class MaintenanceMark : public QWidget {
 public:
  explicit MaintenanceMark(QWidget* parent) : QWidget(parent) { setFixedSize(72, 72); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kMaintenancePale));
    p.drawEllipse(rect());
    // The origin moves to the centre of the 72 by 72 widget, so the wrench can be described
    // upright around (0, 0) and tilted by the rotation.
    p.translate(36, 36);
    p.rotate(45);
    p.setBrush(QColor::fromRgba(kMaintenanceAmber));
    p.drawRoundedRect(QRectF(-4, -6, 8, 26), 3, 3);
    QPainterPath head;
    head.addEllipse(QPointF(0, -12), 11, 11);
    QPainterPath jaw;
    // The head spans y from -23 to -1 and joins the handle, which starts at -6. The jaw runs from
    // -26, above the head's edge, down to -13, so subtracting it leaves a notch open at the top.
    jaw.addRect(QRectF(-4, -26, 8, 13));
    p.drawPath(head.subtracted(jaw));
  }
};

// Takes every key and pointer event that reaches it, so that nothing typed
// or scanned arrives at the page below.
class MaintenanceCover : public QWidget {
 public:
  explicit MaintenanceCover(QWidget* parent) : QWidget(parent) {
    // The cover must be able to hold focus, or setState could not draw the keyboard to it. The
    // background fill is needed because a plain widget paints none and the page would show
    // through.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
  }

 protected:
  // An ignored event would travel on to the parent widget; accepting it ends it here.
  void keyPressEvent(QKeyEvent* event) override { event->accept(); }
  void keyReleaseEvent(QKeyEvent* event) override { event->accept(); }
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
  // Refusing the move keeps Tab from carrying the focus to a widget beneath the cover.
  bool focusNextPrevChild(bool) override { return false; }
};

// Plain text, so that markup characters in a message are shown as they are.
QLabel* maintenanceLabel(QWidget* parent, const QString& text, const PosTextStyle& style) {
  auto* label = new PosWrappedLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  style.applyTo(label);
  return label;
}

}  // namespace

SystemMaintenanceView::SystemMaintenanceView(QWidget* page, QWidget* parent)
    : QWidget(parent), page_(page), banner_(new PosWrappedLabel({}, this)), cover_(new MaintenanceCover(this)) {
  setObjectName("system_maintenance_view");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  banner_->setObjectName("maintenance_banner");
  banner_->setTextFormat(Qt::PlainText);
  banner_->setAlignment(Qt::AlignCenter);
  banner_->setWordWrap(true);
  banner_->setContentsMargins(12, 6, 12, 6);
  banner_->setAutoFillBackground(true);
  QPalette palette = banner_->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(kMaintenanceAmber));
  banner_->setPalette(palette);
  PosTheme::thai(QColor::fromRgba(kMaintenanceInk), 13, 600).applyTo(banner_);
  column->addWidget(banner_);
  // The page may be null, in which case the view has a banner and a cover but nothing between.
  // Stretch 1 gives the page the height the banner leaves, and adding it to the layout makes it a
  // child of this view.
  if (page_) column->addWidget(page_, 1);

  cover_->setObjectName("maintenance_cover");
  auto* box = new QVBoxLayout(cover_);
  box->setContentsMargins(32, 32, 32, 32);
  box->setSpacing(12);
  box->addStretch(1);
  box->addWidget(new MaintenanceMark(cover_), 0, Qt::AlignHCenter);
  box->addWidget(maintenanceLabel(cover_, kCoverTitle, PosTheme::thai(pos_colors::color(pos_colors::kInk), 24, 700)));
  coverText_ = maintenanceLabel(cover_, QString(), PosTheme::thai(pos_colors::color(pos_colors::kInk), 16));
  coverText_->setObjectName("maintenance_cover_text");
  box->addWidget(coverText_);
  box->addWidget(maintenanceLabel(cover_, kCoverFooter, PosTheme::thai(pos_colors::color(pos_colors::kSlate), 14)));
  box->addStretch(1);
  // Child widgets appear with their parent unless hidden, so the view starts in the off state
  // explicitly.
  setState(false, false, QString());
}

// At most one notice shows: maintenance with a session gives the banner, maintenance without one
// the cover, and no maintenance neither. An empty message is replaced by the default text. Both
// texts are updated even while hidden.
void SystemMaintenanceView::setState(bool maintenance, bool signedIn, const QString& message) {
  const QString text = message.isEmpty() ? QString(kDefaultMessage) : message;
  const bool banner = maintenance && signedIn;
  const bool cover = maintenance && !signedIn;
  banner_->setText(text + kBannerSuffix);
  banner_->setVisible(banner);
  coverText_->setText(text);
  // A disabled page takes no pointer input, keys or focus, even when they
  // are sent to one of its widgets directly.
  if (page_) page_->setEnabled(!cover);
  cover_->setVisible(cover);
  if (cover) {
    // The cover is fitted to the present size, raised above its siblings and given the focus,
    // which the page has just lost by being disabled.
    cover_->setGeometry(rect());
    cover_->raise();
    cover_->setFocus(Qt::OtherFocusReason);
  }
}

// isHidden reads the widget's own flag, so the answer is right even before the window is on
// screen, when isVisible would be false.
bool SystemMaintenanceView::showsBanner() const { return !banner_->isHidden(); }

bool SystemMaintenanceView::showsCover() const { return !cover_->isHidden(); }

void SystemMaintenanceView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout manages the cover, so it has to follow each resize by hand.
  cover_->setGeometry(rect());
}

}  // namespace tamberlo
