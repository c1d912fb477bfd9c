/*
 * Builds the coloured heading of a report page: an icon box beside a title and subtitle, placed on
 * a gradient surface. ReportIntro has introContent assemble the inner widget and passes it to its
 * base class, while reportIconBox can also be used on its own.
 */
#include "features/admin/reports/report_intro.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "features/till/till_icons.hpp"
#include "ui/pos_colors.hpp"
#include "ui/pos_theme.hpp"

namespace tamberlo {

QWidget* reportIconBox(const std::string& icon, QColor color, QColor fill, int box, int iconSize) {
  auto* label = new QLabel;
  label->setFixedSize(box, box);
  label->setAlignment(Qt::AlignCenter);
  label->setPixmap(tillIcon(icon, color, iconSize).pixmap(iconSize, iconSize));
  // HexArgb keeps the fill's alpha, which the plain colour name would drop. The corner radius
  // follows the box size: 48 px gives 12 px.
  label->setStyleSheet(QString("background: %1; border-radius: %2px;").arg(fill.name(QColor::HexArgb)).arg(box / 4));
  return label;
}

namespace {

QWidget* introContent(const QString& title, const QString& subtitle, const std::string& icon) {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(14);
  // White at alpha 56 of 255 lets the gradient show through. Top alignment keeps the box beside
  // the first line when the texts wrap.
  row->addWidget(reportIconBox(icon, Qt::white, QColor(255, 255, 255, 56), 48, 28), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  auto* heading = new QLabel(title);
  heading->setObjectName("report_intro_title");
  heading->setWordWrap(true);
  PosTheme::thai(Qt::white, 22, 800).applyTo(heading);
  auto* sub = new QLabel(subtitle);
  sub->setObjectName("report_intro_subtitle");
  sub->setWordWrap(true);
  PosTheme::thai(Qt::white, 13, 400, 1.5).applyTo(sub);
  texts->addWidget(heading);
  texts->addWidget(sub);
  row->addLayout(texts, 1);
  return content;
}

}  // namespace

// The unit rectangle is there just to obtain a gradient whose colour stops can be read; its
// geometry is not passed on.
ReportIntro::ReportIntro(const QString& title, const QString& subtitle, const std::string& icon, QWidget* parent)
    : PosGradientSurface(introContent(title, subtitle, icon), QMargins(18, 18, 18, 18), 18,
                         PosTheme::headerGradient(QRectF(0, 0, 1, 1)).stops(), parent) {
  setObjectName("report_intro");
}

}  // namespace tamberlo
