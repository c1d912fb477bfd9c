/*
 * Shows the signed-in shop's accounting shares as a scrolling list of cards and runs the actions
 * on them. The widgets around the list are built once; after that, store changes, session changes
 * and finished actions lead to one redraw, which refreshes the buttons and status line and
 * replaces the cards. Creating and supplementing go through the creation page, and revoking
 * through a confirmation dialog. These steps finish later, so their callbacks check that the page
 * still exists before touching it.
 */
#include "features/admin/bookkeeping/accounting_share_page.hpp"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "core/demo_shop.hpp"
#include "core/format/share_dates.hpp"
#include "platform/state/qt_subscription.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_spinner.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/frames/demo_restricted_page.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/pos_notice_messenger.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// Amber marks both a share that is not accessible now and a page or card still waiting for the
// cloud; red is kept for revoked shares.
constexpr QRgb kShareGreen = 0xFF027A48;
constexpr QRgb kShareAmber = 0xFFB54708;
constexpr QRgb kShareRed = 0xFFB42318;

QLabel* shareLabel(const QString& text, int size, QRgb color, int weight = 400) {
  auto* label = new PosWrappedLabel(text);
  PosTheme::thai(QColor::fromRgba(color), size, weight).applyTo(label);
  return label;
}

// Revocation is tested first, so a revoked share is red even when its dates would still allow
// access. Amber covers the remaining shares that the clock makes inaccessible.
QRgb statusColour(const AccountingShare& share, const Clock& clock) {
  if (share.revokedAt) return kShareRed;
  return share.isAccessible(clock) ? kShareGreen : kShareAmber;
}

}  // namespace

// The demo check comes before construction because the page's constructor calls services.store();
// returning early keeps that store from being made.
QWidget* AccountingSharePage::forSession(AccountingSharePageServices services) {
  const auto& session = services.shared.sessionProvider.value();
  if (DemoShop::isDemo(session ? session->storeId : std::string())) return new DemoRestrictedPage(kTitle);
  return new AccountingSharePage(std::move(services));
}

// Static because it runs before the page object exists: the base class needs the finished app bar
// and body as constructor arguments. Parts also carries out the inner widgets that the page must
// update later.
AccountingSharePage::Parts AccountingSharePage::buildParts(const AccountingSharePageServices& services) {
  Parts parts{};
  parts.sync = makePosIconButton(materialIcon(MaterialIcon("sync"), pos_colors::color(pos_colors::kInk)), "ซิงค์ลิงก์แชร์");
  parts.sync->setObjectName("shareSync");
  // The back action outlives this call, so it holds its own copy of the function and not the
  // services reference.
  auto go = services.go;
  parts.appBar = new PosChromeAppBar(kTitle, {.onBack = [go] { go("/admin/reports"); }, .actions = {parts.sync}});
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(16, 16, 16, 96);
  layout->setSpacing(8);
  for (const char* line : {"สร้างลิงก์พร้อมรหัสผ่าน ส่งให้สำนักงานบัญชี", "กำหนดวันเริ่มดูข้อมูล / วันหมดอายุ · ร้านลบลิงก์ได้ทุกเมื่อ",
                           "บัญชีเปิดลิงก์แล้ว Export CSV ได้"}) {
    layout->addWidget(shareLabel(line, 15, pos_colors::kInk));
  }
  // Starts empty; the rebuild at the end of the constructor gives it its first text and colour.
  parts.status = shareLabel("", 14, kShareGreen, 600);
  parts.status->setObjectName("shareStatusLine");
  layout->addWidget(parts.status);
  layout->addWidget(
      shareLabel("ข้อมูลในลิงก์เป็นเอกสาร ณ วันที่สร้าง หากเพิ่มเอกสารภายหลัง ให้ส่งเอกสารเพิ่มเติมของรอบเดิม", 13, pos_colors::kSlate));
  // Only this container's contents are replaced on a redraw; the intro lines above it stay as they
  // are.
  parts.list = new QWidget;
  parts.listLayout = new QVBoxLayout(parts.list);
  parts.listLayout->setContentsMargins(0, 8, 0, 0);
  parts.listLayout->setSpacing(12);
  layout->addWidget(parts.list);
  layout->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  setPosScrollTransparent(scroll);
  parts.body = scroll;
  return parts;
}

// The services are copied here, not moved. Argument evaluation order is unspecified, so a move
// could empty them before buildParts reads them.
AccountingSharePage::AccountingSharePage(AccountingSharePageServices services, QWidget* parent)
    : AccountingSharePage(services, buildParts(services), parent) {}

// services_ must stay declared before store_ in the class, since members initialise in declaration
// order and store_ is obtained by calling into services_.
AccountingSharePage::AccountingSharePage(AccountingSharePageServices services, Parts parts, QWidget* parent)
    : PosWorkspace(parts.appBar, parts.body, parent),
      services_(std::move(services)),
      store_(services_.store()),
      sync_(parts.sync),
      status_(parts.status),
      list_(parts.list),
      listLayout_(parts.listLayout) {
  create_ = makePosButton(PosButtonKind::filled, "+  สร้างลิงก์ใหม่");
  create_->setObjectName("shareCreateNew");
  create_->setMinimumHeight(48);
  setFloatingActionButton(create_);
  connect(create_, &QPushButton::clicked, this, [this] { create(); });
  connect(sync_, &QToolButton::clicked, this, [this] { store_.syncStore(sessionStoreId()); });
  // Both subscriptions are tied to the page's lifetime, because their callbacks use the bare page
  // pointer. The direct rebuild afterwards draws the state that already exists, without waiting
  // for a change.
  bindToLifetime(this, store_.listen([this] { rebuild(); }));
  bindToLifetime(this, services_.shared.sessionProvider.listen([this](const auto&) { rebuild(); }));
  rebuild();
}

// The posted sync holds just a weak pointer to this flag, which expires once the page's members
// are destroyed.
AccountingSharePage::~AccountingSharePage() { *alive_ = false; }

std::string AccountingSharePage::sessionStoreId() const {
  const auto& session = services_.shared.sessionProvider.value();
  return session ? session->storeId : std::string();
}

// Without a messenger around the page the text is dropped silently, so nothing may depend on the
// notice being seen.
void AccountingSharePage::notice(const QString& text) {
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain(text));
}

// Can run at any time and any number of times, since it reads everything afresh from the session
// and the store. The early returns below leave the list with a spinner or the empty text in place
// of cards.
void AccountingSharePage::rebuild() {
  const bool hasSession = services_.shared.sessionProvider.value().has_value();
  const std::string storeId = sessionStoreId();
  // Syncs once on opening and again after every change of shop.
  if (hasSession && syncedFor_ != storeId) {
    // Recorded before posting, so further redraws for the same shop do not queue a second sync.
    // Signing out leaves the value alone: shop A, signed out, then A again posts nothing, while A
    // then B posts one for B.
    syncedFor_ = storeId;
    std::weak_ptr<bool> alive = alive_;
    // Posted and not called directly, because the first redraw runs inside the constructor, before
    // the page can be visible. By the time the task runs the page may be gone or hidden, and then
    // it does nothing.
    services_.scheduler.post([this, alive, storeId] {
      if (alive.expired() || !isVisible()) return;
      store_.syncStore(storeId);
    });
  }
  sync_->setEnabled(hasSession && !store_.syncing());
  create_->setEnabled(hasSession);

  // The first matching case wins: no cloud, running sync, last error, never synced, last success.
  // The time of an older success therefore stays hidden behind a newer error.
  const bool cloud = store_.cloudAvailable();
  QString line;
  if (!cloud) {
    line = "โหมดเครื่องนี้ — ส่งไฟล์แชร์ (.json) คู่กับรหัสผ่านด้วย (หรือสร้างลิงก์จากเว็บ TAMBERLO ที่เชื่อม Firebase)";
  } else if (store_.syncing()) {
    line = "กำลังซิงค์ลิงก์แชร์…";
  } else if (store_.lastError()) {
    line = qs(*store_.lastError());
  } else if (!store_.lastSyncAt()) {
    line = "คลาวด์พร้อม — ยังไม่ได้ตรวจสอบการซิงค์";
  } else {
    line = qs("ซิงค์ลิงก์สำเร็จ " + shareDateTimeText(*store_.lastSyncAt()));
  }
  status_->setText(line);
  // The colour is chosen apart from the text. With the cloud available, a sync running and an
  // earlier error still stored, the line says it is syncing but is drawn in amber.
  PosTheme::thai(QColor::fromRgba(cloud && !store_.lastError() ? kShareGreen : kShareAmber), 14, 600).applyTo(status_);

  // takeAt hands over the layout item, so it is deleted here. Its widget is hidden at once and
  // deleted later, because a redraw may be started from a signal of one of these very cards.
  while (QLayoutItem* item = listLayout_->takeAt(0)) {
    if (QWidget* old = item->widget()) {
      old->hide();
      old->deleteLater();
    }
    delete item;
  }
  // The spinner stays until a later redraw finds the store hydrated; showing the empty text now
  // would wrongly say that there are no shares.
  if (!store_.hydrated()) {
    listLayout_->addWidget(new PosSpinner(services_.scheduler, 32, 3), 0, Qt::AlignHCenter);
    return;
  }
  const auto shares = store_.forStore(storeId);
  if (shares.empty()) {
    auto* empty = shareLabel("ยังไม่มีลิงก์แชร์", 16, pos_colors::kInk, 700);
    empty->setAlignment(Qt::AlignHCenter);
    auto* hint = shareLabel("กด “สร้างลิงก์ใหม่”", 14, pos_colors::kSlate);
    hint->setAlignment(Qt::AlignHCenter);
    listLayout_->addWidget(empty);
    listLayout_->addWidget(hint);
    return;
  }
  for (const auto& share : shares) listLayout_->addWidget(shareCard(share));
}

// Each button's action captures its own copy of the share, because the list that the reference
// points into is gone once the redraw ends.
QWidget* AccountingSharePage::shareCard(const AccountingShare& share) {
  auto* card = new QFrame;
  card->setObjectName("shareCard");
  setPosBoxLook(card, posCardLook(14));
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(16, 14, 16, 14);
  layout->setSpacing(6);
  const Clock& clock = services_.clock;
  const QRgb stateColour = statusColour(share, clock);
  auto* stateRow = new QHBoxLayout;
  stateRow->setSpacing(6);
  auto* state = shareLabel(qs(share.statusLabel(clock)), 15, stateColour, 700);
  state->setObjectName("shareCardState");
  stateRow->addWidget(state);
  if (share.cloudPublished) {
    auto* published = new MaterialIconView(MaterialIcon("cloud_done"), pos_colors::color(stateColour), 18);
    published->setObjectName("shareCardPublished");
    stateRow->addWidget(published);
  }
  stateRow->addStretch(1);
  layout->addLayout(stateRow);
  if (!share.cloudPublished) layout->addWidget(shareLabel("รอซิงค์คลาวด์ — กดปุ่มซิงค์ด้านบน", 13, kShareAmber));
  // A share without a period falls back to its creation date at both ends: created on 5 March, it
  // reads 5 March – 5 March.
  const DateTime from = share.periodFrom.value_or(share.createdAt);
  const DateTime to = share.periodTo.value_or(share.createdAt);
  layout->addWidget(shareLabel(qs(std::string(share.supplementOf ? "เอกสารเพิ่มเติม · " : "") +
                                  "ช่วงข้อมูล: " + shareDateText(from) + " – " + shareDateText(to)),
                               15, pos_colors::kInk, 700));
  layout->addWidget(
      shareLabel(qs("เริ่มส่ง: " + shareDateTimeText(share.sendAt) + "   หมดอายุ: " + shareDateTimeText(share.expiresAt)),
                 13, pos_colors::kSlate));
  auto* link = shareLabel(qs(AccountingShareStore::publicUrl(share.token)), 13, pos_colors::kBrand);
  link->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(link);
  auto* buttons = new QWidget;
  auto* row = new WrapLayout(buttons);
  // Captures by reference, which holds because it is called only while this card is being built.
  // The action itself is copied into the connection and ends with the page or the button.
  auto add = [&](const QString& text, const char* name, std::function<void()> action,
                 std::optional<MaterialIcon> icon = std::nullopt) {
    auto* button = makePosButton(PosButtonKind::text, text);
    button->setObjectName(name);
    if (icon) button->setIcon(materialIcon(*icon, pos_colors::color(pos_colors::kBrand), 18));
    connect(button, &QPushButton::clicked, this, action);
    row->addWidget(button);
    return button;
  };
  add(
      "คัดลอกลิงก์", "shareCopy", [this, share] { copyLink(share); }, MaterialIcon("content_copy"));
  // A supplement belongs to the period of its original share, so it is offered only when both ends
  // are stored.
  if (share.periodFrom && share.periodTo) {
    add("+ ส่งเอกสารเพิ่มเติมของรอบเดิม", "shareSupplement", [this, share] { supplement(share); });
  }
  add(
      "ไฟล์แชร์", "shareDownload", [this, share] { downloadPack(share); }, MaterialIcon("download"));
  if (!share.revokedAt) {
    // The member is called through this-> because the button variable being declared here has the
    // same name and hides it. A revoked share gets no such button but keeps copy and download.
    auto* revoke = add("ลบลิงก์", "shareRevoke", [this, share] { this->revoke(share); });
    setPosButtonDanger(revoke);
  }
  layout->addWidget(buttons);
  return card;
}

AccountingShareCreateContext AccountingSharePage::createContext(std::string storeId, std::string shopName,
                                                                std::string taxId,
                                                                std::optional<AccountingShare> supplementOf) {
  // Copied first because storeId is moved into the context before the sales function is
  // initialised. The two data functions hold copies and not the page, so the form can call them on
  // submit without it.
  const std::string shop = storeId;
  return {.store = store_,
          .clock = services_.clock,
          .storeId = std::move(storeId),
          .shopName = std::move(shopName),
          .taxId = std::move(taxId),
          .supplementOf = std::move(supplementOf),
          .sales = [sales = services_.sales, shop] { return sales(shop); },
          .purchases = services_.purchases};
}

void AccountingSharePage::create() {
  const auto& session = services_.shared.sessionProvider.value();
  if (!session) return;
  const ShopSettings& settings = services_.shared.shopSettingsProvider.value();
  // The name in the shop settings wins; the session's store name is used only when the setting is
  // empty.
  const std::string name = settings.shopName.empty() ? session->storeName : settings.shopName;
  QPointer<AccountingSharePage> self(this);
  openAccountingShareCreatePage(this, createContext(session->storeId, name, settings.taxId, std::nullopt))
      .onComplete([self](const Future<std::optional<AccountingShare>>& created) {
        // Three endings stop here without a message: the page was closed, the creation page
        // failed, or it was left without creating a share.
        if (!self || created.hasError() || !created.get()) return;
        showAccountingShareCreatedDialog(self, *created.get());
        self->rebuild();
      });
}

// Shop id, name and tax id come from the original share and not from the current settings, so a
// supplement keeps the original's details even if the settings have changed since.
void AccountingSharePage::supplement(const AccountingShare& share) {
  QPointer<AccountingSharePage> self(this);
  openAccountingShareCreatePage(this, createContext(share.storeId, share.shopName, share.taxId, share))
      .onComplete([self](const Future<std::optional<AccountingShare>>& created) {
        if (!self || created.hasError() || !created.get()) return;
        self->rebuild();
        showAccountingShareCreatedDialog(self, *created.get());
      });
}

void AccountingSharePage::copyLink(const AccountingShare& share) {
  QApplication::clipboard()->setText(qs(AccountingShareStore::publicUrl(share.token)));
  notice("คัดลอกลิงก์แล้ว");
}

void AccountingSharePage::downloadPack(const AccountingShare& share) {
  QPointer<AccountingSharePage> self(this);
  // The first eight characters of the token tell the files apart: abcdefghijkl gives
  // tamberlo-tax-abcdefgh.json. A shorter token is used whole. The JSON is indented by two spaces.
  services_.files.download("tamberlo-tax-" + share.token.substr(0, 8) + ".json", share.toJson().dump(2))
      .onComplete([self](const Future<std::optional<std::string>>& written) {
        // Only a written file is told; a failed or cancelled save ends here.
        if (!self || written.hasError() || !written.get()) return;
        self->notice("บันทึกไฟล์แชร์แล้ว — ส่งคู่กับรหัสผ่านให้บัญชี");
      });
}

void AccountingSharePage::revoke(const AccountingShare& share) {
  QPointer<AccountingSharePage> self(this);
  // Only the token is kept across the dialog, as the card and its share may be replaced by a
  // redraw while the question is open.
  const std::string token = share.token;
  showFormDialog<bool>(this, []() -> QWidget* {
    auto* frame = new PosDialogFrame("ลบลิงก์นี้?", shareLabel("สำนักงานบัญชีจะเปิดดูข้อมูลไม่ได้ทันที", 15, pos_colors::kInk));
    frame->addButton("ยกเลิก", [] { return std::any(false); });
    frame->addButton("ลบลิงก์", [] { return std::any(true); });
    return frame;
  }).onComplete([self, token](const Future<std::optional<bool>>& answer) {
    // Closing the dialog without choosing gives no value, which counts as a refusal.
    if (!self || answer.hasError() || !answer.get().value_or(false)) return;
    // The page is checked again here because it can be closed while the store is working. The
    // redraw happens whatever the outcome and shows what the store then holds.
    self->store_.revoke(token).onComplete([self](const Future<void>&) {
      if (self) self->rebuild();
    });
  });
}

}  // namespace tamberlo
