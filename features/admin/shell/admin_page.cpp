/*
 * Draws the back-office hub page: a header bar, a shop menu that sits beside the body or slides in
 * as a drawer, and a body that is either the home view with its tile cards or one embedded detail
 * widget. A change in session, permissions, ownership, shop settings or notifications runs
 * rebuild, which refreshes entries_ and layout_ and then remakes header, menus and home from them.
 * Typing in the search remakes only menus and home, and a resize does the full work only when a
 * layout flag flips. A tap on a tile or row either changes the route or, for a till function,
 * returns to the till and leaves the function pending there.
 */
#include "features/admin/shell/admin_page.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "features/admin/parts/admin_hub_tile.hpp"
#include "features/hub/till_shared_state.hpp"
#include "services/notifications/notification_store.hpp"
#include "services/notifications/store_notification_log.hpp"
#include "services/settings/shop_settings_hydration.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/fields/pos_field_box.hpp"
#include "ui/frames/pos_embedded_workspace.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/images/shop_home_logo.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// rebuildHome subtracts this width, plus 1 px for the divider, to find the room left for the home
// view.
constexpr int kSideMenuWidth = 264;
constexpr int kDrawerWidth = 304;

// Runs from the top left to the bottom right corner of the box, so the slant follows its
// proportions. Stop positions are fractions from 0 to 1.
QLinearGradient hubGradient(const QRectF& box, std::initializer_list<std::pair<double, QRgb>> stops) {
  QLinearGradient gradient(box.topLeft(), box.bottomRight());
  for (const auto& [at, color] : stops) gradient.setColorAt(at, pos_colors::color(color));
  return gradient;
}

// Plain text format matters because shop and staff names pass through here: a name holding angle
// brackets shows as typed and is not read as markup.
QLabel* hubLabel(const QString& text, int size, int weight, QRgb color) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  PosTheme::thai(pos_colors::color(color), size, weight).applyTo(label);
  return label;
}

// Scrolls a menu so that its marked row shows, each time the menu takes a
// new size: a page pushed or a window resized lays the menu out only later.
class MarkedRowReveal : public QObject {
 public:
  // The menu is the parent, so this helper goes when a rebuild deletes the menu and a new menu
  // needs a new helper. The first reveal covers a menu that already has its final size.
  MarkedRowReveal(QScrollArea* scroll, QWidget* menu) : QObject(menu), scroll_(scroll), menu_(menu) {
    menu->installEventFilter(this);
    reveal();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) reveal();
    // The filter only watches; returning true would keep the resize from the menu itself.
    return false;
  }

 private:
  void reveal() {
    // The zero timer waits for the event loop, so the rows have their new positions before the
    // scroll is computed. The menu is the timer's context object, which cancels the call if the
    // menu is deleted first, and the lambda holds copies of the pointers and not this.
    QTimer::singleShot(0, menu_, [scroll = scroll_, menu = menu_] {
      // The rows are found by base class and by the "selected" property, as AdminMenuRow declares
      // no meta object of its own to search for. The first marked row wins; with none marked the
      // scroll position stays.
      for (QAbstractButton* row : menu->findChildren<QAbstractButton*>()) {
        if (row->property("selected").toBool()) {
          // Keeps 24 px of vertical space around the row, so that it does not stick to the edge of
          // the view.
          scroll->ensureWidgetVisible(row, 0, 24);
          return;
        }
      }
    });
  }

  QScrollArea* scroll_;
  QWidget* menu_;
};

// Call it after setWidget: the helper takes the scroll area's current widget as its parent and
// event source.
void revealMarkedRow(QScrollArea* scroll) { new MarkedRowReveal(scroll, scroll->widget()); }

// A dense menu row: icon and title, drawn on the brand gradient when selected.
class AdminMenuRow : public QAbstractButton {
 public:
  // The icon name is looked up once here; if the lookup finds nothing, the row is painted without
  // an icon and the title keeps its place.
  AdminMenuRow(std::string icon, const QString& title, bool selected, QRgb ink = pos_colors::kInk)
      : icon_(MaterialIcon::find(icon)), selected_(selected), ink_(ink) {
    setText(title);
    // Published as a dynamic property because MarkedRowReveal reads it through QAbstractButton.
    setProperty("selected", selected);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  bool selected() const { return selected_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1 px taken off above and below keeps the filled shapes of neighbouring rows apart.
    const QRectF box = QRectF(rect()).adjusted(0, 1, 0, -1);
    QColor content = pos_colors::color(ink_);
    if (selected_) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(hubGradient(box, {{0, 0xFFD51D42}, {0.45, 0xFFC51436}, {1, 0xFFA90D2D}}));
      painter.drawRoundedRect(box, 12, 12);
      content = Qt::white;
    } else if (underMouse() || isDown()) {
      // Hover and press share this pale fill. A selected row never gets here, so it keeps its
      // gradient under the mouse.
      painter.setPen(Qt::NoPen);
      painter.setBrush(pos_colors::color(pos_colors::kBrandPale));
      painter.drawRoundedRect(box, 12, 12);
    }
    // Centred by height: in a 40 px row the 21 px icon starts at 9.5.
    if (icon_) paintMaterialIcon(painter, *icon_, QRectF(12, (height() - 21) / 2.0, 21, 21), content);
    painter.setPen(content);
    painter.setFont(PosTheme::thai(std::nullopt, 13, 600).font());
    // The text starts 9 px after the icon (12 + 21 + 9 = 42) and ends 8 px before the right edge:
    // a 244 px row leaves 194 px for the title, from 42 to 236.
    const QRectF textBox(42, 0, width() - 50, height());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, int(textBox.width())));
  }

 private:
  std::optional<MaterialIcon> icon_;
  bool selected_;
  QRgb ink_;
};

// The red header bar.
class AdminHeaderBar : public QWidget {
 public:
  explicit AdminHeaderBar(int height) { setFixedHeight(height); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), pos_colors::color(pos_colors::kBrand));
    painter.fillRect(rect(), hubGradient(rect(), {{0, 0xFFD51D42}, {0.42, 0xFFC51436}, {1, 0xFF980C29}}));
  }
};

// A group card of the home view: white at 72 %, 22 px corners.
class AdminGroupCard : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(pos_colors::color(pos_colors::kLine), 1));
    painter.setBrush(pos_colors::withOpacity(pos_colors::kWhite, 0.72));
    // The half pixel inset puts the 1 px outline wholly inside the widget; drawn on the bare
    // rectangle, half of it would be cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 22, 22);
  }
};

// The drawer's scrim: a tap outside the panel closes it.
class AdminDrawer : public QWidget {
 public:
  explicit AdminDrawer(std::function<void()> close, QWidget* parent) : QWidget(parent), close_(std::move(close)) {}

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 90)); }
  void mousePressEvent(QMouseEvent* event) override {
    // A press that a child ignores travels up to this widget too, so the position is checked: only
    // a point with no child under it closes the drawer.
    if (!childAt(event->position().toPoint())) close_();
  }

 private:
  std::function<void()> close_;
};

// Empties a layout for refilling. takeAt hands the item over to the caller, so each one is deleted
// here, and nested layouts are emptied first because their widgets belong to the parent widget and
// would outlive the layout. Widgets go through deleteLater, since a rebuild can start inside the
// click handler of one of them.
void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) widget->deleteLater();
    if (QLayout* inner = item->layout()) clearLayout(inner);
    delete item;
  }
}

}  // namespace

// A null detail gives the hub's home view; otherwise the given widget is embedded and the home
// members, such as search_ and cardsSlot_, are not built. The side menu and divider exist in both
// cases and are only shown or hidden later.
AdminPage::AdminPage(AdminPageServices services, QWidget* detail, QWidget* parent)
    : QWidget(parent), s_(std::move(services)), detail_(detail) {
  setObjectName("AdminPage");
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  headerSlot_ = new QVBoxLayout;
  root->addLayout(headerSlot_);
  auto* body = new QHBoxLayout;
  body->setSpacing(0);
  sideMenu_ = new QScrollArea;
  // Lets the menu take the width of the scroll area; only its height scrolls beyond the view.
  static_cast<QScrollArea*>(sideMenu_)->setWidgetResizable(true);
  static_cast<QScrollArea*>(sideMenu_)->setFrameShape(QFrame::NoFrame);
  sideMenu_->setFixedWidth(kSideMenuWidth);
  divider_ = new QWidget;
  divider_->setFixedWidth(1);
  divider_->setAutoFillBackground(true);
  divider_->setPalette(QPalette(pos_colors::color(pos_colors::kLine)));
  body->addWidget(sideMenu_);
  body->addWidget(divider_);
  body->addWidget(detail ? new PosEmbeddedWorkspace(detail) : buildHome(), 1);
  root->addLayout(body, 1);

  // A child of the page but in no layout, so it can lie over header and body; openDrawer sets its
  // geometry. It must exist before rebuild, which asks whether it is visible.
  drawer_ = new AdminDrawer([this] { closeDrawer(); }, this);
  drawer_->hide();
  watch();
  rebuild();
}

AdminPage::~AdminPage() = default;

// Each source leads to the same full rebuild, so no listener has to know which parts depend on it.
// The handles are kept in watches_ for as long as the page lives.
void AdminPage::watch() {
  auto changed = [this] { rebuild(); };
  watches_.push_back(s_.shared.sessionProvider.listen([changed](const auto&) { changed(); }));
  watches_.push_back(s_.access.permissions.listen([changed](const auto&) { changed(); }));
  watches_.push_back(s_.access.isShopOwner.listen([changed](const auto&) { changed(); }));
  watches_.push_back(s_.shared.shopSettingsProvider.listen([changed](const auto&) { changed(); }));
  watches_.push_back(s_.notifications.listen(changed));
}

AdminHubLayout AdminPage::layoutNow() const { return adminHubLayout(width(), height()); }

// The order counts: entries_ and layout_ are set first because the three steps below read them and
// do not compute them again. Without a session the unread count is 0.
void AdminPage::rebuild() {
  const auto& session = s_.shared.sessionProvider.value();
  const int unread = session ? s_.notifications.unreadCount(session->storeId) : 0;
  entries_ = adminHubEntries(s_.access.permissions.value(), s_.access.isShopOwner.value(), unread);
  layout_ = layoutNow();
  rebuildHeader();
  rebuildMenus();
  rebuildHome();
}

// Throws away the old bar and builds a new one from layout_ and the session, so layout_ must be
// set before the call. Child pointers kept from the old bar, such as backToHub_, are replaced here
// as well.
void AdminPage::rebuildHeader() {
  clearLayout(headerSlot_);
  const AdminHubLayout layout = *layout_;
  const auto& session = s_.shared.sessionProvider.value();
  const int titleSize = layout.wide ? 17 : 15;
  // Room for the shop id line, 1.35 * 11 + 4 = 18.85 px; without a session that line is not added
  // and takes no height.
  const double idLine = session ? 1.35 * 11 + 4 : 0;
  // Title line, id line and 16 px of padding, but at least 68. A wide header with a session needs
  // 23.8 + 18.85 + 16 = 58.65, rounded up to 59, so the bar is 68 high.
  auto* bar = new AdminHeaderBar(std::max(68, int(std::ceil(1.4 * titleSize + idLine + 16))));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(layout.wide ? 20 : 12, 0, layout.wide ? 20 : 12, 0);
  row->setSpacing(0);
  if (detail_) {
    // A pushed page goes back to the hub beneath it.
    backToHub_ = new QToolButton;
    backToHub_->setObjectName("admin_back");
    backToHub_->setToolTip("กลับ");
    backToHub_->setIcon(materialIcon("chevron_left", Qt::white, 26));
    backToHub_->setIconSize({26, 26});
    backToHub_->setAutoRaise(true);
    backToHub_->setCursor(Qt::PointingHandCursor);
    // The first rebuild runs in the constructor, when the page may not yet sit in a route;
    // showEvent asks again.
    backToHub_->setVisible(pushedOverHub());
    connect(backToHub_, &QToolButton::clicked, this, [this] {
      if (PosNavigator* navigator = PosNavigator::of(this)) navigator->maybePop();
    });
    row->addWidget(backToHub_);
  }
  // The drawer button stands in for the side menu, so exactly one of the two ways to the menu is
  // offered.
  if (!layout.sideMenu) {
    auto* menu = new QToolButton;
    menu->setObjectName("shop_menu_button");
    menu->setToolTip("เมนูร้าน");
    menu->setIcon(materialIcon("grid_view", Qt::white, 24));
    menu->setIconSize({24, 24});
    menu->setAutoRaise(true);
    menu->setCursor(Qt::PointingHandCursor);
    connect(menu, &QToolButton::clicked, this, [this] { openDrawer(); });
    row->addWidget(menu);
    row->addSpacing(6);
  }
  if (layout.logoShown) {
    row->addWidget(new ShopHomeLogo(
        shopLogoSource(s_.shared.sessionProvider, s_.shared.shopSettingsProvider), [this] { returnToTill(); },
        layout.wide ? 44 : 38, 14, 24));
  }
  row->addSpacing(layout.wide ? 14 : 8);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(4);
  const QString name =
      session ? QString::fromStdString(activeShopHeaderName(s_.shared.shopSettingsProvider.value(), *session))
              : "จัดการร้าน";
  auto* nameLabel = hubLabel(name, titleSize, 800, pos_colors::kWhite);
  nameLabel->setObjectName("active_shop_header_name");
  nameLabel->setMinimumWidth(40);
  // With the Ignored policy a long shop name cannot force the header, and so the window, to grow.
  // The label takes what is left and cuts the name; the tooltip below holds it in full.
  nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  titles->addStretch();
  titles->addWidget(nameLabel);
  QString tooltip = name;
  if (session) {
    auto* code = hubLabel("รหัสร้าน " + QString::fromStdString(session->storeId), 11, 400, pos_colors::kWhite);
    code->setObjectName("active_shop_header_id");
    titles->addWidget(code);
    tooltip += " · รหัสร้าน " + QString::fromStdString(session->storeId);
  }
  titles->addStretch();
  nameLabel->setToolTip(tooltip);
  row->addLayout(titles, 1);
  if (layout.roomyHeader) {
    row->addWidget(hubLabel(session && session->isAdmin ? "ผู้ดูแลร้าน" : "พนักงานร้าน", 13, 600, pos_colors::kWhite));
    row->addSpacing(12);
    const QString staffName = session ? QString::fromStdString(session->staffName) : QString();
    // Shows the first character of the staff name, or a fixed letter when there is no session or
    // the name is empty.
    auto* avatar = hubLabel(staffName.isEmpty() ? "พ" : staffName.left(1), 15, 800, pos_colors::kBrand);
    avatar->setObjectName("admin_header_avatar");
    avatar->setFixedSize(36, 36);
    avatar->setAlignment(Qt::AlignCenter);
    setPosBoxLook(avatar, posPanelLook(pos_colors::kWhite, 18));
    row->addWidget(avatar);
    row->addSpacing(16);
  }
  auto* back = new QPushButton(layout.wide ? "กลับหน้าขาย" : "หน้าขาย");
  back->setObjectName("admin_back_to_till");
  back->setFont(PosTheme::thai(std::nullopt, 14, 700).font());
  setPosButtonOnBrand(back);
  connect(back, &QPushButton::clicked, this, [this] { returnToTill(); });
  row->addWidget(back);
  headerSlot_->addWidget(bar);
}

// Remakes whichever menu is in use; it needs entries_, layout_ and drawer_. Both menus come from
// shopMenu, so they follow the same search and selection.
void AdminPage::rebuildMenus() {
  const bool side = layout_->sideMenu;
  sideMenu_->setVisible(side);
  divider_->setVisible(side);
  auto* scroll = static_cast<QScrollArea*>(sideMenu_);
  if (side) {
    // takeWidget passes ownership back, so the old menu must be deleted here. It is deferred
    // because the rebuild may have been set off by a click on one of its rows.
    if (QWidget* old = scroll->takeWidget()) old->deleteLater();
    scroll->setWidget(shopMenu(false));
    revealMarkedRow(scroll);
    // A window that grew wide enough for the side menu may still have its drawer open. Closing it
    // here also makes the test below fail, so no drawer is rebuilt.
    closeDrawer();
  }
  // openDrawer builds a panel only when drawerPanel_ is null, so the stale one is dropped first.
  // The drawer stays open with fresh rows.
  if (drawer_->isVisible()) {
    if (drawerPanel_) drawerPanel_->deleteLater();
    drawerPanel_ = nullptr;
    openDrawer();
  }
}

// The path given to this page wins over the router's; with neither one the result is empty.
std::string AdminPage::shownPath() const {
  if (!s_.path.empty()) return s_.path;
  return s_.currentPath ? s_.currentPath() : std::string();
}

// Builds a new menu widget for the side column or, with drawer set, for the drawer panel; the
// caller puts it in a scroll area, which then owns it. Rows come from entries_, narrowed by the
// search text on the home view only.
QWidget* AdminPage::shopMenu(bool drawer) {
  // The page's own path: the router's current one may be a page pushed
  // over this one, or the page this one was pushed over.
  const std::string path = shownPath();
  // The menu shows every tile beside a detail page; the search has gone.
  const std::vector<AdminHubEntry> entries =
      detail_ || !search_ ? entries_ : filterAdminHubEntries(entries_, search_->text());
  auto* menu = new QWidget;
  menu->setObjectName("shop_menu_list");
  menu->setAutoFillBackground(true);
  menu->setPalette(QPalette(pos_colors::color(pos_colors::kWhite)));
  auto* column = new QVBoxLayout(menu);
  column->setContentsMargins(10, 10, 10, 14);
  column->setSpacing(2);
  // Adds a row with its object name and click handler. A drawer row closes the drawer before it
  // acts, because the tap may lead away from this page; the row survives its own click since
  // closeDrawer defers the deletion.
  auto addRow = [&](AdminMenuRow* row, const QString& key, std::function<void()> tap) {
    row->setObjectName(key);
    connect(row, &QAbstractButton::clicked, this, [this, drawer, tap = std::move(tap)] {
      if (drawer) closeDrawer();
      tap();
    });
    column->addWidget(row);
  };
  // Marked only on exactly "/admin"; the tile rows below are also marked on paths beneath their
  // route, which here would mark this row on each back-office page.
  addRow(new AdminMenuRow("dashboard", "จัดการร้าน", path == "/admin"), "shop_menu_จัดการร้าน", [this] {
    s_.shared.shopServicesOverlayOpenProvider.set(false);
    s_.go("/admin");
  });
  for (const AdminHubGroup& group : adminHubMenuGroups()) {
    const auto present = adminHubGroupEntries(group, entries);
    // A group whose tiles are all barred or filtered out shows no heading either.
    if (present.empty()) continue;
    auto* heading = hubLabel(group.title, 12, 600, pos_colors::kSlate);
    heading->setContentsMargins(12, 12, 0, 4);
    column->addWidget(heading);
    for (const AdminHubEntry& entry : present) {
      // The entry is captured by value, as the vector it comes from ends with this function while
      // the row lives on.
      addRow(new AdminMenuRow(entry.icon, entry.title, adminHubRouteSelected(entry.route, path)),
             "shop_menu_" + entry.title, [this, entry, drawer] { menuTap(entry, drawer); });
    }
  }
  if (entries.empty()) {
    auto* none = hubLabel("ไม่พบเมนูที่ค้นหา", 13, 400, pos_colors::kSlate);
    none->setObjectName("shop_menu_not_found");
    none->setContentsMargins(12, 12, 12, 0);
    column->addWidget(none);
  }
  column->addSpacing(12);
  auto* line = new QWidget;
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  line->setPalette(QPalette(pos_colors::color(pos_colors::kLine)));
  column->addWidget(line);
  // This row and the sign-out row are added outside the filtered entries, so a search never hides
  // them.
  addRow(new AdminMenuRow("privacy_tip", "ความเป็นส่วนตัว / ขอลบบัญชี", false), "shop_menu_account_privacy", [this] {
    if (s_.pushAccountPrivacy) s_.pushAccountPrivacy(this);
  });
  addRow(new AdminMenuRow("logout", "ออกจากระบบ", false, pos_colors::kBrand), "shop_menu_logout",
         [this] { confirmSignOut(); });
  column->addStretch();
  return menu;
}

// Builds the fixed frame of the home view once; rebuildHome later refills cardsSlot_ and adjusts
// the rest. The search field is therefore not remade while someone types, and keeps its text,
// focus and cursor.
QWidget* AdminPage::buildHome() {
  auto* scroll = new QScrollArea;
  scroll->setObjectName("admin_home");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  // Neither content nor viewport fills its background, so the page colour from paintEvent shows
  // between the cards.
  scroll->viewport()->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(content);
  column->setSpacing(0);
  column->addWidget(hubLabel("หน้าขาย / จัดการร้าน", 13, 400, pos_colors::kSlate));
  column->addSpacing(12);
  // A plain QBoxLayout, because rebuildHome switches its direction between side by side and
  // stacked.
  titleRow_ = new QBoxLayout(QBoxLayout::LeftToRight);
  titleRow_->setSpacing(12);
  auto* titleBlock = new QVBoxLayout;
  titleBlock->setSpacing(6);
  titleBlock->addWidget(hubLabel("จัดการร้าน", 22, 800, pos_colors::kInk));
  titleBlock->addWidget(hubLabel("สินค้า ลูกค้า และการตั้งค่า ในที่เดียว", 14, 400, pos_colors::kSlate));
  titleRow_->addLayout(titleBlock, 1);
  search_ = new QLineEdit;
  search_->setObjectName("shop_menu_search");
  search_->setPlaceholderText("ค้นหาเมนู เช่น สต็อก");
  search_->setFont(PosTheme::thai(std::nullopt, 14).font());
  search_->setMinimumHeight(44);
  search_->addAction(materialIcon("search", pos_colors::color(pos_colors::kSlate), 20), QLineEdit::LeadingPosition);
  clearSearch_ =
      search_->addAction(materialIcon("close", pos_colors::color(pos_colors::kSlate), 20), QLineEdit::TrailingPosition);
  clearSearch_->setToolTip("ล้างการค้นหา");
  clearSearch_->setObjectName("shop_menu_search_clear");
  clearSearch_->setVisible(false);
  connect(clearSearch_, &QAction::triggered, this, [this] { clearSearch(); });
  setPosSearchField(search_);
  // The header does not depend on the search and is left alone. entries_ stays complete, and the
  // filter is applied when menus and cards read it. The text must not change before the
  // constructor has finished, as rebuildMenus uses drawer_ and layout_.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    clearSearch_->setVisible(!text.isEmpty());
    rebuildMenus();
    rebuildHome();
  });
  titleRow_->addWidget(search_);
  column->addLayout(titleRow_);
  column->addSpacing(12);
  homeNotFound_ = hubLabel("ไม่พบเมนูที่ค้นหา", 15, 600, pos_colors::kSlate);
  homeNotFound_->setObjectName("admin_home_not_found");
  homeNotFound_->setAlignment(Qt::AlignCenter);
  homeNotFound_->setContentsMargins(32, 32, 32, 32);
  column->addWidget(homeNotFound_);
  cardsSlot_ = new QVBoxLayout;
  cardsSlot_->setSpacing(0);
  column->addLayout(cardsSlot_);
  column->addStretch();
  scroll->setWidget(content);
  return scroll;
}

// Fits the home view to the current width and remakes its cards. On a detail page there is no
// cardsSlot_ and nothing to do.
void AdminPage::rebuildHome() {
  if (!cardsSlot_) return;
  const AdminHubLayout layout = *layout_;
  // A nested layout has the layout around it as its parent, so this yields the column from
  // buildHome. It holds only while titleRow_ is added directly to that column.
  auto* column = static_cast<QVBoxLayout*>(titleRow_->parent());
  const int side = layout.wide ? 20 : 12;
  column->setContentsMargins(side, 12, side, 20);
  // With the side menu a 1000 px page leaves 735, so the search stands beside the title; a 980 px
  // page leaves 715 and stacks them.
  const int contentWidth = width() - (layout.sideMenu ? kSideMenuWidth + 1 : 0);
  const bool searchBeside = contentWidth >= 720;
  titleRow_->setDirection(searchBeside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  if (searchBeside) {
    search_->setFixedWidth(350);
  } else {
    // setFixedWidth sets both minimum and maximum, so both must be released for the stacked field
    // to fill the row.
    search_->setMinimumWidth(0);
    search_->setMaximumWidth(QWIDGETSIZE_MAX);
  }
  const auto shown = filterAdminHubEntries(entries_, search_->text());
  homeNotFound_->setVisible(shown.empty());
  clearLayout(cardsSlot_);
  cardsSlot_->addWidget(managementGroups(shown));
}

// Makes one card for each group that still has tiles, in the home view's order and not the menu's.
// With no entries the result is an empty widget, and the not-found label speaks for it.
QWidget* AdminPage::managementGroups(const std::vector<AdminHubEntry>& entries) {
  auto* groups = new QWidget;
  groups->setObjectName("admin_management_groups");
  auto* column = new QVBoxLayout(groups);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  for (const QString& title : adminHubHomeGroupOrder()) {
    const AdminHubGroup& group = adminHubGroup(title);
    const auto present = adminHubGroupEntries(group, entries);
    if (present.empty()) continue;
    auto* card = new AdminGroupCard;
    card->setObjectName("admin_group_" + group.title);
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(14, 14, 14, 14);
    inner->setSpacing(12);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(9);
    auto* icon = new QLabel;
    if (const auto glyph = MaterialIcon::find(group.icon))
      icon->setPixmap(materialIconPixmap(*glyph, pos_colors::color(pos_colors::kBrand), 23));
    heading->addWidget(icon);
    heading->addWidget(hubLabel(group.title, 16, 800, pos_colors::kInk), 1);
    inner->addLayout(heading);
    std::vector<QWidget*> tiles;
    for (const AdminHubEntry& entry : present) {
      // Each tile holds its own copy of the entry, since the filtered list is gone by the time it
      // is tapped.
      auto* tile = new AdminHubTile(
          entry.icon, entry.title, entry.subtitle, [this, entry] { homeTap(entry); }, entry.route);
      tile->setObjectName("admin_tile_" + entry.title);
      tiles.push_back(tile);
    }
    inner->addWidget(new AdminHubTileGrid(std::move(tiles), 3, 240));
    column->addWidget(card);
  }
  return groups;
}

// An entry needs a till function or a route: the route is read without a check once the till
// function is ruled out.
void AdminPage::homeTap(const AdminHubEntry& entry) {
  if (entry.tillFunction) {
    runTillFunction(*entry.tillFunction);
    return;
  }
  const bool onReports = shownPath() == "/admin/reports";
  // On the reports page itself such a tile replaces the route by go, so its page is not stacked on
  // the reports. Elsewhere it is pushed like the others.
  if (entry.tap == AdminHubTap::pushUnlessOnReports && onReports) {
    s_.go(*entry.route);
  } else {
    s_.push(*entry.route);
  }
}

// Unlike a home tile, a menu row switches by go and never pushes, whatever the entry's tap says.
// An entry without a route must name a till function. The flag is unused, as addRow has already
// closed the drawer.
void AdminPage::menuTap(const AdminHubEntry& entry, bool) {
  if (!entry.route) {
    runTillFunction(*entry.tillFunction);
    return;
  }
  s_.shared.shopServicesOverlayOpenProvider.set(false);
  s_.go(*entry.route);
}

void AdminPage::runTillFunction(TillMenu entry) {
  // The till page that the return builds runs the entry once shown.
  StateHolder<std::optional<TillMenu>>& pending = s_.pendingTillMenu;
  // The route changes in this call and the page may be gone afterwards, so the next line uses only
  // the local reference and the argument. The holder behind the reference must outlive the page.
  returnToTill();
  pending.set(entry);
}

void AdminPage::clearSearch() { search_->clear(); }

// Leaves the hub for the till from the header button, the logo or a till function. The page may be
// deleted by the last step, so callers should not touch its members afterwards.
void AdminPage::returnToTill() {
  s_.shared.shopServicesOverlayOpenProvider.set(false);
  // Dialogs, sheets and pages pushed over the hub close first.
  if (PosNavigator* navigator = PosNavigator::of(this)) {
    // Popping stops once this page's own route is on top, so the page is not popped in the middle
    // of its own method. If it has no route, popping goes on as long as the navigator allows.
    const PosRoute* own = PosNavigator::routeOf(this);
    while (navigator->canPop() && navigator->top() != own) navigator->pop();
  }
  // A copy, because the route change may destroy the page and with it the s_.go that is running.
  auto go = s_.go;
  go("/till");
}

// Returns at once; the work happens when the dialog is answered. The page may be deleted in the
// meantime, so the callback holds a QPointer and not this.
void AdminPage::confirmSignOut() {
  QPointer<AdminPage> self(this);
  showFormDialog<bool>(this, [] {
    auto* text = posWrappedLabel("ต้องการออกจากระบบและกลับหน้าเข้าสู่ระบบหรือไม่?", 15, pos_colors::kInk);
    auto* frame = new PosDialogFrame("ออกจากระบบ", text);
    frame->setObjectName("admin_sign_out_dialog");
    frame->setMaximumWidth(420);
    frame->addButton("ยกเลิก", [] { return std::any(false); })->setObjectName("admin_sign_out_cancel");
    QPushButton* yes = frame->addButton("ออกจากระบบ", [] { return std::any(true); });
    yes->setObjectName("admin_sign_out_confirm");
    setFilledButtonColor(yes, pos_colors::color(pos_colors::kBrand));
    return frame;
  }).onComplete([self](const Future<std::optional<bool>>& answer) {
    // The error is ruled out before get is called. A dialog closed without an answer has no value
    // and counts as a no.
    if (!self || answer.hasError() || !answer.get().value_or(false)) return;
    AdminPageServices& s = self->s_;
    // The clock-out is logged before signing out, because it takes the staff name and shop id from
    // the session.
    if (const auto& session = s.shared.sessionProvider.value()) {
      logStaffClockOut(s.log, session->staffName, session->storeId);
    }
    if (s.signOutShop) s.signOutShop();
    // Checked again, since signing out may itself have removed the page.
    if (self) self->s_.go("/login");
  });
}

// True when this page's route is not the bottom one of its navigator. Outside a navigator or route
// it is false, so no back button is offered.
bool AdminPage::pushedOverHub() const {
  const PosNavigator* navigator = PosNavigator::of(this);
  const PosRoute* own = PosNavigator::routeOf(this);
  return navigator && own && navigator->routes().front() != own;
}

void AdminPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // By now the page is in its place in the navigator, which the constructor could not count on.
  // The button exists only on a detail page.
  if (backToHub_) backToHub_->setVisible(pushedOverHub());
}

bool AdminPage::drawerOpen() const { return drawer_->isVisible(); }

// Opens the drawer, and also serves to refit an open one: an existing panel is kept and only gets
// its new geometry, so a resize does not rebuild the menu.
void AdminPage::openDrawer() {
  if (!drawerPanel_) {
    auto* panel = new QScrollArea(drawer_);
    panel->setWidgetResizable(true);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setWidget(shopMenu(true));
    revealMarkedRow(panel);
    drawerPanel_ = panel;
  }
  drawer_->setGeometry(rect());
  // At least 56 px of scrim stay free to tap: a 400 px page gets the full 304, a 340 px page gets
  // 284.
  drawerPanel_->setGeometry(0, 0, std::min(kDrawerWidth, width() - 56), height());
  drawerPanel_->show();
  drawer_->show();
  drawer_->raise();
}

// Harmless on a closed drawer. The panel's deletion is deferred because a row inside it may be
// handling its click, and the null pointer makes the next opening build a fresh menu.
void AdminPage::closeDrawer() {
  drawer_->hide();
  if (drawerPanel_) drawerPanel_->deleteLater();
  drawerPanel_ = nullptr;
}

// Remakes everything only when one of the four layout flags changes; otherwise just the home view,
// whose search position depends on the exact width.
void AdminPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const AdminHubLayout next = layoutNow();
  if (!layout_ || next.wide != layout_->wide || next.sideMenu != layout_->sideMenu ||
      next.roomyHeader != layout_->roomyHeader || next.logoShown != layout_->logoShown) {
    rebuild();
  } else {
    rebuildHome();
  }
  // Comes last, because a rebuild that brings in the side menu has closed the drawer by now and it
  // must not reopen.
  if (drawer_->isVisible()) openDrawer();
}

void AdminPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), pos_colors::color(pos_colors::kPage)); }

}  // namespace tamberlo
