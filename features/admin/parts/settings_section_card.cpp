/*
 * Lays out a settings section as a header row, with a badge beside title and subtitle, above an
 * optional content widget. The labels and the content are created without a parent and become the
 * card's children when the layouts take them in.
 */
#include "features/admin/parts/settings_section_card.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

constexpr QRgb kSectionBadgeBack = 0xFFFFF0F3;
constexpr QRgb kSectionBadgeInk = 0xFFC51436;
constexpr QRgb kSectionTitleInk = 0xFF000000;
// The top byte is the alpha: 0x8C is 140 of 255, about 0.55.
constexpr QRgb kSectionSubtitleInk = 0x8C000000;  // black at 55 %

QLabel* settingsSectionBadge(MaterialIcon icon) {
  auto* badge = new QLabel;
  badge->setObjectName("settings_section_badge");
  badge->setFixedSize(40, 40);
  badge->setAlignment(Qt::AlignCenter);
  // The 22 px glyph is centred in the fixed 40 px badge, leaving 9 px on each side.
  badge->setPixmap(materialIconPixmap(icon, QColor::fromRgba(kSectionBadgeInk), 22));
  setPosBoxLook(badge, posPanelLook(kSectionBadgeBack, 20));
  return badge;
}

}  // namespace

SettingsSectionCard::SettingsSectionCard(const QString& title, const QString& subtitle, MaterialIcon icon,
                                         QWidget* child, QWidget* parent)
    : QFrame(parent),
      title_(posWrappedLabel(title, 16, kSectionTitleInk, 900)),
      subtitle_(posWrappedLabel(subtitle, 12, kSectionSubtitleInk)),
      child_(child) {
  setObjectName("settings_section_card");
  // No drop shadow: a graphics effect over editable fields repaints them
  // badly; the border carries the card's edge.
  setPosBoxLook(this, posCardLook(20));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  auto* head = new QHBoxLayout;
  head->setSpacing(12);
  // Held to the top, so the badge stays level with the title when the texts wrap to more lines.
  head->addWidget(settingsSectionBadge(icon), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  title_->setObjectName("settings_section_title");
  subtitle_->setObjectName("settings_section_subtitle");
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  head->addLayout(texts, 1);
  column->addLayout(head);
  // A null child is allowed: the card then shows its header only, and child() returns null.
  if (child) column->addWidget(child);
}

}  // namespace tamberlo
