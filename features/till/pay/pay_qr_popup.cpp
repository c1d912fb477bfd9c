/*
 * Builds the dialog that shows a payment QR with its heading, hint, amount and payee.
 * showPayQrPopup hands the content to a factory that makes one QrPopup for the dialog's route, and
 * the card lays everything out in its constructor, so later changes to the content don't reach it.
 * The texts are chosen by the content's own methods from its flags, label and name. Both closing
 * buttons end in closeRouteOf, which completes the future the caller waits on.
 */
#include "features/till/pay/pay_qr_popup.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/format/display_money.hpp"
#include "services/payments/promptpay_qr.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_text_style.hpp"

namespace tamberlo {
namespace {

constexpr int kPopupMaxWidth = 420;
constexpr int kQrBox = 280;

// Closes the route that holds the widget, not simply whatever is on top. If another route was
// opened above it, the popup's route is taken out from below and the upper one stays. Outside a
// navigator or route nothing happens.
void closeRouteOf(QWidget* widget) {
  PosNavigator* navigator = PosNavigator::of(widget);
  PosRoute* route = PosNavigator::routeOf(widget);
  if (!navigator || !route) return;
  if (navigator->top() == route) {
    navigator->pop();
  } else {
    navigator->remove(route);
  }
}

// The white rounded card of the popup.
class QrPopup : public QWidget {
 public:
  explicit QrPopup(const PayQrPopupContent& content) {
    setObjectName("pay_qr_popup");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    // A small QR of its own serves as the QR icon.
    const Bytes mark = PromptPayQr::toPng("QR", 64);
    QPixmap markPixmap;
    markPixmap.loadFromData(mark.data(), static_cast<uint>(mark.size()));
    // Scaled without smoothing, so the modules of the small mark keep hard edges instead of
    // blending into grey.
    icon->setPixmap(markPixmap.scaled(24, 24, Qt::KeepAspectRatio, Qt::FastTransformation));
    header->addWidget(icon);
    auto* title = new QLabel(qs(content.title()), this);
    title->setObjectName("pay_qr_title");
    PosTextStyle{.color = pos_colors::color(pos_colors::kInk), .pixelSize = 18, .weight = 700}.applyTo(title);
    header->addWidget(title, 1);
    auto* close = makePosIconButton(materialIcon("close", pos_colors::color(pos_colors::kInk)), "ปิด", this);
    connect(close, &QToolButton::clicked, this, [this] { closeRouteOf(this); });
    header->addWidget(close);
    column->addLayout(header);

    auto* hint = new PosWrappedLabel(qs(content.hint()), this);
    PosTextStyle{.color = pos_colors::color(pos_colors::kSlate), .pixelSize = 14}.applyTo(hint);
    column->addWidget(hint);

    auto* picture = new QLabel(this);
    picture->setObjectName("pay_qr_image");
    QPixmap qr;
    qr.loadFromData(content.png.data(), static_cast<uint>(content.png.size()));
    // Fitted into the square with its proportions kept, so a 300 by 400 picture becomes 210 by 280
    // and is centred by the label. The fixed size holds the space even when the bytes don't
    // decode.
    picture->setPixmap(qr.scaled(kQrBox, kQrBox, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setFixedSize(kQrBox, kQrBox);
    picture->setAlignment(Qt::AlignCenter);
    column->addWidget(picture, 0, Qt::AlignHCenter);

    auto* amount = new QLabel(qs(formatDisplayMoney(content.amount)), this);
    amount->setObjectName("pay_qr_amount");
    amount->setAlignment(Qt::AlignCenter);
    PosTextStyle{.color = pos_colors::color(pos_colors::kBrand), .pixelSize = 34, .weight = 800}.applyTo(amount);
    column->addWidget(amount);

    auto* payee = new PosWrappedLabel(qs(content.payee()), this);
    payee->setAlignment(Qt::AlignCenter);
    PosTextStyle{.color = pos_colors::color(pos_colors::kInk), .pixelSize = 15}.applyTo(payee);
    column->addWidget(payee);

    auto* done = makePosButton(PosButtonKind::filled, "ลูกค้าสแกนแล้ว · ปิด", this);
    done->setObjectName("pay_qr_close");
    done->setMinimumHeight(48);
    connect(done, &QPushButton::clicked, this, [this] { closeRouteOf(this); });
    column->addWidget(done);
  }

  // The width is a constant, so long hints or payee names wrap instead of widening the card; the
  // height still comes from the layout.
  QSize sizeHint() const override { return QSize(kPopupMaxWidth, QWidget::sizeHint().height()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(rect(), 20, 20);
  }
};

}  // namespace

// The two paotang flags win over the label. After them the label is compared as exact text, so
// rewording it where the content is filled also changes the heading chosen here.
std::string PayQrPopupContent::title() const {
  if (paotangImage || paotangBill) return "QR เป๋าตัง / ถุงเงิน";
  return label == "QR ร้านค้า" ? "QR รับเงินโอน" : "QR พร้อมเพย์";
}

// The image flag is tested first, so content with both flags set gets the hint about the original
// QR.
std::string PayQrPopupContent::hint() const {
  if (paotangImage) return "สแกนด้วยเป๋าตัง · ใช้ยอดตาม QR ต้นฉบับหรือกรอกยอดที่แสดง";
  if (paotangBill) return "QR Bill Payment ตามยอดบิล · ตรวจชื่อผู้รับเงินก่อนจ่าย";
  return "ให้ลูกค้าสแกนด้วยแอปธนาคาร";
}

// Without a name the label is prefixed with the PromptPay word; with one the two are joined, so
// name "A" and label "B" give "A · B".
std::string PayQrPopupContent::payee() const { return name.empty() ? "พร้อมเพย์ " + label : name + " · " + label; }

// The content is captured by value because the factory must not depend on this call's parameter
// still existing. The trailing then discards the dialog's bool, since callers only wait for the
// closing.
Future<void> showPayQrPopup(QWidget* context, PayQrPopupContent content) {
  return showFormDialog<bool>(context, [content] { return new QrPopup(content); }).then([](const auto&) {});
}

}  // namespace tamberlo
