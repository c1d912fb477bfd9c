/*
 * Keeps a list of contacts in step with the store, the signed-in session and the search box: a
 * change in any of them leads to rebuild, which queries the store and gives the column a fresh set
 * of rows. edit and confirmDelete remember the session they were opened under and compare it with
 * the current one before they write. Work that finishes later first checks through alive_ that the
 * page still exists, then reports its outcome through notice.
 */
#include "features/admin/contacts/admin_service_contacts_page.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "core/error_text.hpp"
#include "features/admin/contacts/record_book_column.hpp"
#include "features/admin/contacts/service_contact_editor_page.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/time/clock.hpp"
#include "services/shop_rules/shop_phone.hpp"
#include "services/tax/service_contact_store.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_record_tile.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

// Shop ids are compared as normalized phone numbers, so two spellings that normalizePhone maps to
// one value count as the same shop.
bool sameShop(const std::string& a, const std::string& b) { return normalizePhone(a) == normalizePhone(b); }

// The app bar needs this button while the base class is being initialized, before pull_ exists;
// the constructor finds it again by its object name.
QToolButton* makeContactsPullButton() {
  auto* button = new QToolButton;
  button->setObjectName("contacts_pull");
  return button;
}

}  // namespace

// The base class is initialized before s_, so services.leave is read before services is moved
// from.
AdminServiceContactsPage::AdminServiceContactsPage(AdminServiceContactsPageServices services, QWidget* parent)
    : PosWorkspace(
          new PosChromeAppBar("สมุดผู้ติดต่อบริการ", {.onBack = services.leave, .actions = {makeContactsPullButton()}}),
          new QWidget, parent),
      s_(std::move(services)) {
  setObjectName("AdminServiceContactsPage");
  // The name must match the one set in makeContactsPullButton, since the pointer is used without a
  // null check from here on.
  pull_ = findChild<QToolButton*>("contacts_pull");
  pull_->setToolTip("ดึงจากคลาวด์");
  pull_->setIcon(materialIcon("sync_alt", pos_colors::color(pos_colors::kInk), 22));
  pull_->setAutoRaise(true);
  connect(pull_, &QToolButton::clicked, this, [this] { pull(false); });
  // The column has to exist before the search box is connected and before the first rebuild, which
  // both go through it.
  column_ = std::make_unique<RecordBookColumn>(body(), "contacts", "ค้นหาชื่อ / เบอร์ / บัญชี / เลขบิล");
  auto* add = makePosButton(PosButtonKind::filled, "เพิ่ม");
  add->setObjectName("contacts_add");
  add->setMinimumHeight(48);
  connect(add, &QPushButton::clicked, this, [this] { edit(); });
  setFloatingActionButton(add);
  connect(column_->search(), &QLineEdit::textChanged, this, [this] { rebuild(); });
  // A sign-in, a sign-out or a change of shop redraws the list, as does a change reported by the
  // store.
  watches_.push_back(s_.shared.sessionProvider.listen([this](const auto&) { rebuild(); }));
  watches_.push_back(s_.contacts.listen([this] { rebuild(); }));
  rebuild();
  // The first pull is posted instead of run inside the constructor. The page may be destroyed
  // before its turn comes, so the task tests the weak pointer before it touches this.
  std::weak_ptr<bool> alive = alive_;
  s_.scheduler.post([this, alive] {
    if (alive.lock()) pull(true);
  });
}

AdminServiceContactsPage::~AdminServiceContactsPage() { *alive_ = false; }

// Swaps the icon for "…" and disables the button, so a second tap can't start another pull while
// one is running.
void AdminServiceContactsPage::setBusy(bool busy) {
  busy_ = busy;
  pull_->setEnabled(!busy);
  pull_->setIcon(busy ? QIcon() : materialIcon("sync_alt", pos_colors::color(pos_colors::kInk), 22));
  pull_->setText(busy ? "…" : "");
}

Future<void> AdminServiceContactsPage::pull(bool silent) {
  // Copied, not referenced, because the session may change while the coroutine is suspended.
  const auto session = s_.shared.sessionProvider.value();
  if (!session) co_return;
  std::weak_ptr<bool> alive = alive_;
  setBusy(true);
  Future<ShopCloudSyncResult> pulled = s_.contacts.pullFromCloud(session->storeId);
  ShopCloudSyncResult result;
  try {
    result = co_await pulled;
  } catch (...) {
    // The button is released before the exception travels on to the returned future; otherwise it
    // would stay disabled after a failed pull.
    if (alive.lock()) setBusy(false);
    throw;
  }
  // The page may have been destroyed during the wait. alive lives in the coroutine's own frame and
  // can still be read then, unlike the page's members.
  if (!alive.lock()) co_return;
  if (!silent) {
    // An ok result without a message is reported by its count, so a count of 3 gives "3
    // รายการจากคลาวด์". In the other cases the result's own message is shown, also when it is ok.
    const QString text = result.ok && result.message.empty()
                             ? QString("ซิงค์ผู้ติดต่อบริการแล้ว · %1 รายการจากคลาวด์").arg(result.count)
                             : qs(result.message);
    notice(text);
  }
  setBusy(false);
  // Besides the rows this passes store.lastPull() to the column, which decides whether the banner
  // is shown.
  rebuild();
}

// Without a session the store isn't queried, and the empty list says that nobody is signed in
// instead of that there are no contacts.
void AdminServiceContactsPage::rebuild() {
  const auto& session = s_.shared.sessionProvider.value();
  ServiceContactStore& store = s_.contacts;
  const std::vector<ServiceContact> contacts =
      session ? store.search(session->storeId, column_->search()->text().toStdString()) : std::vector<ServiceContact>{};
  std::vector<QWidget*> rows;
  rows.reserve(contacts.size());
  for (const ServiceContact& contact : contacts) rows.push_back(contactRow(contact));
  column_->show(rows, store.lastPull(), session ? "ยังไม่มีผู้ติดต่อบริการ" : "ยังไม่ได้เข้าสู่ระบบร้าน");
}

// Both tap handlers copy the contact, because the reference points into a vector that is gone once
// rebuild returns.
QWidget* AdminServiceContactsPage::contactRow(const ServiceContact& contact) {
  const QString title = qs(contact.title());
  auto* tile = new PosRecordTile(
      {.leading = recordBookBadge(title),
       .title = recordBookText(title, 15, 800, pos_colors::kInk),
       .subtitle = recordBookText(qs(contact.subtitle()), 13, 400, pos_colors::kSlate),
       .trailing = new MaterialIconView(MaterialIcon("chevron_right"), pos_colors::color(pos_colors::kSlate), 22),
       .onTap = [this, contact] { edit(contact); },
       .onLongPress = [this, contact] { confirmDelete(contact); }});
  tile->setObjectName(qs("contact_row_" + contact.id));
  return tile;
}

void AdminServiceContactsPage::notice(const QString& text) const {
  // The text is dropped when no messenger is found for this page.
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain(text));
}

// Holds when someone was signed in at opening and the same staff member is signed in now, for the
// same shop. A sign-out in between makes it false.
bool AdminServiceContactsPage::sameSignIn(const std::optional<StoreSession>& opened) const {
  const auto& now = s_.shared.sessionProvider.value();
  return opened && now && now->staffId == opened->staffId && sameShop(now->storeId, opened->storeId);
}

// Without a contact the editor opens for a new one. Nothing opens when nobody is signed in or when
// the contact belongs to another shop.
void AdminServiceContactsPage::edit(std::optional<ServiceContact> existing) {
  const auto session = s_.shared.sessionProvider.value();
  if (!session || (existing && !sameShop(existing->storeId, session->storeId))) return;
  std::weak_ptr<bool> alive = alive_;
  pushPosPage<ServiceContactDraft>(this, [this, existing] {
    return new ServiceContactEditorPage(s_.scheduler, existing);
  }).onComplete([this, alive, existing, session](const Future<std::optional<ServiceContactDraft>>& answer) {
    // A failed page or one closed without a draft leaves the store untouched.
    if (!alive.lock() || answer.hasError() || !answer.get()) return;
    // A change of staff or shop meanwhile drops the draft.
    if (!sameSignIn(session)) return;
    const ServiceContactDraft& d = *answer.get();
    // An edit keeps the contact's id and a new contact gets an empty one. updatedAt is the moment
    // of saving, not the moment the editor was opened.
    ServiceContact contact{.id = existing ? existing->id : "",
                           .storeId = session->storeId,
                           .kind = d.kind,
                           .updatedAt = s_.clock.now(),
                           .customerName = d.customerName,
                           .nationalId = d.nationalId,
                           .phone = d.phone,
                           .bankName = d.bankName,
                           .accountNo = d.accountNo,
                           .accountName = d.accountName,
                           .billRef = d.billRef};
    // The save may outlast the page as well, so the outcome is announced only if the page is still
    // there.
    s_.contacts.upsert(contact).onComplete([this, alive, added = !existing](const Future<ServiceContact>& stored) {
      if (!alive.lock()) return;
      notice(stored.hasError() ? qs(errorText(stored.exception())) : added ? "เพิ่มผู้ติดต่อบริการแล้ว" : "บันทึกแล้ว");
    });
  });
}

// Applies the same session and shop test as edit before it asks anything.
void AdminServiceContactsPage::confirmDelete(const ServiceContact& contact) {
  const auto session = s_.shared.sessionProvider.value();
  if (!session || !sameShop(contact.storeId, session->storeId)) return;
  const QString text = "ลบ «" + qs(contact.title()) + "» (" + QString::fromUtf8(thaiName(contact.kind)) + ")";
  std::weak_ptr<bool> alive = alive_;
  showFormDialog<bool>(this, [text] {
    PosDialogFrame* frame = recordDeleteQuestion("ลบผู้ติดต่อบริการ?", text);
    frame->setObjectName("contact_delete_dialog");
    return frame;
  }).onComplete([this, alive, contact, session](const Future<std::optional<bool>>& answer) {
    // A dialog closed without an answer counts as no, through value_or(false).
    if (!alive.lock() || answer.hasError() || !answer.get().value_or(false) || !sameSignIn(session)) return;
    // Passes the shop id as the contact itself carries it, which may be spelled differently from
    // the session's.
    s_.contacts.remove(contact.id, contact.storeId).onComplete([this, alive](const Future<void>& done) {
      if (alive.lock()) notice(done.hasError() ? qs(errorText(done.exception())) : "ลบแล้ว");
    });
  });
}

}  // namespace tamberlo
