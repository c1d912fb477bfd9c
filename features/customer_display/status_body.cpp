/*
 * Builds the widget trees for the modes whose screen needs no memory of the last one. The builders
 * keep no pointer to what they return, so the caller must place the body in a layout or delete it.
 * Layouts adopt the labels, tiles and icons added to them, so deleting the body frees the tree.
 * Multi-line messages are read by position through splitLines.
 */
#include "features/customer_display/status_body.hpp"

#include <QLabel>
#include <QVBoxLayout>
#include <sstream>
#include <vector>

#include "core/format/display_money.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/customer_display/display_label.hpp"
#include "features/customer_display/qr_tile.hpp"
#include "features/customer_display/shop_logo.hpp"
#include "services/payments/promptpay_qr.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr QRgb kNavy = 0xFF1A2340;
constexpr QRgb kLineGreen = 0xFF06C755;
const QColor kSoftWhite(255, 255, 255, 204);

QWidget* column(QVBoxLayout** layout, int spacing = 0) {
  auto* body = new QWidget;
  *layout = new QVBoxLayout(body);
  (*layout)->setContentsMargins(0, 0, 0, 0);
  (*layout)->setSpacing(spacing);
  return body;
}

// Keeps the empty piece after a final newline, which getline alone drops: "a\n" gives "a" and "".
// An empty text gives one empty line, so the result has at least one entry and front() is valid
// for callers.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line, '\n');) lines.push_back(line);
  if (!text.empty() && text.back() == '\n') lines.emplace_back();
  if (text.empty()) lines.emplace_back();
  return lines;
}

QWidget* card(const char* name, QRgb colour, int radius) {
  auto* frame = new QWidget;
  frame->setObjectName(name);
  frame->setAttribute(Qt::WA_StyledBackground);
  setPosBoxLook(frame, posPanelLook(colour, radius));
  return frame;
}

}  // namespace

QWidget* shoppingBody(const AssetBundle& assets, const std::optional<ShopSettings::Bytes>& logo) {
  QVBoxLayout* layout;
  QWidget* body = column(&layout, 18);
  layout->addWidget(new ShopLogo(assets, logo, 96), 0, Qt::AlignHCenter);
  layout->addWidget(displayLabel(QString("กำลังเลือกซื้อสินค้า"), PosTheme::thai(Qt::white, 28, 700)));
  return body;
}

QWidget* promptPayBody(const CustomerDisplaySnapshot& snapshot) {
  QVBoxLayout* layout;
  QWidget* body = column(&layout);
  const std::string payload = trimWhitespace(snapshot.promptPayPayload.value_or(""));
  // A payload that is missing or only whitespace leaves an empty label in place of the tile, above
  // the caption.
  if (payload.empty()) {
    layout->addWidget(displayLabel(QString(), PosTheme::thai(Qt::white, 22)));
  } else {
    QLabel* tile = makeQrTile();
    setQrTilePicture(tile, PromptPayQr::toPng(payload));
    layout->addWidget(tile, 0, Qt::AlignHCenter);
  }
  layout->addSpacing(18);
  layout->addWidget(
      displayLabel(snapshot.message.value_or("กรุณาสแกนชำระ"), PosTheme::thai(Qt::white, 22, 700), "promptpay_caption"));
  return body;
}

QWidget* lineFriendBody(const CustomerDisplaySnapshot& snapshot) {
  QWidget* body = card("line_friend_card", pos_colors::kWhite, 16);
  // A width below Qt's default maximum is what StatusPanel::place looks for to centre the card
  // instead of stretching it.
  body->setFixedWidth(260);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(12);
  layout->addWidget(new MaterialIconView("chat_bubble", QColor::fromRgba(kLineGreen), 56), 0, Qt::AlignHCenter);
  layout->addWidget(
      displayLabel(snapshot.message.value_or("เพิ่มเพื่อน LINE"), PosTheme::thai(QColor::fromRgba(kNavy), 20, 700)));
  // The link travels in the PromptPay payload field; without one the card ends at the caption.
  if (const std::string link = snapshot.promptPayPayload.value_or(""); !link.empty()) {
    QLabel* linkLabel = displayLabel(link, PosTheme::thai(QColor::fromRgba(kNavy), 13), "line_friend_link");
    linkLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(linkLabel);
  }
  return body;
}

QWidget* coPaymentBody(const CustomerDisplaySnapshot& snapshot) {
  QWidget* body = card("co_payment_card", pos_colors::kPage, 20);
  // A limit, not a fixed width: the card may be narrower on a small panel, and place() still
  // centres it.
  body->setMaximumWidth(500);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(14);
  const QColor navy = QColor::fromRgba(kNavy);
  layout->addWidget(displayLabel(QString("ไทยช่วยไทย 60:40"), PosTheme::thai(navy, 24, 700)));
  const std::vector<std::string> lines = splitLines(snapshot.message.value_or(""));
  if (lines.size() < 4) return body;
  QWidget* share = card("co_payment_share", pos_colors::kBrand, 18);
  auto* shareLayout = new QVBoxLayout(share);
  shareLayout->setContentsMargins(20, 14, 20, 14);
  shareLayout->addWidget(displayLabel(QString("คุณต้องเติมอีก"), PosTheme::thai(kSoftWhite, 18)));
  const std::string& customer = lines[2];
  // The amount is what follows the last ": ", so "Share: 40.00" gives "40.00"; the 2 skips the
  // colon and the space. Without that pair the entire line is shown.
  const size_t colon = customer.rfind(": ");
  const std::string amount = colon == std::string::npos ? customer : customer.substr(colon + 2);
  shareLayout->addWidget(displayLabel(amount, PosTheme::thai(Qt::white, 34, 700), "co_payment_customer_share"));
  layout->addWidget(share);
  // Index 0 and whatever follows the fourth line are left out.
  for (size_t i = 1; i <= 3; ++i) layout->addWidget(displayLabel(lines[i], PosTheme::thai(navy, 20)));
  return body;
}

QWidget* calculatorBody(const CustomerDisplaySnapshot& snapshot) {
  QVBoxLayout* layout;
  QWidget* body = column(&layout, 12);
  layout->addWidget(new MaterialIconView("calculate", Qt::white, 64), 0, Qt::AlignHCenter);
  if (snapshot.message && !snapshot.message->empty()) {
    layout->addWidget(displayLabel(*snapshot.message, PosTheme::thai(kSoftWhite, 22)));
  }
  layout->addWidget(
      displayLabel(formatDisplayMoney(snapshot.totalHint), PosTheme::thai(Qt::white, 56, 900), "calculator_total"));
  return body;
}

QWidget* serviceBody(const CustomerDisplaySnapshot& snapshot) {
  const std::vector<std::string> lines = splitLines(snapshot.message.value_or("บริการหน้าร้าน"));
  std::string title = trimWhitespace(lines.front());
  // value_or covers a missing message; this covers one whose first line is blank, and its later
  // lines still show as detail.
  if (title.empty()) title = "บริการหน้าร้าน";
  std::string detail;
  // Newlines go between the joined lines but not in front. The trim then empties a detail made
  // only of blank lines, and its label is left out.
  for (size_t i = 1; i < lines.size(); ++i) detail += (i > 1 ? "\n" : "") + lines[i];
  detail = trimWhitespace(detail);
  QVBoxLayout* layout;
  QWidget* body = column(&layout, 12);
  layout->addWidget(new MaterialIconView("work", Qt::white, 64), 0, Qt::AlignHCenter);
  layout->addWidget(displayLabel(title, PosTheme::thai(Qt::white, 28, 700), "service_title"));
  if (!detail.empty())
    layout->addWidget(displayLabel(detail, PosTheme::thai(kSoftWhite, 20, 400, 1.35), "service_detail"));
  // A promoTotal that is set wins even when it is 0; totalHint serves only when it is absent.
  layout->addWidget(displayLabel(formatDisplayMoney(snapshot.promoTotal.value_or(snapshot.totalHint)),
                                 PosTheme::thai(Qt::white, 56, 900), "service_amount"));
  if (snapshot.lines.empty()) {
    layout->addWidget(displayLabel(QString("เลือกรายการที่แคชเชียร์"), PosTheme::thai(kSoftWhite, 18)));
  }
  return body;
}

QWidget* transferWaitBody() {
  return displayLabel(QString("รอข้อมูลจากจอร้าน"), PosTheme::thai(Qt::white, 22, 700), "transfer_waiting");
}

}  // namespace tamberlo
