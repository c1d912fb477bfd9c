/*
 * Shows the privacy policy link, the account deletion panels and the support contact. The
 * constructor builds the column once, and the coordinators passed in decide which deletion panels
 * it holds. Later session changes reach the owner panel through a listener, and the outcome of
 * opening the policy link comes back as a hidden or visible failure line. Teardown has a fixed
 * order because the panels use services that the page's parts keep alive.
 */
#include "features/auth/account_privacy_page.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "domain/models/common/build_settings.hpp"
#include "features/auth/account_deletion_widgets.hpp"
#include "features/auth/local_account_deletion_panel.hpp"
#include "features/auth/owner_account_deletion_panel.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

namespace {

namespace widgets = account_deletion_widgets;

// Keeps "nobody signed in" as no value instead of turning it into an empty shop id.
std::optional<std::string> shopOf(const std::optional<StoreSession>& session) {
  if (!session) return std::nullopt;
  return session->storeId;
}

}  // namespace

AccountPrivacyPage::AccountPrivacyPage(AccountPrivacyParts parts, QWidget* parent)
    : QWidget(parent), p_(std::move(parts)) {
  setObjectName("AccountPrivacyPage");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new PosChromeAppBar("ความเป็นส่วนตัวและบัญชี"));
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setPosScrollTransparent(scroll);
  scroll->setWidget(buildColumn());
  // The viewport must not fill itself, or it would cover the page colour that paintEvent() draws.
  scroll->viewport()->setAutoFillBackground(false);
  layout->addWidget(scroll, 1);
  // Subscribed after buildColumn(), which sets ownerPanel_. The pointer stays null when there is
  // no owner coordinator, hence the check.
  sessionListening_ = p_.session.listen([this](const std::optional<StoreSession>& session) {
    if (ownerPanel_) ownerPanel_->setCurrentShop(shopOf(session));
  });
}

// Disposes the coordinators first, then deletes the panels while p_ still holds the services. Left
// to QWidget's own destructor, the panels would go after p_ was destroyed. Deleting a child also
// detaches it from its parent, so it is not deleted twice.
AccountPrivacyPage::~AccountPrivacyPage() {
  if (p_.ownerDeletion) p_.ownerDeletion->dispose();
  if (p_.localDeletion) p_.localDeletion->dispose();
  // The panels watch the services, which may go with this page.
  delete ownerPanel_;
  delete localPanel_;
}

std::string AccountPrivacyPage::privacyPolicyUrl() {
  return "https://" + buildSettings().webBackOfficeHost + "/privacy.html";
}

QWidget* AccountPrivacyPage::buildColumn() {
  auto* outer = new QWidget;
  outer->setObjectName("privacy_content");
  auto* centred = new QHBoxLayout(outer);
  centred->setContentsMargins(20, 20, 20, 28);
  auto* column = new QWidget;
  // On an outer width of 1000 the margins leave 960, and the column takes 720 of it.
  column->setMaximumWidth(kMaxWidth);
  centred->addWidget(column);
  auto* items = new QVBoxLayout(column);
  items->setContentsMargins(0, 0, 0, 0);
  items->setSpacing(14);
  const QColor brand = QColor::fromRgba(pos_colors::kBrand);

  auto* icon = new QLabel;
  icon->setObjectName("privacy_icon");
  icon->setPixmap(materialIconPixmap("privacy_tip", brand, 48));
  icon->setAlignment(Qt::AlignHCenter);
  items->addWidget(icon);

  QPushButton* policy = makePosButton(PosButtonKind::outlined, "นโยบายความเป็นส่วนตัว");
  policy->setObjectName("privacy_policy_link");
  policy->setIcon(materialIcon("open_in_new", QColor::fromRgba(pos_colors::kInk), 18));
  policy->setMinimumHeight(44);
  connect(policy, &QPushButton::clicked, this, [this] { openPolicy(); });
  items->addWidget(policy);

  if (p_.localDeletion) {
    localPanel_ = new LocalAccountDeletionPanel(p_.localDeletion->service, p_.backToLogin);
    items->addWidget(localPanel_);
    items->addWidget(widgets::divider());
  }
  if (p_.ownerDeletion) {
    // The raw pointer captured below is good for the panel's whole life: p_ owns the coordinator,
    // and the destructor deletes the panel before p_ goes.
    AccountDeletionCoordinator* coordinator = p_.ownerDeletion.get();
    ownerPanel_ = new OwnerAccountDeletionPanel(
        coordinator->service, shopOf(p_.session.value()),
        [coordinator](std::string provider) { return coordinator->selectIdentity(std::move(provider)); },
        p_.backToLogin);
    items->addWidget(ownerPanel_);
  } else {
    // A missing owner coordinator is explained to the user, whereas a missing local one just
    // leaves its panel out.
    QLabel* off = widgets::line("ระบบลบบัญชีในแอปยังไม่เปิดใช้งาน", 15, 700);
    off->setObjectName("deletion_not_enabled");
    items->addWidget(off);
  }
  items->addWidget(widgets::divider());
  items->addWidget(widgets::line("หากเข้าสู่บัญชีเดิมไม่ได้ ติดต่อเพื่อกู้คืนบัญชี ไม่ต้องส่งรหัสผ่าน PIN หรือรหัสยืนยัน"));
  QLabel* email = widgets::line(qs(buildSettings().supportContactEmail), 15, 700);
  email->setObjectName("support_contact_email");
  // Selectable text lets the address be copied by hand as well as with the button below.
  email->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  items->addWidget(email);
  QPushButton* copy = makePosButton(PosButtonKind::text, "คัดลอกอีเมลติดต่อ");
  copy->setObjectName("support_contact_copy");
  copy->setIcon(materialIcon("content_copy", brand, 18));
  connect(copy, &QPushButton::clicked, this, [this] { copyEmail(); });
  items->addWidget(copy, 0, Qt::AlignLeft);
  linkFailure_ = new PosWrappedLabel("เปิดลิงก์ไม่ได้ กรุณาลองใหม่");
  linkFailure_->setObjectName("privacy_link_failure");
  PosTheme::thai(brand, 14, 700).applyTo(linkFailure_);
  linkFailure_->hide();
  items->addWidget(linkFailure_);
  items->addStretch(1);
  return outer;
}

// A launcher that throws at once and one whose future fails later end in the same callback. The
// page may close before the answer arrives, so the callback holds a QPointer and not this.
void AccountPrivacyPage::openPolicy() {
  QPointer<AccountPrivacyPage> self(this);
  Future<void> opened = Future<void>::done();
  try {
    opened = p_.launcher.openUrl(privacyPolicyUrl());
  } catch (...) {
    opened = Future<void>::error(std::current_exception());
  }
  opened.onComplete([self](const Future<void>& done) {
    if (self) self->showLinkFailure(done.hasError());
  });
}

// Also called after a success, which hides the line left by an earlier failure. The label is made
// visible before it is announced.
void AccountPrivacyPage::showLinkFailure(bool failed) {
  linkFailure_->setVisible(failed);
  if (failed) widgets::announce(linkFailure_);
}

void AccountPrivacyPage::copyEmail() {
  QGuiApplication::clipboard()->setText(qs(buildSettings().supportContactEmail));
  // The address is on the clipboard by now, so a page without a notice host loses only the
  // confirmation.
  if (auto notices = PosNotice::maybeOf(this)) notices->showSnackBar(SnackBar::plain("คัดลอกอีเมลแล้ว"));
}

void AccountPrivacyPage::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), QColor::fromRgba(pos_colors::kPage));
}

}  // namespace tamberlo
