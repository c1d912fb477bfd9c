/*
 * Builds a report's banner and the icon square that other report parts use too. The banner's
 * content, icon beside title over subtitle, is put together by a free function and handed to the
 * gradient surface, which paints behind it. The icon square looks its glyph up by name and paints
 * fill and icon itself.
 */
#include "features/admin/reports/parts/report_intro.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/icons/material_icons.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

namespace {

// Painted by hand: a style sheet here would restyle the whole card it sits
// in each time a page puts the card in place.
class ReportIconBox : public QWidget {
 public:
  ReportIconBox(QIcon icon, QColor fill, int box, int iconSize)
      : icon_(std::move(icon)), fill_(fill), iconSize_(iconSize) {
    setFixedSize(box, box);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A fully transparent fill skips the square and leaves the bare icon, as the report panel's
    // heading uses it.
    if (fill_.alpha() > 0) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(fill_);
      // The corner follows the size: a 48 px box gets a radius of 12, and a 28 px icon in it
      // starts at (48 - 28) / 2 = 10.
      const int radius = width() / 4;
      painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    const int left = (width() - iconSize_) / 2;
    const int top = (height() - iconSize_) / 2;
    icon_.paint(&painter, QRect(left, top, iconSize_, iconSize_));
  }

 private:
  QIcon icon_;
  QColor fill_;
  int iconSize_;
};

}  // namespace

// An unknown name gives an empty icon: the box keeps its size and fill, so the layout around it
// does not shift.
QWidget* reportIconBox(const std::string& icon, QColor color, QColor fill, int box, int iconSize) {
  const std::optional<MaterialIcon> glyph = MaterialIcon::find(icon);
  return new ReportIconBox(glyph ? materialIcon(*glyph, color, iconSize) : QIcon(), fill, box, iconSize);
}

namespace {

QWidget* introContent(const QString& title, const QString& subtitle, const std::string& icon) {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(14);
  row->addWidget(reportIconBox(icon, Qt::white, QColor(255, 255, 255, 56), 48, 28), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  auto* heading = new PosWrappedLabel(title);
  heading->setObjectName("report_intro_title");
  PosTheme::thai(Qt::white, 22, 800).applyTo(heading);
  auto* sub = new PosWrappedLabel(subtitle);
  sub->setObjectName("report_intro_subtitle");
  PosTheme::thai(Qt::white, 13, 400, 1.5).applyTo(sub);
  texts->addWidget(heading);
  texts->addWidget(sub);
  row->addLayout(texts, 1);
  return content;
}

}  // namespace

// The content is made before the base class exists, so introContent() cannot be a method using
// this object. The unit rectangle serves just to get a gradient whose colour stops are taken; its
// geometry is not passed on.
ReportIntro::ReportIntro(const QString& title, const QString& subtitle, const std::string& icon, QWidget* parent)
    : PosGradientSurface(introContent(title, subtitle, icon), QMargins(18, 18, 18, 18), 18,
                         PosTheme::headerGradient(QRectF(0, 0, 1, 1)).stops(), parent) {
  setObjectName("report_intro");
}

}  // namespace tamberlo
