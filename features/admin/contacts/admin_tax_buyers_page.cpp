/*
 * Shows the tax buyers that the store finds for the current shop and search text, and rebuilds the
 * rows when the session, the store or the text changes. Pulling, saving and deleting run
 * asynchronously: each continuation checks that the page still exists, and an answer from the
 * editor or the delete question is used only if the same staff member is still signed in to the
 * same shop. setPulling keeps the button, its icon and its spinner in step during a pull.
 */
#include "features/admin/contacts/admin_tax_buyers_page.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "core/error_text.hpp"
#include "features/admin/contacts/record_book_column.hpp"
#include "features/admin/contacts/tax_buyer_editor_page.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/time/clock.hpp"
#include "services/shop_rules/shop_phone.hpp"
#include "services/tax/tax_buyer_store.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_record_tile.hpp"
#include "ui/controls/pos_spinner.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// Normalizing both sides lets differently written forms of one phone number pass as one shop.
bool sameTaxBuyerShop(const std::string& a, const std::string& b) { return normalizePhone(a) == normalizePhone(b); }

// Created apart from the constructor body because the app bar takes it in the base initializer;
// the name is how the constructor gets hold of it afterwards.
QToolButton* makeTaxBuyersPullButton() {
  auto* button = new QToolButton;
  button->setObjectName("tax_buyers_pull");
  return button;
}

// Leaves out an empty branch or address together with its separator. simplified() folds line
// breaks and repeated spaces, so an address typed as "12 A", line break, "B" reads "12 A B".
QString taxBuyerSubtitle(const TaxBuyer& buyer) {
  QString text = "เลขภาษี " + qs(buyer.taxId);
  if (!buyer.branch.empty()) text += " · " + qs(buyer.branch);
  if (!buyer.address.empty()) text += " · " + qs(buyer.address).simplified();
  return text;
}

}  // namespace

// services.leave is read for the base class first; the move into s_ comes after it, because
// members are initialized later than bases.
AdminTaxBuyersPage::AdminTaxBuyersPage(AdminTaxBuyersPageServices services, QWidget* parent)
    : PosWorkspace(
          new PosChromeAppBar("ผู้ขอใบกำกับภาษี", {.onBack = services.leave, .actions = {makeTaxBuyersPullButton()}}),
          new QWidget, parent),
      s_(std::move(services)) {
  setObjectName("AdminTaxBuyersPage");
  pull_ = findChild<QToolButton*>("tax_buyers_pull");
  pull_->setToolTip("ดึงจากคลาวด์");
  pull_->setAutoRaise(true);
  pull_->setFixedSize(44, 44);
  auto* spinner = new PosSpinner(s_.scheduler, 22, 2, pull_);
  spinner->setObjectName("tax_buyers_pull_progress");
  // Centres the spinner in the fixed button: (44 - 22) / 2 = 11 on each side.
  spinner->setGeometry(11, 11, 22, 22);
  spinner->hide();
  connect(pull_, &QToolButton::clicked, this, [this] { pull(false); });
  // Has to follow the creation of the spinner, which setPulling looks up by name. It also gives
  // the button its idle icon.
  setPulling(false);

  // Needed before the connections and the first rebuild below, since rebuild reads the search box
  // and fills the list through it.
  column_ = std::make_unique<RecordBookColumn>(body(), "tax_buyers", "ค้นหาชื่อ / เลขภาษี / ที่อยู่ / เบอร์");
  auto* add = makePosButton(PosButtonKind::filled, "เพิ่ม");
  add->setObjectName("tax_buyers_add");
  add->setIcon(materialIcon("person", pos_colors::color(pos_colors::kWhite), 20));
  add->setMinimumHeight(48);
  connect(add, &QPushButton::clicked, this, [this] { edit(); });
  setFloatingActionButton(add);
  connect(column_->search(), &QLineEdit::textChanged, this, [this] { rebuild(); });
  watches_.push_back(s_.shared.sessionProvider.listen([this](const auto&) { rebuild(); }));
  // Saves and deletions don't call rebuild themselves, so the rows follow the store through this
  // listener.
  watches_.push_back(s_.taxBuyers.listen([this] { rebuild(); }));
  rebuild();
  // The silent pull waits for the first frame.
  std::weak_ptr<bool> alive = alive_;
  s_.scheduler.post([this, alive] {
    // true keeps the automatic pull from showing a notice; a pull from the button does show one.
    if (alive.lock()) pull(true);
  });
}

AdminTaxBuyersPage::~AdminTaxBuyersPage() { *alive_ = false; }

void AdminTaxBuyersPage::setPulling(bool pulling) {
  pulling_ = pulling;
  pull_->setEnabled(!pulling);
  pull_->setIcon(pulling ? QIcon() : materialIcon("sync_alt", pos_colors::color(pos_colors::kInk), 22));
  // The lookup relies on the object name given in the constructor, and its result is used without
  // a null check.
  pull_->findChild<PosSpinner*>("tax_buyers_pull_progress")->setVisible(pulling);
}

// Returns at once when nobody is signed in, before the button changes its state.
Future<void> AdminTaxBuyersPage::pull(bool silent) {
  // A copy, so storeId stays the one this pull was started for, whatever the provider holds later.
  const auto session = s_.shared.sessionProvider.value();
  if (!session) co_return;
  std::weak_ptr<bool> alive = alive_;
  setPulling(true);
  Future<ShopCloudSyncResult> pulled = s_.taxBuyers.pullFromCloud(session->storeId);
  ShopCloudSyncResult result;
  try {
    result = co_await pulled;
  } catch (...) {
    // Puts the button back before rethrowing, as the lines after the try block don't run on
    // failure.
    if (alive.lock()) setPulling(false);
    throw;
  }
  // Nothing of the page may be touched beyond this point if it was destroyed during the wait.
  if (!alive.lock()) co_return;
  if (!silent) {
    // The count is shown just for an ok result with no message of its own; a failure or an ok
    // result with a message shows that message.
    notice(result.ok && result.message.empty() ? QString("ซิงค์ผู้ขอใบกำกับแล้ว · %1 รายการจากคลาวด์").arg(result.count)
                                               : qs(result.message));
  }
  // No rebuild follows here: a redraw after the pull comes from the listener on the store.
  setPulling(false);
}

// An empty shop id stands for being signed out. The search still runs with it, and the same test
// picks the text for an empty list.
void AdminTaxBuyersPage::rebuild() {
  const auto& session = s_.shared.sessionProvider.value();
  const std::string shop = session ? session->storeId : std::string();
  TaxBuyerStore& store = s_.taxBuyers;
  std::vector<QWidget*> rows;
  for (const TaxBuyer& buyer : store.search(shop, column_->search()->text().toStdString())) {
    rows.push_back(buyerRow(buyer));
  }
  column_->show(rows, store.lastPull(), shop.empty() ? "ยังไม่ได้เข้าสู่ระบบร้าน" : "ยังไม่มีผู้ขอใบกำกับภาษี");
}

// The handlers hold copies of the buyer, so a tap still works after the search result the row was
// built from is gone, and the editor opens with the values shown in the row.
QWidget* AdminTaxBuyersPage::buyerRow(const TaxBuyer& buyer) {
  const QString name = qs(buyer.name);
  QLabel* badge = recordBookBadge(name);
  badge->setObjectName("tax_buyer_badge");
  auto* subtitle = new ElidedLabel(taxBuyerSubtitle(buyer), 2);
  PosTheme::thai(pos_colors::color(pos_colors::kSlate), 13, 400).applyTo(subtitle);
  auto* tile = new PosRecordTile(
      {.leading = badge,
       .title = recordBookText(name, 15, 800, pos_colors::kInk),
       .subtitle = subtitle,
       .trailing = new MaterialIconView(MaterialIcon("chevron_right"), pos_colors::color(pos_colors::kSlate), 22),
       .onTap = [this, buyer] { edit(buyer); },
       .onLongPress = [this, buyer] { confirmDelete(buyer); }});
  tile->setObjectName(qs("tax_buyer_row_" + buyer.id));
  return tile;
}

void AdminTaxBuyersPage::notice(const QString& text) const {
  // maybeOf can come back empty, in which case the text isn't shown.
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain(text));
}

// Guards the gap between opening an editor or question and its answer. If staff member A opens it
// and B is signed in when it closes, the ids differ and the answer is dropped.
bool AdminTaxBuyersPage::sameActor(const std::optional<StoreSession>& opened) const {
  const auto& now = s_.shared.sessionProvider.value();
  return opened && now && now->staffId == opened->staffId && sameTaxBuyerShop(now->storeId, opened->storeId);
}

// Adds when called without a buyer and edits otherwise. A buyer of another shop is refused before
// the editor opens.
void AdminTaxBuyersPage::edit(std::optional<TaxBuyer> existing) {
  const auto session = s_.shared.sessionProvider.value();
  if (!session || (existing && !sameTaxBuyerShop(existing->storeId, session->storeId))) return;
  std::weak_ptr<bool> alive = alive_;
  pushPosPage<TaxBuyerDraft>(this, [this, existing] {
    return new TaxBuyerEditorPage(s_.scheduler, existing);
  }).onComplete([this, alive, added = !existing, session](const Future<std::optional<TaxBuyerDraft>>& answer) {
    // Ends here for an error or for an editor left without a draft.
    if (!alive.lock() || answer.hasError() || !answer.get()) return;
    // A change of staff or shop meanwhile drops the draft.
    if (!sameActor(session)) return;
    const TaxBuyerDraft& d = *answer.get();
    // The record carries no id, for an edit as well as for a new buyer; added affects just the
    // wording of the notice.
    s_.taxBuyers
        .saveForStore({.storeId = session->storeId,
                       .taxId = d.taxId,
                       .name = d.name,
                       .address = d.address,
                       .branch = d.branch,
                       .phone = d.phone,
                       .note = d.note})
        .onComplete([this, alive, added](const Future<TaxBuyer>& stored) {
          // Checked again because the save is a second wait, during which the page can close.
          if (!alive.lock()) return;
          notice(stored.hasError() ? qs(errorText(stored.exception())) : added ? "เพิ่มผู้ขอใบกำกับภาษีแล้ว" : "บันทึกแล้ว");
        });
  });
}

// The question names the buyer and the tax id, which tells apart two buyers of the same name.
void AdminTaxBuyersPage::confirmDelete(const TaxBuyer& buyer) {
  const auto session = s_.shared.sessionProvider.value();
  if (!session || !sameTaxBuyerShop(buyer.storeId, session->storeId)) return;
  const QString text = "ลบ «" + qs(buyer.name) + "» (" + qs(buyer.taxId) + ")";
  std::weak_ptr<bool> alive = alive_;
  showFormDialog<bool>(this, [text] {
    PosDialogFrame* frame = recordDeleteQuestion("ลบผู้ขอใบกำกับภาษี?", text);
    frame->setObjectName("tax_buyer_delete_dialog");
    return frame;
  }).onComplete([this, alive, buyer, session](const Future<std::optional<bool>>& answer) {
    // Only an explicit yes from the same staff member in the same shop goes on to the deletion.
    if (!alive.lock() || answer.hasError() || !answer.get().value_or(false) || !sameActor(session)) return;
    // Uses the buyer's own id and shop id, copied when the question was opened.
    s_.taxBuyers.remove(buyer.id, buyer.storeId).onComplete([this, alive](const Future<void>& done) {
      if (alive.lock()) notice(done.hasError() ? qs(errorText(done.exception())) : "ลบแล้ว");
    });
  });
}

}  // namespace tamberlo
