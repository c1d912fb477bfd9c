/*
 * Switches a two-page stack between an invitation to connect LINE and a list of numbered orders,
 * depending on whether the provider's vector is empty. The constructor builds both pages once and
 * subscribes to the provider; the first display and later changes go through the same rebuild().
 * The app-bar action and the button on the empty page both end in openSettings(), which hands the
 * settings route to the push callback.
 */
#include "features/admin/settings/shop/admin_orders_page.hpp"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/state/qt_subscription.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

QToolButton* ordersSettingsAction() {
  auto* button =
      makePosIconButton(materialIcon(MaterialIcon("settings"), pos_colors::color(pos_colors::kInk)), "ตั้งค่า LINE");
  button->setObjectName("online_orders_settings");
  return button;
}

QWidget* emptyInbox(QPushButton* connect) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(12);
  layout->addStretch(1);
  layout->addWidget(new MaterialIconView(MaterialIcon("delivery_dining"), pos_colors::color(pos_colors::kSlate), 56), 0,
                    Qt::AlignHCenter);
  auto* title = posWrappedLabel("ยังไม่มีออเดอร์เข้า", 18, pos_colors::kInk, 700);
  title->setAlignment(Qt::AlignCenter);
  layout->addWidget(title);
  auto* hint = posWrappedLabel("เมื่อเปิดรับออเดอร์ออนไลน์ รายการจะโผล่ที่นี่\nตอนนี้ใช้ขายหน้าร้านได้ตามปกติ", 14, pos_colors::kSlate);
  hint->setAlignment(Qt::AlignCenter);
  layout->addWidget(hint);
  layout->addWidget(connect, 0, Qt::AlignHCenter);
  layout->addStretch(2);
  return box;
}

}  // namespace

// The base is initialised first, so services.back is copied into the app bar before services_
// takes the struct by move. The cast of body() relies on the QStackedWidget handed to the base
// here.
AdminOrdersPage::AdminOrdersPage(AdminOrdersPageServices services, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("ออเดอร์ออนไลน์", {.onBack = services.back, .actions = {ordersSettingsAction()}}),
                   new QStackedWidget, parent),
      services_(std::move(services)),
      stack_(static_cast<QStackedWidget*>(body())),
      list_(new QListView) {
  setObjectName("admin_orders_page");
  setBackground(QColor::fromRgba(pos_colors::kPage));
  // The action was created inside the base initialiser, where no pointer was kept, so it is found
  // by the object name set in ordersSettingsAction(); the two names must match.
  connect(findChild<QToolButton*>("online_orders_settings"), &QToolButton::clicked, this, [this] { openSettings(); });

  auto* connectLine = makePosButton(PosButtonKind::filled, "ตั้งค่าเชื่อม LINE");
  connectLine->setIcon(materialIcon(MaterialIcon("chat"), Qt::white, 18));
  connectLine->setObjectName("online_orders_connect_line");
  connectLine->setMinimumHeight(44);
  connect(connectLine, &QPushButton::clicked, this, [this] { openSettings(); });
  // Insertion order fixes the indexes rebuild() uses: 0 is the empty page, 1 the list.
  stack_->addWidget(emptyInbox(connectLine));

  list_->setObjectName("online_orders_list");
  list_->setModel(new QStringListModel(list_));
  list_->setUniformItemSizes(true);
  setPosListDividers(list_, 12);
  stack_->addWidget(list_);

  // The callback captures this, so the subscription is bound to the page's lifetime.
  bindToLifetime(this, services_.onlineOrdersProvider.listen([this](const auto&) { rebuild(); }));
  rebuild();
}

void AdminOrdersPage::rebuild() {
  const auto& orders = services_.onlineOrdersProvider.value();
  QStringList rows;
  // Rows carry only their position counted from 1, so three orders read 1, 2 and 3.
  for (size_t i = 0; i < orders.size(); ++i) rows << "ออเดอร์ " + QString::number(i + 1);
  static_cast<QStringListModel*>(list_->model())->setStringList(rows);
  stack_->setCurrentIndex(orders.empty() ? 0 : 1);
}

void AdminOrdersPage::openSettings() {
  // With no push callback the click does nothing.
  if (services_.push) services_.push(kSettingsRoute);
}

}  // namespace tamberlo
