/*
 * Frames content made by the caller: a heading row with icon, title and optional subtitle goes
 * above it in one column. The look is set on the frame itself, and the icon comes from the
 * banner's helper with a transparent fill, so no square is painted.
 */
#include "features/admin/reports/parts/report_panel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "features/admin/reports/parts/report_intro.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

ReportPanel::ReportPanel(const QString& title, std::optional<QString> subtitle, const std::string& icon,
                         QWidget* content, QWidget* parent)
    : QFrame(parent), content_(content) {
  setObjectName("report_panel");
  setPosBoxLook(this, posCardLook(16));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 14, 16, 16);
  column->setSpacing(10);
  auto* heading = new QHBoxLayout;
  heading->setSpacing(10);
  heading->addWidget(reportIconBox(icon, pos_colors::color(pos_colors::kBrand), Qt::transparent, 24, 22));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = new PosWrappedLabel(title);
  name->setObjectName("report_panel_title");
  PosTheme::thai(pos_colors::color(pos_colors::kInk), 16, 700).applyTo(name);
  texts->addWidget(name);
  // Without a subtitle no label is made and subtitle_ stays null, so users of subtitleLabel() have
  // to check it.
  if (subtitle) {
    subtitle_ = new PosWrappedLabel(*subtitle);
    subtitle_->setObjectName("report_panel_subtitle");
    PosTheme::thai(pos_colors::color(pos_colors::kSlate), 12).applyTo(subtitle_);
    texts->addWidget(subtitle_);
  }
  heading->addLayout(texts, 1);
  column->addLayout(heading);
  // Adding the content to the layout makes it a child of this panel, which then deletes it.
  column->addWidget(content_);
}

}  // namespace tamberlo
