/*
 * Shows the member controls of the bill in one wrapping row. The constructor builds every control
 * once; afterwards show() only switches visibility, texts and the enabled state from the view.
 * show() and setNarrow() both end in fitLabel(), which sizes the chip's text for the current width
 * mode. Clicks leave through the stored actions, so a picked or cleared member appears here only
 * with the next show().
 */
#include "features/till/pay/pay_member_wrap.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_text_style.hpp"

namespace tamberlo {
namespace {

// With 40 high the pill's ends have a radius of 20, and the 28 avatar sits 6 from the top and
// bottom.
constexpr int kButtonHeight = 40;

// A rounded pill: a person avatar, the label and a delete icon. A tap
// anywhere but the icon picks another member.
class MemberChip : public QWidget {
 public:
  MemberChip(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kButtonHeight);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(pos_colors::color(pos_colors::kLine), 1));
    painter.setBrush(pos_colors::color(pos_colors::kBrandPale));
    // The half-pixel inset centres the 1 px pen inside the widget, so the outline is not clipped
    // at the edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    const QRectF avatar(6, (height() - 28) / 2.0, 28, 28);
    painter.setPen(Qt::NoPen);
    painter.setBrush(pos_colors::color(pos_colors::kBrand));
    painter.drawEllipse(avatar);
    paintMaterialIcon(painter, "person", avatar.adjusted(6, 6, -6, -6), Qt::white);
  }
  // Acts on release and only inside the chip, so a press dragged off the chip is cancelled.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

QPushButton* outlined(const QString& text, MaterialIcon icon, QWidget* parent) {
  auto* button = makePosButton(PosButtonKind::outlined, text, parent);
  button->setIcon(materialIcon(icon, pos_colors::color(pos_colors::kInk), 18));
  setPosButtonCompact(button);
  return button;
}

}  // namespace

PayMemberWrap::PayMemberWrap(PaySheetActions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions)) {
  auto* wrap = new WrapLayout(this, 8, 8);
  wrap->setContentsMargins(0, 0, 0, 0);
  member_ = outlined("สมาชิก", "person", this);
  member_->setObjectName("pay_member_button");
  setPosButtonCompact(member_, 168);
  connect(member_, &QPushButton::clicked, this, [this] { actions_.pickMember(); });
  wrap->addWidget(member_);

  chip_ = new MemberChip([this] { actions_.pickMember(); }, this);
  chip_->setObjectName("pay_member_chip");
  auto* row = new QHBoxLayout(chip_);
  // The avatar is painted, not laid out, and ends at 6 + 28 = 34. The left margin of 40 keeps the
  // label 6 clear of it.
  row->setContentsMargins(40, 0, 4, 0);
  row->setSpacing(4);
  chipLabel_ = new ElidedLabel({}, 1, chip_);
  PosTextStyle{.color = pos_colors::color(pos_colors::kInk), .pixelSize = 14, .weight = 600}.applyTo(chipLabel_);
  // Lets taps on the text fall through to the chip, which handles them as its own.
  chipLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(chipLabel_, 1, Qt::AlignVCenter);
  auto* clear =
      makePosIconButton(materialIcon("close", pos_colors::color(pos_colors::kSlate), 18), "เอาสมาชิกออก", chip_);
  clear->setObjectName("pay_member_clear");
  setPosIconButtonSide(clear, 30, 18);
  connect(clear, &QToolButton::clicked, this, [this] { actions_.clearMember(); });
  row->addWidget(clear, 0, Qt::AlignVCenter);
  wrap->addWidget(chip_);

  print_ = outlined("พิมพ์บัตรสมาชิก", "print", this);
  print_->setObjectName("pay_print_member_card");
  connect(print_, &QPushButton::clicked, this, [this] { actions_.printMemberCard(); });
  wrap->addWidget(print_);

  join_ = outlined("QR สมัครสมาชิก", "qr_code", this);
  join_->setObjectName("pay_member_join_qr");
  connect(join_, &QPushButton::clicked, this, [this] { actions_.showMemberJoinQr(); });
  wrap->addWidget(join_);
}

QString PayMemberWrap::chipText() const { return chipLabel_->text(); }

// Returns early when the mode is unchanged, so repeated calls during a resize cause no new layout.
void PayMemberWrap::setNarrow(bool narrow) {
  if (narrow == narrow_) return;
  narrow_ = narrow;
  fitLabel();
}

// Fixes the label to its text width plus 2, capped at 280, or 200 when narrow. A text 240 wide
// gets 242 normally and 200 when narrow.
void PayMemberWrap::fitLabel() {
  const int most = narrow_ ? 200 : 280;
  const int wanted = chipLabel_->fontMetrics().horizontalAdvance(chipLabel_->text()) + 2;
  chipLabel_->setFixedWidth(std::min(most, wanted));
  updateGeometry();
}

void PayMemberWrap::show(const PaySheetView& view) {
  const bool attached = view.hasMember();
  member_->setVisible(!attached);
  chip_->setVisible(attached);
  chipLabel_->setText(QString::fromStdString(view.memberLabel()));
  // Must follow setText(), because the width is measured from the label's current text.
  fitLabel();
  // Follows the member record and not the attached flag, so the chip can show without the print
  // button.
  print_->setVisible(view.memberRecord);
  print_->setText(view.printingCard ? "กำลังพิมพ์..." : "พิมพ์บัตรสมาชิก");
  print_->setEnabled(!view.busy && !view.printingCard);
  updateGeometry();
}

}  // namespace tamberlo
