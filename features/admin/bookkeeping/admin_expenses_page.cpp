/*
 * Lists the shop's expenses for a chosen period, category and search text, with their count and
 * sum, and lets staff add, edit and delete them. The filters, the session and the expense store
 * all feed one redraw, which filters the store's records again and fills the list model. Edits and
 * deletions go to the store and not to the list. Local records are drawn first; a cloud pull is
 * then posted. Work that ends later holds a weak pointer to the page's flag and skips the page
 * once it is gone.
 */
#include "features/admin/bookkeeping/admin_expenses_page.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "features/admin/bookkeeping/expense_list.hpp"
#include "features/admin/reports/parts/report_period_selector.hpp"
#include "features/admin/reports/report_data_holders.hpp"
#include "features/hub/till_shared_state.hpp"
#include "services/stores/expense_store.hpp"
#include "services/tax/expense_filter.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

// The order here is the order of the chips. A category left out gets no chip, and its expenses can
// then be found only under the chip for all categories.
constexpr ExpenseCategory kExpensePageCategories[] = {
    ExpenseCategory::rent,     ExpenseCategory::utilities, ExpenseCategory::wages,  ExpenseCategory::transport,
    ExpenseCategory::supplies, ExpenseCategory::marketing, ExpenseCategory::repair, ExpenseCategory::other};

// Created while the base class is being constructed, when no page member can hold it yet; the
// constructor body finds it again by its object name, so both places must use the same name.
QToolButton* expensesSyncButton() {
  auto* button = new QToolButton;
  button->setObjectName("expense-sync");
  button->setToolTip("ซิงค์ค่าใช้จ่าย");
  button->setIcon(materialIcon("sync_alt", pos_colors::color(pos_colors::kInk), 22));
  button->setAutoRaise(true);
  return button;
}

}  // namespace

// The base is initialised before s_, so services.leave is copied into the app bar before the
// services are moved away.
AdminExpensesPage::AdminExpensesPage(AdminExpensesPageServices services, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("บันทึกค่าใช้จ่าย", {.onBack = services.leave, .actions = {expensesSyncButton()}}),
                   new QWidget, parent),
      s_(std::move(services)) {
  setObjectName("AdminExpensesPage");
  setBackground(QColor(0xF1, 0xF5, 0xF9));
  connect(findChild<QToolButton*>("expense-sync"), &QToolButton::clicked, this, [this] { refresh(); });
  auto* column = new QVBoxLayout(body());
  column->setContentsMargins(16, 8, 16, 0);
  column->setSpacing(8);
  search_ = new QLineEdit;
  search_->setObjectName("expense-search");
  search_->setPlaceholderText("ค้นหาหัวข้อ / หมายเหตุ / ผู้บันทึก");
  search_->setMinimumHeight(44);
  search_->addAction(materialIcon("search", pos_colors::color(pos_colors::kSlate), 20), QLineEdit::LeadingPosition);
  column->addWidget(search_);
  column->addWidget(new ReportPeriodSelector(s_.reports, s_.clock));

  auto* chipScroll = new QScrollArea;
  chipScroll->setFrameShape(QFrame::NoFrame);
  chipScroll->setWidgetResizable(true);
  chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Both scroll bars are hidden because the row has a fixed height of 52; the chips can still be
  // scrolled sideways.
  chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipScroll->setFixedHeight(52);
  setPosScrollTransparent(chipScroll);
  auto* chipRow = new QWidget;
  auto* chips = new QHBoxLayout(chipRow);
  chips->setContentsMargins(0, 0, 0, 0);
  // An empty category stands for no category filter, so the first chip follows the same path as
  // the others.
  std::vector<std::pair<std::optional<ExpenseCategory>, QString>> choices = {{std::nullopt, "ทุกหมวด"}};
  for (ExpenseCategory category : kExpensePageCategories)
    choices.emplace_back(category, QString::fromUtf8(thaiLabel(category)));
  for (const auto& [category, label] : choices) {
    auto* chip = new PosChip(label);
    chip->setCheckable(true);
    chip->setObjectName(category ? QString("expense-chip-%1").arg(static_cast<int>(*category)) : "expense-chip-all");
    // The category is copied into the handler, as the loop's own vector is gone when the chip is
    // clicked.
    connect(chip, &PosChip::clicked, this, [this, category = category] { setCategory(category); });
    chip->setFixedSize(chip->sizeHint());  // one line each; the row scrolls sideways
    chips->addWidget(chip);
    chips_.emplace_back(category, chip);
  }
  chips->addStretch();
  chipScroll->setWidget(chipRow);
  column->addWidget(chipScroll);

  auto* band = new QWidget;
  band->setObjectName("expense-band");
  setPosBoxLook(band, posPanelLook(pos_colors::kInk, 14));
  auto* bandRow = new QHBoxLayout(band);
  count_ = posWrappedLabel("", 14, 0xFFFFFFFF, 600);
  count_->setObjectName("expense-count");
  sum_ = posWrappedLabel("", 22, 0xFFFFFFFF, 900);
  sum_->setObjectName("expense-sum");
  sum_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  bandRow->addWidget(count_, 1);
  bandRow->addWidget(sum_);
  column->addWidget(band);
  // The text never changes; a redraw only shows or hides it, according to the last pull.
  warning_ = posWrappedLabel("ค่าใช้จ่ายยังซิงค์ไม่สำเร็จ · แสดงรายการในเครื่อง", 12, 0xFFEA580C, 600);
  warning_->setObjectName("expense-warning");
  column->addWidget(warning_);
  model_ = new ExpenseListModel(this);
  list_ = new ExpenseList(model_);
  // The list reports row numbers, which are turned into expenses at once, while the model still
  // has the rows the user saw.
  connect(list_, &ExpenseList::opened, this, [this](int row) { openEditor(model_->expenseAt(row)); });
  connect(list_, &ExpenseList::deleteAsked, this, [this](int row) { confirmDelete(model_->expenseAt(row)); });
  column->addWidget(list_, 1);
  empty_ = posWrappedLabel("ไม่มีค่าใช้จ่ายในช่วงวันที่เลือก", 15, pos_colors::kSlate, 600);
  empty_->setObjectName("expense-empty");
  empty_->setAlignment(Qt::AlignCenter);
  // Has the same stretch as the list. Only one of the two is visible at a time, so either one
  // fills the space below the band.
  column->addWidget(empty_, 1);
  auto* add = makePosButton(PosButtonKind::filled, "+ เพิ่มรายการ");
  add->setObjectName("expense-add");
  add->setMinimumHeight(48);
  connect(add, &QPushButton::clicked, this, [this] { openEditor(); });
  setFloatingActionButton(add);

  connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
  // Kept in watches_ so that the subscriptions last as long as the page does, since their
  // callbacks use the bare page pointer.
  watches_.push_back(s_.expenses.listen([this] { rebuild(); }));
  watches_.push_back(s_.shared.sessionProvider.listen([this](const auto&) { rebuild(); }));
  watches_.push_back(s_.reports.reportPeriod().listen([this](const auto&) { rebuild(); }));
  rebuild();
  const std::weak_ptr<bool> alive = alive_;
  // The pull waits for a later turn of the scheduler, so the page is complete first. If it has
  // been closed by then, nothing is pulled.
  s_.scheduler.post([this, alive] {
    if (alive.lock()) refresh();
  });
}

AdminExpensesPage::~AdminExpensesPage() { *alive_ = false; }

std::string AdminExpensesPage::shopId() const {
  const auto& session = s_.shared.sessionProvider.value();
  return session ? session->storeId : "";
}

// Does nothing without a signed-in shop. No member is touched after the wait, so the page may
// close during a pull; the outcome is read from the store's lastPull on a redraw.
Future<void> AdminExpensesPage::refresh() {
  const std::string shop = shopId();
  if (shop.empty()) co_return;
  co_await s_.expenses.pullFromCloud(shop);
}

// Every filter is read at the moment of the call, so no filtered copy can go stale. The shop id
// limits both the records fetched and the filter itself.
std::vector<ShopExpense> AdminExpensesPage::filtered() const {
  const std::string shop = shopId();
  return filterShopExpenses(s_.expenses.forStore(shop), shop, category_, s_.reports.reportPeriod().value(),
                            search_->text().toStdString());
}

void AdminExpensesPage::setCategory(std::optional<ExpenseCategory> category) {
  category_ = category;
  rebuild();
}

void AdminExpensesPage::rebuild() {
  // Sets each chip from category_, whatever state the click left it in. Clicking the selected chip
  // again therefore keeps it selected, and exactly one choice is shown.
  for (auto& [category, chip] : chips_) chip->setChecked(category == category_);
  std::vector<ShopExpense> rows = filtered();
  // Adds up the filtered rows only: 120.50 and 79.50 in view give 200, whatever else the shop has
  // spent.
  double sum = 0;
  for (const ShopExpense& expense : rows) sum += expense.amount;
  count_->setText(QString("รวม %1 รายการ").arg(rows.size()));
  sum_->setText(ExpenseListModel::money(sum) + " บาท");
  const auto& last = s_.expenses.lastPull();
  // Before the first pull there is no result, so no warning shows; it appears only after a pull
  // that failed.
  warning_->setVisible(last && !last->ok);
  empty_->setVisible(rows.empty());
  list_->setVisible(!rows.empty());
  // Comes last because it moves the rows away, after their number and emptiness have been read.
  model_->setExpenses(std::move(rows));
}

void AdminExpensesPage::notice(const QString& text) const {
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain(text));
}

void AdminExpensesPage::openEditor(std::optional<ShopExpense> existing) {
  const auto& session = s_.shared.sessionProvider.value();
  // The save handler keeps its own copy of the expense being edited. An absent one means a new
  // entry, and the same choice sets the page title.
  auto* editor =
      new ExpenseEditorSheet(existing, session ? session->staffName : "", s_.clock,
                             [this, existing](ExpenseDraft draft) { return saveDraft(std::move(draft), existing); });
  pushPosFullScreen<bool>(this, existing ? "แก้ไขค่าใช้จ่าย" : "บันทึกค่าใช้จ่าย", editor);
}

// The parameters are taken by value because this is a coroutine: references could dangle by the
// time it resumes after the store's work.
Future<void> AdminExpensesPage::saveDraft(ExpenseDraft draft, std::optional<ShopExpense> existing) {
  const auto session = s_.shared.sessionProvider.value();
  const std::weak_ptr<bool> alive = alive_;
  ExpenseStore& store = s_.expenses;
  if (existing) {
    // Starts from the full record so that fields the draft does not carry, such as the id, are
    // kept. The actor is taken from the draft as it stands.
    ShopExpense changed = *existing;
    changed.title = draft.title;
    changed.amount = draft.amount;
    changed.spentAt = draft.spentAt;
    changed.category = draft.category;
    changed.payMethod = draft.payMethod;
    changed.note = draft.note;
    changed.actor = draft.actor;
    co_await store.update(changed);
  } else {
    const std::string staff = session ? session->staffName : "";
    // An empty actor falls back to the signed-in staff member: a blank name while Staff A is
    // signed in is stored as Staff A. Without a session, shop and staff are empty strings.
    co_await store.add({.storeId = session ? session->storeId : "",
                        .title = draft.title,
                        .amount = draft.amount,
                        .spentAt = draft.spentAt,
                        .category = draft.category,
                        .payMethod = draft.payMethod,
                        .note = draft.note,
                        .actor = draft.actor.empty() ? staff : draft.actor});
  }
  // The save itself does not depend on the page; only the notice does, so it is skipped when the
  // page was closed meanwhile.
  if (alive.lock()) notice(existing ? "แก้ไขรายการแล้ว" : "บันทึกค่าใช้จ่ายแล้ว");
}

void AdminExpensesPage::confirmDelete(const ShopExpense& expense) {
  // The question's text is made up front, so the dialog needs no access to the expense once it is
  // open.
  const QString text = qs(expense.title) + "\n" + ExpenseListModel::money(expense.amount) + " บาท";
  const std::weak_ptr<bool> alive = alive_;
  showFormDialog<bool>(this, [text] {
    auto* frame = new PosDialogFrame("ลบรายการค่าใช้จ่าย?", posWrappedLabel(text, 15, pos_colors::kInk));
    frame->setObjectName("expense-delete-dialog");
    frame->addButton("ยกเลิก", [] { return std::any(false); });
    setFilledButtonColor(frame->addButton("ลบ", [] { return std::any(true); }), QColor(0x9F, 0x12, 0x39));
    // The answer handler keeps only the id, because the expense reference need not outlive this
    // call.
    return frame;
  }).onComplete([this, alive, id = expense.id](const Future<std::optional<bool>>& answer) {
    // Cancelling, an error and closing without a choice all leave the expense in place. After a
    // removal nothing is redrawn here; that is left to the store subscription.
    if (!alive.lock() || answer.hasError() || !answer.get().value_or(false)) return;
    s_.expenses.remove(id);
  });
}

}  // namespace tamberlo
