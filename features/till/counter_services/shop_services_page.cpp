/*
 * Shows one body at a time under a fixed app bar: the picker while kind_ is empty, else the form
 * or wizard of that kind. selectKind() and clearKind() set kind_ first, then call showBody(),
 * which builds the new body and the title from it, and last push the matching text to the customer
 * display. Back presses from the app bar and the keyboard meet in handleBack(), which prefers the
 * handler a wizard registered. bodyGeneration_ ties such a handler to the body it came from, and
 * alive_ tells posted tasks whether the page is still there.
 */
#include "features/till/counter_services/shop_services_page.hpp"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "features/till/counter_services/bill_page.hpp"
#include "features/till/counter_services/shop_service_fields.hpp"
#include "features/till/counter_services/shop_services_actions.hpp"
#include "features/till/counter_services/shop_services_display.hpp"
#include "features/till/counter_services/topup_page.hpp"
#include "features/till/counter_services/transfer_wizard_page.hpp"
#include "services/sound/pos_sound_service.hpp"
#include "ui/app_bar/pos_app_bar_icon_button.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/frames/pos_workspace.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/navigation/pos_keyboard_navigator_observer.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

constexpr const char* kServicesTitle = "บริการหน้าร้าน";
constexpr const char* kServicesDetail = "โอนเงิน · เติมเงิน · ชำระบิล";

const char* tileSubtitle(ShopServiceKind kind) {
  switch (kind) {
    case ShopServiceKind::transfer:
      return "อ่านบัตรได้ · ธนาคาร · บัญชี · ค่าบริการตามยอด";
    case ShopServiceKind::topup:
    case ShopServiceKind::billPay:
      return "กรอกแค่เบอร์ + จำนวนเงิน";
  }
  return "";
}

MaterialIcon tileIcon(ShopServiceKind kind) {
  switch (kind) {
    case ShopServiceKind::transfer:
      return MaterialIcon("swap_horiz");
    case ShopServiceKind::topup:
      return MaterialIcon("phone_android");
    case ShopServiceKind::billPay:
      return MaterialIcon("receipt_long");
  }
  return MaterialIcon("receipt_long");
}

// A service tile: icon, title, subtitle and a chevron.
QPushButton* serviceTile(ShopServiceKind kind) {
  auto* tile = new QPushButton;
  tile->setObjectName(QString("shop_services_tile_") + toName(kind));
  tile->setMinimumHeight(76);
  setPosButtonTile(tile);
  auto* row = new QHBoxLayout(tile);
  row->setContentsMargins(14, 8, 14, 8);
  row->setSpacing(12);
  auto* icon = new MaterialIconView(tileIcon(kind), pos_colors::color(pos_colors::kBrand), 30);
  // Lets a tap on the icon through to the button below, which handles the click; the labels and
  // the chevron get the same.
  icon->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(icon);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = serviceLabel(thaiName(kind), 17, 700);
  auto* subtitle = serviceLabel(tileSubtitle(kind), 13, 400, 0xFF526175);
  for (QLabel* label : {title, subtitle}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
  texts->addWidget(title);
  texts->addWidget(subtitle);
  row->addLayout(texts, 1);
  auto* chevron = new MaterialIconView(MaterialIcon("chevron_right"), QColor::fromRgba(0xFF526175), 26);
  chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(chevron);
  return tile;
}

// The scroll area takes ownership of content and is itself what becomes body_, so deleting body_
// deletes the form inside.
QWidget* scrolled(QWidget* content) {
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  setPosBoxLook(scroll->viewport(), posPanelLook(pos_colors::kWhite, 0));
  scroll->setWidget(content);
  return scroll;
}

}  // namespace

ShopServicesPage::ShopServicesPage(ShopServicesContext& services, QWidget* parent)
    : QWidget(parent), services_(services) {
  setObjectName("shop_services_page");
  auto* close = new PosAppBarIconButton(
      MaterialIcon("close"), [this] { closeToTill(); }, "ปิดบริการหน้าร้าน");
  close->setObjectName("shop_services_close");
  appBar_ = new PosChromeAppBar(kServicesTitle,
                                {.onBack = [this] { handleBack(); }, .actions = {close}, .centerTitle = true});
  auto* holder = new QWidget;
  bodyLayout_ = new QVBoxLayout(holder);
  bodyLayout_->setContentsMargins(0, 0, 0, 0);
  auto* workspace = new PosWorkspace(appBar_, holder);
  workspace->setBackground(Qt::white);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(workspace);
  // Needs appBar_ and bodyLayout_, so both are set above. kind_ is still empty, which makes the
  // first body the picker.
  showBody();
  std::weak_ptr<bool> alive = alive_;
  // The page may be gone by the time this runs; the weak pointer then no longer locks, as alive_
  // goes with the page.
  services_.scheduler.post([this, alive] {
    if (alive.lock()) pushServiceCustomerDisplay(services_.display, kServicesDetail, kServicesTitle);
  });
}

// alive_ turns false ahead of the delete, so that a registerBack call from the wizard's own
// destruction leaves backHandler_ alone. body_ is a QPointer and gives null, which delete ignores,
// if the body went earlier.
ShopServicesPage::~ShopServicesPage() {
  *alive_ = false;
  // The wizard unregisters its back handler as it goes: before the members do.
  delete body_.data();
}

void ShopServicesPage::showBody() {
  if (body_) {
    bodyLayout_->removeWidget(body_);
    body_->hide();
    // Deleted later and not at once: a click on a tile or in the wizard may still be running
    // inside the old body. Until then it is out of the layout and hidden.
    body_->deleteLater();
  }
  ++bodyGeneration_;
  body_ = kind_ ? buildKindBody(*kind_) : buildPicker();
  bodyLayout_->addWidget(body_);
  appBar_->titleLabel()->setText(kind_ ? thaiName(*kind_) : kServicesTitle);
}

QWidget* ShopServicesPage::buildPicker() {
  auto* picker = new QWidget;
  picker->setObjectName("shop_services_picker");
  auto* column = new QVBoxLayout(picker);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  column->addWidget(serviceLabel("โอนเงิน · เติมเงิน · ชำระบิล — ค่าบริการแยกจากภาษี", 14, 500, 0xFF526175));
  for (ShopServiceKind kind : {ShopServiceKind::transfer, ShopServiceKind::topup, ShopServiceKind::billPay}) {
    QPushButton* tile = serviceTile(kind);
    connect(tile, &QPushButton::clicked, this, [this, kind] { selectKind(kind); });
    column->addWidget(tile);
  }
  column->addStretch();
  return scrolled(picker);
}

QWidget* ShopServicesPage::buildKindBody(ShopServiceKind kind) {
  const ShopServiceFees fees = services_.shared.shopSettingsProvider.value().serviceFees;
  switch (kind) {
    case ShopServiceKind::topup:
      return scrolled(new TopupPage(services_, fees));
    case ShopServiceKind::billPay:
      return scrolled(new BillPage(services_, fees));
    case ShopServiceKind::transfer:
      break;
  }
  // A wizard still being deleted may not touch the handler of the next one.
  const int generation = ++bodyGeneration_;
  // On a new page the picker is generation 1; choosing the transfer makes it 2 in showBody() and 3
  // just above, and the wizard keeps the 3. Going back makes it 4, so a late registration no
  // longer matches. The count rises before the wizard is built, so a handler registered in its
  // constructor is accepted.
  return new TransferWizardPage(services_, fees,
                                {.cancel = [this] { clearKind(); },
                                 .close = [this] { closeToTill(); },
                                 .registerBack =
                                     [this, generation](std::function<void()> back) {
                                       if (*alive_ && generation == bodyGeneration_) backHandler_ = std::move(back);
                                     }});
}

void ShopServicesPage::selectKind(ShopServiceKind kind) {
  kind_ = kind;
  showBody();
  // Pushed after showBody(), so it replaces what the form pushed while it was built. The top-up
  // form posts one more push of its own, which then takes over from this text.
  pushServiceCustomerDisplay(services_.display,
                             kind == ShopServiceKind::transfer ? "อ่านรายละเอียดบนจอลูกค้าก่อนทำรายการ" : "กำลังกรอกรายการ…",
                             thaiName(kind), {.kind = kind});
}

void ShopServicesPage::clearKind() {
  // Dropped before the new body is built, so that back on the picker closes the services and does
  // not call the old wizard.
  backHandler_ = nullptr;
  kind_.reset();
  showBody();
  pushServiceCustomerDisplay(services_.display, kServicesDetail, kServicesTitle);
}

void ShopServicesPage::handleBack() {
  services_.sound().tap();
  if (backHandler_) {
    // Copied: stepping back may end the wizard, which drops the handler.
    const auto back = backHandler_;
    back();
  } else if (!kind_) {
    closeToTill();
  } else {
    clearKind();
  }
}

void ShopServicesPage::closeToTill() { leaveServicesToTill(services_, this); }

void ShopServicesPage::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape && event->key() != Qt::Key_Back) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  // A press that dismissIfNeeded() answers with true is used up there and does not also step back.
  if (!PosKeyboardNavigatorObserver::dismissIfNeeded(this)) handleBack();
}

}  // namespace tamberlo
