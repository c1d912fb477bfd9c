/*
 * Shows the shop's catalogue from a private snapshot and filters that snapshot on workers, so the
 * loop itself takes only small steps. A new catalogue revision starts keepCatalogue, which posts
 * takeSlice turn by turn until the copy is complete, has it finished on a worker and swaps it into
 * catalog_; refilter then computes row numbers from it, and showRows hands both to the model.
 * Search, category and sort change query_ and enter at refilter. Pointer and serial comparisons
 * drop results a newer request has overtaken, and asynchronous callbacks lock a weak copy of
 * alive_ before they touch the page.
 */
#include "features/admin/catalog/admin_products_page.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScroller>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <numeric>

#include "core/format/display_money.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/admin/catalog/product_list_model.hpp"
#include "features/admin/catalog/product_page_kit.hpp"
#include "features/admin/catalog/product_sort_summary.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/background.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/catalog/import/product_import.hpp"
#include "services/stock_levels/stock_ledger.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

namespace {

// The error must not be null, since rethrowing a null exception_ptr is undefined; the callers test
// `failure` before they ask for its text.
std::string productsFailureText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

QPushButton* productsToolButton(const QString& text, const char* name, MaterialIcon icon) {
  auto* button = makePosButton(PosButtonKind::outlined, text);
  button->setIcon(materialIcon(icon, pos_colors::color(pos_colors::kBrand), 18));
  button->setObjectName(name);
  button->setMinimumHeight(40);
  return button;
}

MaterialIcon sortIcon(ProductSort sort) {
  switch (sort) {
    case ProductSort::updatedAt:
      return MaterialIcon("schedule");
    case ProductSort::name:
      return MaterialIcon("sort_by_alpha");
    case ProductSort::cost:
      return MaterialIcon("payments");
    case ProductSort::price:
      return MaterialIcon("sell");
    case ProductSort::stock:
      return MaterialIcon("inventory_2");
    case ProductSort::unit:
      return MaterialIcon("straighten");
  }
  // Reached only by a value outside the enum. The switch has no default branch, so a compiler that
  // checks enum switches can point out a sort added without an icon.
  return MaterialIcon("schedule");
}

// Pads to two places: 7 gives "07", 12 gives "12". Expects a value of zero or more.
std::string twoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

}  // namespace

AdminProductsPage::AdminProductsPage(AdminProductsServices services, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("สินค้าและสต็อก"), new QWidget, parent), services_(std::move(services)) {
  setObjectName("AdminProductsPage");
  setBackground(pos_colors::color(pos_colors::kPage));
  const CatalogIndex& index = services_.shared.catalog.catalogIndexProvider();
  // The lambda holds a reference to the index and looks the product up when asked, so it gives the
  // picture address of that moment. The index therefore has to outlive the thumbnails. An unknown
  // product or one without a picture gives an empty address.
  thumbs_ = std::make_unique<ProductThumbs>(services_.scheduler, services_.pictures, [&index](const std::string& id) {
    const Product* product = index.byId(id);
    return product && product->imageUrl ? *product->imageUrl : std::string();
  });
  auto* column = new QVBoxLayout(body());
  column->setContentsMargins(0, 12, 0, 0);
  column->setSpacing(8);

  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(16, 0, 16, 0);
  search_ = new QLineEdit;
  search_->setObjectName("product_search");
  // The icon is drawn: no font here has the emoji, and text without a font
  // makes every repaint ask the font configuration again.
  search_->setPlaceholderText("ค้นหาชื่อ / บาร์โค้ด");
  search_->addAction(materialIcon("search", pos_colors::color(pos_colors::kSlate), 20), QLineEdit::LeadingPosition);
  search_->setMinimumHeight(46);
  search_->setFont(PosTheme::thai(std::nullopt, 15).font());
  // Text set by code arrives here too: setSearch and scanSearch only call setText and leave the
  // query and the filtering to this handler.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    query_.search = text.toStdString();
    refilter();
  });
  searchRow->addWidget(search_, 1);
  scan_ = new QToolButton;
  scan_->setObjectName("product_search_scan");
  scan_->setIcon(materialIcon("qr_code", pos_colors::color(pos_colors::kInk), 22));
  scan_->setIconSize(QSize(22, 22));
  scan_->setToolTip("สแกนด้วยกล้อง");
  scan_->setMinimumSize(46, 46);
  connect(scan_, &QToolButton::clicked, this, [this] { scanSearch(); });
  searchRow->addWidget(scan_);
  column->addLayout(searchRow);

  auto* tools = new QWidget;
  auto* wrap = new WrapLayout(tools, 8, 8);
  wrap->setContentsMargins(16, 0, 16, 0);
  auto* import = productsToolButton("นำเข้าข้อมูล", "product_import", "keyboard_arrow_up");
  auto* exportButton = productsToolButton("ส่งออกสินค้า", "product_export", "keyboard_arrow_down");
  auto* sample = productsToolButton("ไฟล์ตัวอย่าง", "product_sample", "receipt");
  connect(import, &QPushButton::clicked, this, [this] { importProducts(); });
  connect(exportButton, &QPushButton::clicked, this, [this] { exportProducts(); });
  connect(sample, &QPushButton::clicked, this, [this] { downloadSample(); });
  for (QWidget* w : {import, exportButton, sample}) wrap->addWidget(w);
  // The category choice follows the buttons on their line where it fits,
  // which leaves the list a row more.
  auto* categoryBox = new QWidget;
  categoryBox->setFixedWidth(320);
  auto* categoryRow = new QHBoxLayout(categoryBox);
  categoryRow->setContentsMargins(0, 0, 0, 0);
  categoryRow->addWidget(productLabel("หมวดหมู่", 13, pos_colors::kSlate, 600));
  category_ = new QComboBox;
  category_->setObjectName("product_category_filter");
  category_->setMinimumHeight(42);
  category_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  category_->setMinimumContentsLength(10);
  // `activated` fires for a user's choice only, so refilling the box in refreshOptions does not
  // come back here. The index is checked because options_ has to match the box entry for entry.
  connect(category_, &QComboBox::activated, this, [this](int i) {
    if (i >= 0 && size_t(i) < options_.size()) selectCategory(options_[size_t(i)].key);
  });
  categoryRow->addWidget(category_, 1);
  wrap->addWidget(categoryBox);
  column->addWidget(tools);

  auto* chipScroll = new QScrollArea;
  chipScroll->setFrameShape(QFrame::NoFrame);
  chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Both scroll bars are off, so dragging with the left button or a finger is what brings the
  // chips beyond the edge into sight.
  QScroller::grabGesture(chipScroll->viewport(), QScroller::LeftMouseButtonGesture);
  chipScroll->setWidgetResizable(true);
  chipScroll->setFixedHeight(52);
  setPosScrollTransparent(chipScroll);
  auto* chipBox = new QWidget;
  auto* chips = new QHBoxLayout(chipBox);
  chips->setContentsMargins(16, 4, 16, 4);
  chips->setSpacing(8);
  // Chips are added in the order of kProductSorts, and refreshChips pairs sortChips_[i] with
  // kProductSorts[i]. Changing the order here alone would mark the wrong chip.
  for (ProductSort sort : kProductSorts) {
    auto* chip = new PosChip(QString::fromUtf8(productSortLabel(sort)), sortIcon(sort));
    chip->setObjectName(QString("product_sort_%1").arg(int(sort)));
    chip->setCheckable(true);
    // Full width each: the row scrolls rather than squeezing its chips.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(chip, &PosChip::clicked, this, [this, sort] { selectSort(sort); });
    chips->addWidget(chip);
    sortChips_.push_back(chip);
  }
  chips->addStretch();
  chipScroll->setWidget(chipBox);
  column->addWidget(chipScroll);

  summary_ = new ProductSortSummary;
  summary_->setContentsMargins(16, 0, 16, 0);
  column->addWidget(summary_);

  // Needs thumbs_ to exist already, as the model takes a reference to it.
  model_ = new ProductListModel(services_.scheduler, *thumbs_, this);
  // A thumbnail that arrives only needs the rows in sight drawn again.
  thumbs_->ready = [this](const std::string&) { list_->viewport()->update(); };
  list_ = new ProductListView(model_);
  // Room at the end for the floating button, past the last row rather than
  // off the viewport's height.
  list_->setEndRoom(kListEndRoom);
  // The row comes from the kept snapshot, which may be older than the catalogue. Its id is looked
  // up again so the editor starts from the current product; if that product is gone, the tap does
  // nothing.
  connect(list_, &ProductListView::opened, this, [this](int row) {
    const Product* product = services_.shared.catalog.catalogIndexProvider().byId(model_->entryAt(row).id);
    if (product) openEditor(*product);
  });
  empty_ = productLabel("", 15, pos_colors::kSlate, 600);
  empty_->setObjectName("product_empty");
  empty_->setAlignment(Qt::AlignCenter);
  stack_ = new QStackedWidget;
  stack_->addWidget(list_);
  stack_->addWidget(empty_);
  column->addWidget(stack_, 1);

  auto* add = makePosButton(PosButtonKind::filled, "เพิ่มสินค้า");
  add->setIcon(materialIcon("add", Qt::white, 20));
  add->setObjectName("product_add");
  add->setMinimumHeight(52);
  add->setMinimumWidth(180);
  connect(add, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
  setFloatingActionButton(add);

  // The listener calls keepCatalogue for later revisions; the first snapshot is started by the
  // explicit call at the end of the constructor.
  bindToLifetime(this, services_.shared.catalog.catalogRevisionProvider.listen([this](int64_t) { keepCatalogue(); }));
  refreshChips();
  showNewestFirst();
  keepCatalogue();
}

void AdminProductsPage::showNewestFirst() {
  const CatalogIndex& index = services_.shared.catalog.catalogIndexProvider();
  // Up to kTakenPerTurn products fit the count limit of a single slice, so a preview gains little.
  // Beyond that the list would stay blank for several turns.
  if (index.length() <= kTakenPerTurn) return;
  std::shared_ptr<const ProductListCatalog> newest = ProductListCatalog::newestOf(
      index, services_.ledger, services_.shared.catalog.catalogRevisionProvider.value(), kFirstRows);
  // The preview holds just the rows to show, in order, so the row numbers are simply 0, 1, 2 and
  // so on.
  std::vector<uint32_t> rows(newest->entries().size());
  std::iota(rows.begin(), rows.end(), 0);
  model_->setRows(std::move(newest), std::move(rows));
  // Counts the whole catalogue, not the preview: with 5000 products the list starts with at most
  // 40 rows while the summary already says 5000.
  showSummary(index.length());
  stack_->setCurrentWidget(list_);
}

AdminProductsPage::~AdminProductsPage() {
  *alive_ = false;
  // Freeing a large catalogue takes time, so the page's reference is handed over instead of being
  // dropped on the loop.
  releaseOffLoop(services_.scheduler, std::move(catalog_));
}

std::string AdminProductsPage::storeId() const {
  const auto& session = services_.shared.sessionProvider.value();
  return session ? session->storeId : "";
}

void AdminProductsPage::notice(const QString& text) { productPageNotice(this, text); }

// Four things must hold: no copy is being built, one is kept, the newest filter run has delivered
// its rows, and the kept revision is the catalogue's present one. Both serials start at 0, so the
// test for catalog_ is what makes a fresh page unsettled.
bool AdminProductsPage::settled() const {
  return !building_ && catalog_ && shownSerial_ == filterSerial_ &&
         catalog_->revision() == services_.shared.catalog.catalogRevisionProvider.value();
}

// Safe to call again while a build is under way: the new copy takes the place of building_, and
// the older one finds at its next step that it no longer matches and gives up.
void AdminProductsPage::keepCatalogue() {
  auto building = std::make_shared<ProductListCatalog>(services_.shared.catalog.catalogRevisionProvider.value());
  building_ = building;
  // A turn of its own: a change of the catalogue may come inside another's.
  std::weak_ptr<bool> alive = alive_;
  services_.scheduler.post([this, alive, building]() mutable {
    if (alive.lock()) takeSlice(std::move(building));
  });
}

// One step of a build. It ends by giving up, starting over, posting the next step, or passing a
// complete copy to a worker. Ownership of the copy travels in the parameter, while building_ marks
// which copy is wanted.
void AdminProductsPage::takeSlice(std::shared_ptr<ProductListCatalog> building) {
  // A copy given up part-way can hold most of the catalogue: freed aside.
  auto giveUp = [&] { releaseOffLoop(services_.scheduler, std::move(building)); };
  if (building != building_) return giveUp();
  if (building->revision() != services_.shared.catalog.catalogRevisionProvider.value()) {
    // Comes before giveUp on purpose: it makes building_ point to a new copy, so the old one is no
    // longer held by the page and its memory can go off the loop. The other way round, this
    // assignment could drop the last reference here.
    keepCatalogue();
    return giveUp();
  }
  // Passes two limits, 1000 products and a deadline 6 ms from now, so that neither a long
  // catalogue nor a slow machine stretches the turn.
  const ProductListCatalog::Taken taken =
      building->take(services_.shared.catalog.catalogIndexProvider(), services_.ledger, kTakenPerTurn,
                     std::chrono::steady_clock::now() + kTakeTime);
  if (taken == ProductListCatalog::Taken::stale) {
    keepCatalogue();
    return giveUp();
  }
  if (taken == ProductListCatalog::Taken::more) {
    std::weak_ptr<bool> alive = alive_;
    // Posted rather than looped, so input and painting get their turn between slices. The
    // catalogue may change in that gap, which is why each step checks the revision again.
    services_.scheduler.post([this, alive, building]() mutable {
      if (alive.lock()) takeSlice(std::move(building));
    });
    return;
  }
  // The keys, the options and the current order are made on a worker; the
  // rows shown stay until the kept catalogue is swapped in.
  std::weak_ptr<bool> alive = alive_;
  // Copied on the loop, because query_ may change while the worker runs. If the sort does change,
  // the refilter after the swap uses the new one.
  const ProductSort sort = query_.sort;
  runInBackground(services_.scheduler,
                  [building, sort] {
                    // From here the loop only compares the copy's pointer and leaves its contents
                    // to the worker until the swap.
                    building->finish();
                    building->ascending(sort);
                    return std::make_shared<std::vector<ProductCategoryOption>>(building->categoryOptions());
                  })
      .onComplete([this, alive, building, &scheduler = services_.scheduler](
                      const Future<std::shared_ptr<std::vector<ProductCategoryOption>>>& done) mutable {
        // The liveness test stands first because building_ belongs to the page. The scheduler is
        // captured on its own for the same reason: with the page gone, services_ cannot be used to
        // free the copy. After an error the old rows stay.
        if (!alive.lock() || building != building_ || done.hasError())
          return releaseOffLoop(scheduler, std::move(building));
        building_.reset();
        // Swaps the new catalogue in and sends the former one away to be freed in a single step.
        releaseOffLoop(services_.scheduler, std::exchange(catalog_, building));
        catalogueOptions_ = std::move(*done.get());
        refreshOptions();
        // Row numbers are positions in one particular catalogue, so those of the former one cannot
        // be reused and the query has to run again.
        refilter();
      });
}

void AdminProductsPage::refilter() {
  // Raised even when nothing is kept yet. In that case the run is not lost: the swap in takeSlice
  // calls refilter, which reads query_ as it stands then.
  const uint64_t serial = ++filterSerial_;
  if (!catalog_) return;
  ProductListQuery query = query_;
  // Trims the copy only, so the field keeps what the user typed, such as a space before the next
  // word.
  query.search = trimWhitespace(query.search);
  query.exactId.reset();
  if (!query.search.empty()) {
    // The barcode lookup uses the live index and is therefore done on the loop; the worker gets
    // just the id found.
    if (const Product* exact = services_.shared.catalog.catalogIndexProvider().byBarcode(query.search)) {
      query.exactId = exact->id;
    }
  }
  std::weak_ptr<bool> alive = alive_;
  // The worker's own reference keeps this snapshot alive even if a newer one replaces catalog_
  // during the run.
  std::shared_ptr<const ProductListCatalog> kept = catalog_;
  runInBackground(services_.scheduler, [kept, query] {
    return std::make_shared<std::vector<uint32_t>>(productListRows(*kept, query));
  }).onComplete([this, alive, kept, serial](const Future<std::shared_ptr<std::vector<uint32_t>>>& done) {
    // Typing "a" and then "ab" starts, say, runs 7 and 8. If 7 finishes last, it differs from
    // filterSerial_ and is dropped, so the older search cannot overwrite the newer rows. A run
    // over a replaced catalogue is dropped as well.
    if (!alive.lock() || serial != filterSerial_ || kept != catalog_ || done.hasError()) return;
    shownSerial_ = serial;
    showRows(std::move(*done.get()));
  });
}

void AdminProductsPage::showRows(std::vector<uint32_t> rows) {
  // Read before the rows are moved into the model, which leaves the vector without a dependable
  // size.
  const size_t count = rows.size();
  model_->setRows(catalog_, std::move(rows));
  showSummary(count);
  // Separates an empty result of a search or category from a shop with no products. A search of
  // blanks alone does not count as a filter, matching the trim in refilter.
  const bool filtered = !query_.categoryKey.empty() || !trimWhitespace(query_.search).empty();
  empty_->setText(filtered ? "ไม่พบสินค้าตามเงื่อนไขที่เลือก" : "ยังไม่มีสินค้า");
  stack_->setCurrentWidget(count == 0 ? static_cast<QWidget*>(empty_) : list_);
}

void AdminProductsPage::showSummary(size_t count) {
  summary_->showSort(productSortLabel(query_.sort), query_.ascending, count);
}

QString AdminProductsPage::summaryText() const { return summary_->text(); }
QString AdminProductsPage::emptyText() const { return stack_->currentWidget() == empty_ ? empty_->text() : QString(); }

void AdminProductsPage::refreshOptions() {
  // Starts from catalogueOptions_ each time, so nothing added for an earlier choice is carried
  // along in options_.
  options_ = withChosenCategory(catalogueOptions_, query_.categoryKey);
  // Clearing and filling move the box's current index; the signals of those passing states are
  // held back until the function ends.
  const QSignalBlocker quiet(category_);
  category_->clear();
  // The first option is selected when no key matches.
  int current = 0;
  for (size_t i = 0; i < options_.size(); ++i) {
    category_->addItem(qs(options_[i].label));
    if (options_[i].key == query_.categoryKey) current = int(i);
  }
  category_->setCurrentIndex(current);
}

void AdminProductsPage::refreshChips() {
  for (size_t i = 0; i < sortChips_.size(); ++i) {
    const bool current = kProductSorts[i] == query_.sort;
    // Set on every chip, since a click toggles a checkable button by itself: tapping the current
    // sort would otherwise leave it unchecked.
    sortChips_[i]->setChecked(current);
    sortChips_[i]->setGlyph(current ? (query_.ascending ? MaterialIcon("arrow_upward") : MaterialIcon("arrow_downward"))
                                    : sortIcon(kProductSorts[i]));
  }
}

void AdminProductsPage::selectSort(ProductSort sort) {
  // Tapping the current sort turns its direction round; another sort begins in its own starting
  // direction, whatever the last one used.
  if (sort == query_.sort) {
    query_.ascending = !query_.ascending;
  } else {
    query_.sort = sort;
    query_.ascending = productSortStartsAscending(sort);
  }
  refreshChips();
  refilter();
}

void AdminProductsPage::selectCategory(const std::string& key) {
  // Copied before refreshOptions, because `key` may refer to an element of options_, and that
  // vector is replaced there. Do not use `key` after that call.
  query_.categoryKey = key;
  refreshOptions();
  refilter();
}

void AdminProductsPage::setSearch(const QString& text) { search_->setText(text); }

void AdminProductsPage::openEditor(std::optional<Product> product) {
  // Calling an empty std::function throws, so a page set up without an editor ignores the request.
  // An empty `product` asks for a new one.
  if (!services_.openEditor) return;
  std::weak_ptr<bool> alive = alive_;
  services_.openEditor(this, std::move(product)).onComplete([this, alive](const Future<bool>& done) {
    if (!alive.lock() || done.hasError() || !done.get()) return;
    // A turn of its own: the editor's save ends its turn with a notice of
    // its own, and two notice cards in one turn are too long a turn.
    services_.scheduler.post([this, alive] {
      // Checked a second time, as the page may close between the editor's answer and this turn.
      if (!alive.lock()) return;
      keepCatalogue();
      notice("บันทึกสินค้าแล้ว");
    });
  });
}

void AdminProductsPage::scanSearch() {
  // One scan at a time: the flag also stops calls that do not come through the disabled button.
  if (scanning_ || !services_.scanBarcode) return;
  scanning_ = true;
  scan_->setEnabled(false);
  std::weak_ptr<bool> alive = alive_;
  services_.scanBarcode(this).onComplete([this, alive](const Future<std::optional<std::string>>& done) {
    if (!alive.lock()) return;
    // Restored before the result is looked at, so a failed or cancelled scan leaves the button
    // usable too.
    scanning_ = false;
    scan_->setEnabled(true);
    if (done.hasError() || !done.get()) return;
    const std::string code = trimWhitespace(*done.get());
    if (code.empty()) return;
    // A scanned product may sit outside the chosen category and would be hidden by it. Cleared
    // before setText, whose handler filters at once with query_ as it is.
    query_.categoryKey.clear();
    refreshOptions();
    search_->setText(qs(code));
  });
}

void AdminProductsPage::exportProducts() { runExport(); }
void AdminProductsPage::importProducts() { runImport(); }
void AdminProductsPage::downloadSample() { runSample(); }

// The products are copied, sorted and turned into text before the first wait, so a catalogue
// change during the download cannot mix into the file.
Future<void> AdminProductsPage::runExport() {
  if (!services_.shared.sessionProvider.value() || !services_.files.download) co_return;
  std::vector<Product> products;
  const CatalogIndex& index = services_.shared.catalog.catalogIndexProvider();
  products.reserve(index.length());
  for (const Product& product : index.products()) products.push_back(product);
  // Names compare byte by byte, and products of the same name keep the index's order.
  std::stable_sort(products.begin(), products.end(),
                   [](const Product& a, const Product& b) { return a.name < b.name; });
  if (products.empty()) {
    notice("ยังไม่มีสินค้าให้ส่งออก");
    co_return;
  }
  const StockLedger& ledger = services_.ledger;
  // Stock figures are looked up in the ledger by product id rather than read from the product
  // records.
  const std::string text =
      ProductCsv::exportProducts(products, [&ledger](const std::string& id) { return ledger.of(id); });
  const DateTime now = services_.clock.now();
  // Padding keeps the parts apart: without it, month 1 day 11 and month 11 day 1 would both read
  // "111".
  const std::string fileName = "tamberlo-products-" + std::to_string(now.year()) + twoDigits(now.month()) +
                               twoDigits(now.day()) + "-" + twoDigits(now.hour()) + twoDigits(now.minute()) + ".csv";
  std::weak_ptr<bool> alive = alive_;
  const size_t count = products.size();
  std::exception_ptr failure;
  std::optional<std::string> saved;
  try {
    saved = co_await services_.files.download(fileName, text);
  } catch (...) {
    failure = std::current_exception();
  }
  // The page may have closed during the download. The failure is carried out of the catch block so
  // that this one check covers both outcomes.
  if (!alive.lock()) co_return;
  // A result that is neither a failure nor a saved name ends without a notice.
  if (failure)
    notice(qs("ส่งออกไม่สำเร็จ: " + productsFailureText(failure)));
  else if (saved)
    notice(qs("ส่งออก " + std::to_string(count) + " รายการแล้ว"));
}

Future<void> AdminProductsPage::runSample() {
  // Unlike the export, the sample needs no session, since it holds nothing of the shop's.
  if (!services_.files.download) co_return;
  std::weak_ptr<bool> alive = alive_;
  std::exception_ptr failure;
  std::optional<std::string> saved;
  try {
    saved = co_await services_.files.download("tamberlo-products-sample.csv", ProductCsv::sampleCsv());
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive.lock()) co_return;
  if (failure)
    notice(qs("ดาวน์โหลดไม่สำเร็จ: " + productsFailureText(failure)));
  else if (saved)
    notice("ดาวน์โหลดไฟล์ตัวอย่างแล้ว");
}

Future<void> AdminProductsPage::runImport() {
  const auto session = services_.shared.sessionProvider.value();
  if (!session || !services_.files.pick) co_return;
  // Fixed before the first wait: the rows go to the shop that was signed in when the import began,
  // even if the session changes meanwhile.
  const std::string shop = session->storeId;
  std::weak_ptr<bool> alive = alive_;
  // The coroutine's own copy, used across the waits below, because services_ disappears with the
  // page.
  AdminProductsServices services = services_;
  std::exception_ptr failure;
  PickedText text;
  try {
    text = co_await services.files.pick();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive.lock()) co_return;
  if (failure) {
    notice(qs("เปิดไฟล์ไม่สำเร็จ: " + productsFailureText(failure)));
    co_return;
  }
  if (!text) co_return;
  std::shared_ptr<CheckedCsvRead<ProductCsvRow>> read;
  try {
    read = co_await ProductCsv::parseCheckedOffLoop(services.scheduler, std::move(text));
  } catch (...) {
    // A quoted cell left open: the import ends without a change.
    co_return;
  }
  if (!alive.lock()) co_return;
  // One problem refuses the whole file, and only the first is shown; no row is imported.
  if (!read->ok()) {
    notice(qs(read->problems.front()));
    co_return;
  }
  if (read->rows.empty()) {
    notice("ไม่พบแถวสินค้าในไฟล์");
    co_return;
  }
  const bool yes =
      co_await askProductQuestion(this, "นำเข้าข้อมูลสินค้า",
                                  qs("พบ " + std::to_string(read->rows.size()) +
                                     " รายการในไฟล์\n• ถ้ามีบาร์โค้ด/ชื่อซ้ำ จะอัปเดตของเดิม\n• รายการใหม่จะถูกเพิ่มเข้าแคตตาล็อก"),
                                  "นำเข้า", "product_import_confirm");
  // Up to here a closed page ends the import. Once the answer is yes, the run is started and no
  // longer depends on the page.
  if (!yes || !alive.lock()) co_return;
  importing_ = true;
  // The import goes on when the page closes meanwhile.
  ProductImport import = services.import;
  // The pointer shares ownership of `read` but points at its rows, so the import can hold them
  // without a copy and without the rows being freed early.
  const ProductImportResult result =
      co_await import.run(shop, std::shared_ptr<const std::vector<ProductCsvRow>>(read, &read->rows));
  // With the page gone, neither importing_ nor a notice may be touched, whatever the import
  // returned.
  if (!alive.lock()) co_return;
  importing_ = false;
  if (!result.ok) {
    notice(qs(result.failure));
    co_return;
  }
  keepCatalogue();
  notice(qs(result.notice()));
}

}  // namespace tamberlo
