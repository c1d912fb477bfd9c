/*
 * Builds a page with a member's phone and three tiles, and closes it with the word of the tile
 * that was tapped. actionBody() lays out the tiles, and each one pops its word through the
 * navigator; AdminMembersPage::openMember() receives it and starts the matching step. The page
 * changes no member itself.
 */
#include "features/admin/members/member_action_page.hpp"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/format/display_money.hpp"
#include "domain/models/members/member_barcode.hpp"
#include "features/admin/members/member_page_texts.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_record_tile.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// result serves twice: it is the word the page pops with and the end of the object name, so
// "credit" gives "member_action_credit". The navigator is looked up at the tap, because the page
// is not pushed yet when its constructor builds the tiles. Without a navigator the tap does
// nothing.
QWidget* actionTile(QWidget* page, MaterialIcon glyph, const QString& title, const QString& subtitle,
                    const std::string& result) {
  auto* icon = new QLabel;
  icon->setFixedSize(44, 44);
  icon->setAlignment(Qt::AlignCenter);
  setPosBoxLook(icon, posPanelLook(pos_colors::kBrandPale, 22));
  icon->setPixmap(materialIconPixmap(glyph, pos_colors::color(pos_colors::kBrand), 22));
  auto* chevron = new MaterialIconView(MaterialIcon("chevron_right"), pos_colors::color(pos_colors::kSlate), 24);
  auto* tile = new PosRecordTile({.leading = icon,
                                  .title = PosRecordTile::titleText(title),
                                  .subtitle = PosRecordTile::subtitleText(subtitle),
                                  .trailing = chevron,
                                  .onTap = [page, result] {
                                    if (PosNavigator* navigator = PosNavigator::of(page)) navigator->pop(result);
                                  }});
  tile->setObjectName(qs("member_action_" + result));
  tile->setMinimumHeight(80);
  return tile;
}

// page is passed on to the tiles only for their tap handlers. The figures go into the subtitles as
// plain text, with no listener behind them.
QWidget* actionBody(QWidget* page, const Member& member) {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(12);
  auto* phone = new QLabel(qs(member.phone));
  PosTheme::thai(QColor::fromRgba(pos_colors::kSlate), 15, 700).applyTo(phone);
  layout->addWidget(phone);
  // Worked out from the phone, so a code can be shown before a barcode has been stored for the
  // member.
  const std::string code = MemberBarcode::phoneCode(member.phone);
  layout->addWidget(
      actionTile(page, MaterialIcon("star"), "แต้มสะสม", qs("แต้มปัจจุบัน " + std::to_string(member.points)), "points"));
  layout->addWidget(actionTile(page, MaterialIcon("account_balance_wallet"), "เงินเซนต์",
                               qs("ยอดคงเหลือ " + formatDisplayMoney(member.creditBalance) + " บาท"), "credit"));
  layout->addWidget(
      actionTile(page, MaterialIcon("badge"), "พิมพ์บัตรสมาชิก", qs("บาร์โค้ด " + code + " · ยิงที่หน้าขายได้"), "card"));
  layout->addStretch(1);
  return body;
}

}  // namespace

MemberActionPage::MemberActionPage(const Member& member, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar(qs(memberDisplayName(member))), new QWidget, parent) {
  setObjectName("member_action_page");
  setBackground(QColor::fromRgba(pos_colors::kPage));
  auto* holder = new QVBoxLayout(body());
  holder->setContentsMargins(0, 0, 0, 0);
  holder->addWidget(actionBody(this, member));
}

}  // namespace tamberlo
