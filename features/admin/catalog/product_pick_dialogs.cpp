/*
 * Builds the two full-page product choosers, one for a set of products and one for a single gift.
 * Both place a ProductChooserBox, whose search text drives a ProductMatchModel and whose list
 * reports taps. The multi chooser toggles ids in its own selection and returns them on confirm,
 * while the single chooser closes with the tapped id. Results leave through closeChooser as a
 * std::any, and pickProducts and pickGiftProduct hand them to the caller as an optional value.
 */
#include "features/admin/catalog/product_pick_dialogs.hpp"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/pos_buttons.hpp"
#include "ui/frames/pos_editor_page.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/scan/barcode_search_button.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

// An empty result means that nothing was chosen. Outside a navigator the call does nothing.
void closeChooser(QWidget* page, std::any result = {}) {
  if (PosNavigator* navigator = PosNavigator::of(page)) navigator->pop(std::move(result));
}

// The box in the middle of the page, narrower where the page is.
QHBoxLayout* centred(QWidget* box) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  // The stretch of 100 against 1 and 1 gives the box nearly all the width until its maximum stops
  // it: on a 1000 px page it takes 720 and about 140 stay free on each side.
  row->addWidget(box, 100);
  row->addStretch(1);
  return row;
}

QString confirmText(size_t count) { return "ตกลง (" + QString::number(count) + ")"; }

}  // namespace

ProductChooserBox::ProductChooserBox(CatalogProviders& catalog, Scheduler& scheduler, const ProductIdSelection* ticks,
                                     QWidget* parent)
    : QWidget(parent),
      search_(new QLineEdit),
      list_(new QListView),
      model_(new ProductMatchModel(catalog, scheduler, ticks, this)) {
  setObjectName("product_chooser_box");
  // At least the side square; the list takes the page's height and the
  // box its width up to the widest, so a large window shows more products.
  setMinimumHeight(kSide);
  setMaximumWidth(kWidest);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  search_->setObjectName("product_chooser_search");
  search_->setPlaceholderText("ค้นหาชื่อ / บาร์โค้ด");
  search_->addAction(materialIcon("search", QColor::fromRgba(pos_colors::kSlate), 20), QLineEdit::LeadingPosition);
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  row->addWidget(search_, 1);
  // A scan only fills the field; the textChanged connection below then starts the search, just as
  // typing does.
  row->addWidget(new BarcodeSearchButton([this](const std::string& code) { search_->setText(qs(code)); }));
  layout->addLayout(row);
  connect(search_, &QLineEdit::textChanged, this,
          [this](const QString& text) { model_->setQuery(text.toStdString()); });

  list_->setObjectName("product_chooser_list");
  list_->setModel(model_);
  // Lets the view measure one row for all, which matters with a whole catalogue in the list.
  list_->setUniformItemSizes(true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The choice lives outside the view: taps arrive through clicked, and ticks come from the model,
  // which has no setData of its own.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  setPosListDividers(list_, 6);
  layout->addWidget(list_, 1);
}

ProductMultiPickDialog::ProductMultiPickDialog(CatalogProviders& catalog, Scheduler& scheduler,
                                               const std::vector<std::string>& chosen, QWidget* parent)
    : QWidget(parent) {
  // Filled before the confirm button is made, so its first label already counts the products
  // chosen earlier.
  for (const std::string& id : chosen) sel_.assign(id, {});
  // The model reads ticks through this pointer, so a change in sel_ shows at the next paint
  // without being copied over.
  box_ = new ProductChooserBox(catalog, scheduler, &sel_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(centred(box_), 1);
  // The dialog creates its buttons but does not lay them out; the opener passes them to
  // PosEditorPage.
  cancel_ = makePosButton(PosButtonKind::text, "ยกเลิก");
  cancel_->setObjectName("product_chooser_cancel");
  confirm_ = makePosButton(PosButtonKind::filled, confirmText(sel_.size()));
  confirm_->setObjectName("product_chooser_confirm");
  connect(box_->list(), &QListView::clicked, this,
          [this](const QModelIndex& row) { toggle(box_->model()->idAt(row.row())); });
  connect(cancel_, &QPushButton::clicked, this, [this] { closeChooser(this); });
  // The value must be exactly a std::vector<std::string>, the type pickProducts asks the page for.
  connect(confirm_, &QPushButton::clicked, this, [this] { closeChooser(this, selection()); });
}

// Returns the ids in the order they were ticked, not in the order of the list.
std::vector<std::string> ProductMultiPickDialog::selection() const {
  std::vector<std::string> ids;
  ids.reserve(sel_.size());
  for (const auto& [id, unused] : sel_) ids.push_back(id);
  return ids;
}

void ProductMultiPickDialog::toggle(const std::string& productId) {
  // erase tells whether the id was ticked; if not, it is added at the end. From A, B, a tap on A
  // leaves B, and a second tap gives B, A.
  if (!sel_.erase(productId)) sel_.assign(productId, {});
  confirm_->setText(confirmText(sel_.size()));
  // Rows read their tick when painted.
  box_->list()->viewport()->update();
}

ProductSinglePickDialog::ProductSinglePickDialog(CatalogProviders& catalog, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent) {
  // Without a tick set the rows have no check box, as the first tap already decides.
  box_ = new ProductChooserBox(catalog, scheduler, nullptr);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(centred(box_), 1);
  cancel_ = makePosButton(PosButtonKind::text, "ยกเลิก");
  cancel_->setObjectName("product_chooser_cancel");
  // The std::any takes its own copy of the id, so the result does not depend on the model's row.
  connect(box_->list(), &QListView::clicked, this,
          [this](const QModelIndex& row) { closeChooser(this, box_->model()->idAt(row.row())); });
  connect(cancel_, &QPushButton::clicked, this, [this] { closeChooser(this); });
}

Future<std::optional<std::vector<std::string>>> pickProducts(QWidget* context, CatalogProviders& catalog,
                                                             Scheduler& scheduler,
                                                             const std::vector<std::string>& chosen) {
  // The ids are copied into the page builder, but the catalogue and the scheduler are held by
  // reference and must outlive the page.
  return pushPosPage<std::vector<std::string>>(context, [&catalog, &scheduler, chosen] {
    auto* dialog = new ProductMultiPickDialog(catalog, scheduler, chosen);
    return new PosEditorPage("เลือกสินค้า", dialog, {dialog->cancel(), dialog->confirm()}, false);
  });
}

Future<std::optional<std::string>> pickGiftProduct(QWidget* context, CatalogProviders& catalog, Scheduler& scheduler) {
  return pushPosPage<std::string>(context, [&catalog, &scheduler] {
    auto* dialog = new ProductSinglePickDialog(catalog, scheduler);
    return new PosEditorPage("เลือกของแถม", dialog, {dialog->cancel()}, false);
  });
}

}  // namespace tamberlo
