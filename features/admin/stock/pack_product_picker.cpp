/*
 * Lets the user pick one product and closes the page with it. Typing refilters the rows through
 * rebuild, a row tap finds the product by the id stored on the row, and a scan or Enter goes
 * through selectBarcode. Both ways of choosing end in choose, which pops the page with the product
 * as its result; chosen_ is shared between them so that happens at most once. The close button
 * pops without a value.
 */
#include "features/admin/stock/pack_product_picker.hpp"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "domain/models/common/record_text.hpp"
#include "features/admin/stock/pack_stock_links.hpp"
#include "services/catalog/catalog_index.hpp"
#include "services/stock_levels/stock_ledger.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/fields/focus_when_shown.hpp"
#include "ui/frames/pos_editor_page.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/pos_notice_messenger.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/scan/barcode_search_button.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo {

PackProductPicker::PackProductPicker(const CatalogIndex& index, const StockLedger& ledger, std::string excludedId,
                                     QWidget* parent)
    : QWidget(parent), index_(index), ledger_(ledger), excludedId_(std::move(excludedId)) {
  setMinimumSize(0, 420);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* searchRow = new QHBoxLayout;
  search_ = new QLineEdit;
  search_->setObjectName("packPickerSearch");
  search_->setPlaceholderText("ค้นหาชื่อ / สแกนบาร์โค้ด");
  search_->setClearButtonEnabled(true);
  searchRow->addWidget(search_, 1);
  scan_ = new BarcodeSearchButton([this](const std::string& code) {
    selectBarcode(code);
    // An accepted code has already set chosen_ and asked the page to close, so focus returns to
    // the search only after a blank or refused code.
    if (!chosen_) search_->setFocus();
  });
  scan_->setToolTip("สแกนด้วยกล้อง");
  searchRow->addWidget(scan_);
  layout->addLayout(searchRow);
  list_ = new QListWidget;
  list_->setObjectName("packPickerList");
  layout->addWidget(list_, 1);
  connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
  connect(search_, &QLineEdit::returnPressed, this, [this] {
    if (!scan_->scanning()) selectBarcode(search_->text().toStdString());
  });
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    // The product is looked up again at the tap, so an id that has left the index since the list
    // was filled does nothing.
    if (const Product* product = index_.byId(item->data(Qt::UserRole).toString().toStdString())) choose(*product);
  });
  focusWhenShown(search_);
  rebuild();
}

void PackProductPicker::rebuild() {
  const std::string query = trimWhitespace(search_->text().toStdString());
  std::vector<Product> found;
  if (!query.empty()) {
    found = index_.search(query, kPickerRows);
  } else {
    for (const Product& product : index_.products()) {
      // The cap counts products before the excluded one is dropped below, so 80 candidates that
      // include it leave 79 rows.
      if (found.size() >= kPickerRows) break;
      found.push_back(product);
    }
  }
  list_->clear();
  for (const Product& product : found) {
    if (product.id == excludedId_) continue;
    auto* item = new QListWidgetItem(qs(product.name) + "\n" + qs(product.unit) + " · สต็อก " +
                                     qs(packQty(ledger_.of(product.id))));
    item->setData(Qt::UserRole, qs(product.id));
    list_->addItem(item);
  }
  if (list_->count() == 0) {
    auto* none = new QListWidgetItem("ไม่พบสินค้า");
    // Without flags the row is disabled, so it emits no itemClicked and cannot be taken for a
    // product.
    none->setFlags(Qt::NoItemFlags);
    list_->addItem(none);
  }
}

void PackProductPicker::choose(const Product& product) {
  if (chosen_) return;
  // Set before the pop, so a second tap or scan arriving while the page closes is dropped instead
  // of popping again.
  chosen_ = true;
  if (auto* navigator = PosNavigator::of(this)) navigator->pop(std::any(product));
}

void PackProductPicker::selectBarcode(const std::string& raw) {
  if (chosen_) return;
  const std::string code = trimWhitespace(raw);
  if (code.empty()) return;
  const Product* product = index_.byBarcode(code);
  if (product != nullptr && product->id != excludedId_) {
    choose(*product);
    return;
  }
  // Changing the text refills the list through textChanged, so the refused code stays in view with
  // whatever a search for it finds.
  search_->setText(qs(code));
  search_->setFocus();
  const QString text = product != nullptr ? QString("สินค้าแม่และสินค้าชิ้นต้องเป็นคนละสินค้า") : "ไม่พบสินค้าบาร์โค้ด " + qs(code);
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain(text));
}

Future<std::optional<Product>> pickPackProduct(QWidget* context, const CatalogIndex& index, const StockLedger& ledger,
                                               std::string excludedId, const QString& title) {
  // The builder keeps references to index and ledger, so both must outlive the page; excludedId
  // and title are held by value.
  return pushPosPage<Product>(context, [&index, &ledger, excludedId = std::move(excludedId), title]() -> QWidget* {
    auto* picker = new PackProductPicker(index, ledger, excludedId);
    QPushButton* close = makePosButton(PosButtonKind::text, "ปิด");
    close->setObjectName("packPickerClose");
    QObject::connect(close, &QPushButton::clicked, picker, [picker] {
      if (auto* navigator = PosNavigator::of(picker)) navigator->pop();
    });
    return new PosEditorPage(title, picker, {close}, false);
  });
}

}  // namespace tamberlo
