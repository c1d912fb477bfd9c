/*
 * Builds a white card with a heading, a hint, a QR code, the link as text and a close button,
 * stacked in a column inside a scroll area. The link is turned into a picture once, in the
 * constructor, so another link needs another card. The card does not close itself: a click runs
 * the callback it was given. naturalHeight measures the column rather than the scroll area, which
 * lets the owner size the card so that it scrolls only when it must.
 */
#include "features/customer_display/member_join_qr_card.hpp"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "services/payments/promptpay_qr.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr int kMaxWidth = 440;
constexpr int kCodeSide = 280;

QLabel* centredLabel(const QString& text, const PosTextStyle& style) {
  auto* label = new PosWrappedLabel(text);
  label->setAlignment(Qt::AlignCenter);
  style.applyTo(label);
  return label;
}

// Encodes the link and fits the picture to the label's 280 px square. Fast scaling takes the
// nearest pixel and so keeps the module edges hard, where smoothing would blend them into grey. If
// the PNG does not load, the pixmap stays null and the label blank.
QPixmap codePicture(const std::string& link) {
  const auto png = PromptPayQr::toPng(link, 600);
  QPixmap picture;
  picture.loadFromData(png.data(), static_cast<uint>(png.size()), "PNG");
  return picture.scaled(kCodeSide, kCodeSide, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace

int MemberJoinQrCard::naturalHeight(int width) const {
  // Wrapped text grows taller as the width shrinks, so the layout is asked for its height at that
  // width; the size hint serves only when no item depends on width.
  QLayout* layout = content_->layout();
  return layout->hasHeightForWidth() ? layout->heightForWidth(width) : layout->sizeHint().height();
}

MemberJoinQrCard::MemberJoinQrCard(const std::string& link, std::function<void()> onClose, QWidget* parent)
    : QFrame(parent) {
  setObjectName("member_join_qr_card");
  setMaximumWidth(kMaxWidth);
  setPosBoxLook(this, posPanelLook(pos_colors::kWhite, 16));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the content follow the card's width, so that its labels wrap to the card instead of
  // keeping a width of their own.
  scroll->setWidgetResizable(true);
  setPosScrollTransparent(scroll);
  scroll->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget;
  content->setObjectName("member_join_qr_content");
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);
  const QColor ink = pos_colors::color(pos_colors::kInk);
  column->addWidget(centredLabel("สมัครสมาชิกร้าน", PosTheme::thai(ink, 24, 800)));
  column->addWidget(centredLabel("สแกนด้วยมือถือเพื่อสมัครและบันทึกรูปบัตรสมาชิก", PosTheme::thai(ink, 15)));
  code_ = new QLabel;
  code_->setObjectName("member_join_qr_code");
  code_->setFixedSize(kCodeSide, kCodeSide);
  code_->setPixmap(codePicture(link));
  column->addWidget(code_, 0, Qt::AlignHCenter);
  auto* linkLabel =
      centredLabel(QString::fromStdString(link), PosTheme::thai(pos_colors::color(pos_colors::kSlate), 13));
  linkLabel->setObjectName("member_join_qr_link");
  column->addWidget(linkLabel);
  close_ = makePosButton(PosButtonKind::filled, kCloseText);
  // The callback is moved into the connection and lives as long as it does. An empty one is
  // allowed and makes the button do nothing.
  connect(close_, &QPushButton::clicked, this, [onClose = std::move(onClose)] {
    if (onClose) onClose();
  });
  column->addWidget(close_);
  // Set once the column is complete; the scroll area then owns the content, and content_ only
  // points at it.
  scroll->setWidget(content);
  outer->addWidget(scroll);
  content_ = content;
}

}  // namespace tamberlo
