/*
 * Shows the signed-in shop's service contacts as a searchable list and lets staff pull, add, edit
 * and delete them. rebuild() redraws the list from the contact store at construction, on search
 * input, on session or store changes and after a pull. edit() and confirmDelete() ask first, then
 * write to the store, leaving the redraw to the store listener. Asynchronous answers check a weak
 * pointer to alive_ before touching the page, and those that follow a question also compare the
 * sign-in with the one that asked it.
 */
#include "features/admin/admin_service_contacts_page.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/error_text.hpp"
#include "features/admin/service_contact_editor_page.hpp"
#include "features/till/till_icons.hpp"
#include "features/till/till_providers.hpp"
#include "services/auth/shop_phone.hpp"
#include "ui/pos_buttons.hpp"
#include "ui/pos_chrome_app_bar.hpp"
#include "ui/pos_colors.hpp"
#include "ui/pos_dialog_frame.hpp"
#include "ui/pos_notice.hpp"
#include "ui/pos_page_openers.hpp"
#include "ui/pos_record_tile.hpp"
#include "ui/pos_theme.hpp"
#include "ui/qt_text.hpp"
#include "ui/snack_bar.hpp"

namespace tamberlo {
namespace {

// Plain text format keeps contact data that happens to contain markup from being rendered as rich
// text.
QLabel* contactsText(const QString& text, int size, int weight, QRgb color) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  PosTheme::thai(pos_colors::color(color), size, weight).applyTo(label);
  return label;
}

// Shop ids are compared as normalized phone numbers, so two spellings of one number count as the
// same shop.
bool sameShop(const std::string& a, const std::string& b) { return normalizePhone(a) == normalizePhone(b); }

// Built before the page's own constructor body runs, so the object name is what lets that body
// find the button again.
QToolButton* makeContactsPullButton() {
  auto* button = new QToolButton;
  button->setObjectName("contacts_pull");
  return button;
}

}  // namespace

// The base class is initialized before s_, so services.leave is copied while services is still
// intact; the move comes after.
AdminServiceContactsPage::AdminServiceContactsPage(AdminServiceContactsPageServices services, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("สมุดผู้ติดต่อบริการ",
                                       {.onBack = services.leave, .actions = {makeContactsPullButton()}}),
                   new QWidget, parent),
      s_(std::move(services)) {
  setObjectName("AdminServiceContactsPage");
  // The app bar must already be part of this page here, or the lookup would return null and the
  // next line would fail.
  pull_ = findChild<QToolButton*>("contacts_pull");
  pull_->setToolTip("ดึงจากคลาวด์");
  pull_->setIcon(tillIcon("sync_alt", pos_colors::color(pos_colors::kInk), 22));
  pull_->setAutoRaise(true);
  connect(pull_, &QToolButton::clicked, this, [this] { pull(false); });
  auto* column = new QVBoxLayout(body());
  column->setContentsMargins(16, 12, 16, 0);
  column->setSpacing(10);
  search_ = new QLineEdit;
  search_->setObjectName("contacts_search");
  search_->setPlaceholderText("ค้นหาชื่อ / เบอร์ / บัญชี / เลขบิล");
  search_->setMinimumHeight(44);
  search_->addAction(tillIcon("search", pos_colors::color(pos_colors::kSlate), 20), QLineEdit::LeadingPosition);
  column->addWidget(search_);
  count_ = contactsText("", 13, 600, pos_colors::kSlate);
  count_->setObjectName("contacts_count");
  column->addWidget(count_);
  banner_ = contactsText("", 13, 600, 0xFF9A3412);
  banner_->setObjectName("contacts_banner");
  banner_->setStyleSheet("background: #FFF7ED; border: 1px solid #FDBA74; border-radius: 10px; padding: 10px;");
  column->addWidget(banner_);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* listBox = new QWidget;
  list_ = new QVBoxLayout(listBox);
  // The bottom margin lets the last row scroll clear of the floating add button.
  list_->setContentsMargins(0, 0, 0, 88);
  list_->setSpacing(8);
  scroll->setWidget(listBox);
  column->addWidget(scroll, 1);
  auto* add = makePosButton(PosButtonKind::filled, "เพิ่ม");
  add->setObjectName("contacts_add");
  add->setMinimumHeight(48);
  connect(add, &QPushButton::clicked, this, [this] { edit(); });
  setFloatingActionButton(add);
  connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
  // A sign-in, a sign-out or a change in the store redraws the list without the user's doing.
  watches_.push_back(s_.hub.sessionProvider.listen([this](const auto&) { rebuild(); }));
  watches_.push_back(s_.hub.serviceContactStoreProvider().listen([this] { rebuild(); }));
  // Draws what the store already holds, so the page has content before the first pull answers.
  rebuild();
  std::weak_ptr<bool> alive = alive_;
  // The first pull waits until the constructor has returned. It is silent because nobody asked for
  // it, and it is skipped when the page is closed before the task runs.
  s_.scheduler.post([this, alive] {
    if (alive.lock()) pull(true);
  });
}

AdminServiceContactsPage::~AdminServiceContactsPage() { *alive_ = false; }

// Disabling the button while busy keeps a second pull from being started by a click. The icon
// gives way to an ellipsis and returns afterwards.
void AdminServiceContactsPage::setBusy(bool busy) {
  busy_ = busy;
  pull_->setEnabled(!busy);
  pull_->setIcon(busy ? QIcon() : tillIcon("sync_alt", pos_colors::color(pos_colors::kInk), 22));
  pull_->setText(busy ? "…" : "");
}

// Fetches the shop's contacts from the cloud; does nothing when nobody is signed in. The page can
// be destroyed while this is suspended, so no member may be touched after the await before alive
// has been checked.
Future<void> AdminServiceContactsPage::pull(bool silent) {
  const auto session = s_.hub.sessionProvider.value();
  if (!session) co_return;
  std::weak_ptr<bool> alive = alive_;
  setBusy(true);
  Future<ShopCloudSyncResult> pulled = s_.hub.serviceContactStoreProvider().pullFromCloud(session->storeId);
  ShopCloudSyncResult result;
  try {
    result = co_await pulled;
  } catch (...) {
    // The button is released before the exception goes on to the returned future; otherwise it
    // would stay disabled after a failure.
    if (alive.lock()) setBusy(false);
    throw;
  }
  if (!alive.lock()) co_return;
  // A message in the result takes precedence even when the pull succeeded; the count is shown for
  // a success without one. A silent pull skips this notice, but its failure can still reach the
  // banner.
  if (!silent) {
    const QString text = result.ok && result.message.empty()
                             ? QString("ซิงค์ผู้ติดต่อบริการแล้ว · %1 รายการจากคลาวด์").arg(result.count)
                             : qs(result.message);
    notice(text);
  }
  setBusy(false);
  rebuild();
}

// Redraws the rows, the count and the banner from scratch. Without a session the contact list is
// empty and the text asks for a sign-in instead of reporting no contacts.
void AdminServiceContactsPage::rebuild() {
  while (QLayoutItem* item = list_->takeAt(0)) {
    // takeAt() hands over the layout item but not its widget, so both are disposed of. The widget
    // goes later because a row's own handler may still be running; the trailing stretch has no
    // widget.
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  const auto& session = s_.hub.sessionProvider.value();
  ServiceContactStore& store = s_.hub.serviceContactStoreProvider();
  const std::vector<ServiceContact> contacts =
      session ? store.search(session->storeId, search_->text().toStdString()) : std::vector<ServiceContact>{};
  count_->setText(QString("ทั้งหมด %1 รายการ · ซิงค์ข้ามเครื่องอัตโนมัติ").arg(contacts.size()));
  const ShopCloudSyncResult& last = store.lastPull();
  banner_->setText(qs(last.message));
  // The banner tells of the last pull, not of the current search, and stays hidden if that pull
  // failed without a message.
  banner_->setVisible(!last.ok && !last.message.empty());
  if (contacts.empty()) {
    auto* empty = contactsText(session ? "ยังไม่มีผู้ติดต่อบริการ" : "ยังไม่ได้เข้าสู่ระบบร้าน", 15, 600, pos_colors::kSlate);
    empty->setObjectName("contacts_empty");
    empty->setAlignment(Qt::AlignCenter);
    list_->addWidget(empty);
  }
  for (const ServiceContact& contact : contacts) list_->addWidget(contactRow(contact));
  // Takes up the spare height, so that few rows stay at the top.
  list_->addStretch();
}

QWidget* AdminServiceContactsPage::contactRow(const ServiceContact& contact) {
  const QString title = qs(contact.title());
  // front() needs a non-empty string, so a contact without a title gets a question mark as its
  // badge.
  auto* badge = contactsText(title.isEmpty() ? "?" : QString(title.front()), 16, 800, pos_colors::kBrand);
  badge->setAlignment(Qt::AlignCenter);
  badge->setFixedSize(40, 40);
  badge->setStyleSheet("background: #FFF0F3; border-radius: 20px;");
  // Both handlers hold their own copy of the contact, since the vector it comes from ends with
  // rebuild().
  auto* tile = new PosRecordTile({.leading = badge,
                                  .title = contactsText(title, 15, 800, pos_colors::kInk),
                                  .subtitle = contactsText(qs(contact.subtitle()), 13, 400, pos_colors::kSlate),
                                  .trailing = contactsText("›", 20, 700, pos_colors::kSlate),
                                  .onTap = [this, contact] { edit(contact); },
                                  .onLongPress = [this, contact] { confirmDelete(contact); }});
  tile->setObjectName(qs("contact_row_" + contact.id));
  return tile;
}

void AdminServiceContactsPage::notice(const QString& text) const {
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain(text));
}

// False when either side has no session. Staff ids must match exactly, shop ids after normalizing.
bool AdminServiceContactsPage::sameSignIn(const std::optional<StoreSession>& opened) const {
  const auto& now = s_.hub.sessionProvider.value();
  return opened && now && now->staffId == opened->staffId && sameShop(now->storeId, opened->storeId);
}

// Without an existing contact this adds a new one. A contact of another shop is refused before the
// editor opens.
void AdminServiceContactsPage::edit(std::optional<ServiceContact> existing) {
  const auto session = s_.hub.sessionProvider.value();
  if (!session || (existing && !sameShop(existing->storeId, session->storeId))) return;
  std::weak_ptr<bool> alive = alive_;
  pushPosPage<ServiceContactDraft>(this, [this, existing] {
    return new ServiceContactEditorPage(s_.scheduler, existing);
  }).onComplete([this, alive, existing, session](const Future<std::optional<ServiceContactDraft>>& answer) {
    // The error test comes before get(), and an empty answer means the editor was closed without a
    // draft.
    if (!alive.lock() || answer.hasError() || !answer.get()) return;
    // A change of staff or shop meanwhile drops the draft.
    if (!sameSignIn(session)) return;
    const ServiceContactDraft& d = *answer.get();
    // An edited contact keeps its id, a new one is passed with an empty id. The shop comes from
    // the session and the time from the hub's clock, not from the draft.
    ServiceContact contact{.id = existing ? existing->id : "",
                           .storeId = session->storeId,
                           .kind = d.kind,
                           .updatedAt = s_.hub.clock().now(),
                           .customerName = d.customerName,
                           .nationalId = d.nationalId,
                           .phone = d.phone,
                           .bankName = d.bankName,
                           .accountNo = d.accountNo,
                           .accountName = d.accountName,
                           .billRef = d.billRef};
    s_.hub.serviceContactStoreProvider().upsert(contact).onComplete(
        [this, alive, added = !existing](const Future<ServiceContact>& stored) {
          if (!alive.lock()) return;
          notice(stored.hasError() ? qs(errorText(stored.exception())) : added ? "เพิ่มผู้ติดต่อบริการแล้ว" : "บันทึกแล้ว");
        });
  });
}

void AdminServiceContactsPage::confirmDelete(const ServiceContact& contact) {
  const auto session = s_.hub.sessionProvider.value();
  if (!session || !sameShop(contact.storeId, session->storeId)) return;
  const QString text = "ลบ «" + qs(contact.title()) + "» (" + QString::fromUtf8(thaiName(contact.kind)) + ")";
  std::weak_ptr<bool> alive = alive_;
  // The dialog gets finished text and the answer handler a copy of the contact, because the row
  // behind the reference may be rebuilt while the question is open.
  showFormDialog<bool>(this, [text] {
    auto* frame = new PosDialogFrame("ลบผู้ติดต่อบริการ?", contactsText(text, 15, 400, pos_colors::kInk));
    frame->setObjectName("contact_delete_dialog");
    frame->addButton("ยกเลิก", [] { return std::any(false); });
    setFilledButtonColor(frame->addButton("ลบ", [] { return std::any(true); }), pos_colors::color(pos_colors::kBrand));
    return frame;
  }).onComplete([this, alive, contact, session](const Future<std::optional<bool>>& answer) {
    // Closing the dialog without a choice counts as no, and a changed sign-in cancels the
    // deletion.
    if (!alive.lock() || answer.hasError() || !answer.get().value_or(false) || !sameSignIn(session)) return;
    s_.hub.serviceContactStoreProvider().remove(contact.id, contact.storeId).onComplete(
        [this, alive](const Future<void>& done) {
          if (alive.lock()) notice(done.hasError() ? qs(errorText(done.exception())) : "ลบแล้ว");
        });
  });
}

}  // namespace tamberlo
