/*
 * Fills a card frame with a centred column made of an icon, a heading put together from the
 * feature's title, and two body paragraphs. Everything happens in the constructor, and nothing
 * changes afterwards.
 */
#include "ui/notices/demo_feature_notice.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/icons/material_icons.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// The label is returned without a parent; the caller must add it to a layout, which hands it to
// the frame for deletion.
QLabel* centred(const QString& text, const PosTextStyle& style) {
  auto* label = new PosWrappedLabel(text);
  label->setAlignment(Qt::AlignHCenter);
  style.applyTo(label);
  return label;
}

}  // namespace

DemoFeatureNotice::DemoFeatureNotice(const QString& featureTitle, QWidget* parent) : QFrame(parent) {
  setProperty("posKind", "card");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  // With no default spacing, the addSpacing calls below make up the gaps: 16 under the icon and 12
  // between the texts.
  layout->setSpacing(0);
  auto* icon = new QLabel;
  icon->setPixmap(materialIconPixmap("science", QColor::fromRgba(0xFFC82025), 40));
  icon->setAlignment(Qt::AlignHCenter);
  layout->addWidget(icon);
  layout->addSpacing(16);
  layout->addWidget(centred(featureTitle + " · ดูได้ในร้านจริง", PosTheme::textStyle(PosTextRole::titleMedium)));
  layout->addSpacing(12);
  const PosTextStyle body = PosTheme::textStyle(PosTextRole::bodyMedium);
  layout->addWidget(centred("ร้านเดโม่ทดลองขายและดูรายงานได้ แต่ไม่เชื่อมบริการภายนอก ไม่รับเงินจริง และไม่ส่งข้อมูลให้ผู้อื่น", body));
  layout->addSpacing(12);
  layout->addWidget(centred("ทดลองชำระด้วยเงินสด สินค้า สต็อก สมาชิก และรายงานได้ตามปกติ", body));
}

}  // namespace tamberlo
