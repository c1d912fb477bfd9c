/*
 * Builds the form for adding or editing one promotion and turns what was typed into a Promotion.
 * The constructor makes the number fields and ladder rows for whatever type, then addKindFields
 * places those the type needs and creates its pickers. Picks live in productIds_, giftProductId_
 * and categoryId_, and the refresh methods redraw the widgets from them when a pick or the
 * catalogue changes. On saving, build checks and gathers the input, the store callback keeps it,
 * and the navigator returns the stored rule to whoever opened the editor.
 */
#include "features/admin/promotions/promotion_rule_editor.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/format/round_trip_decimal.hpp"
#include "core/format/settings_number.hpp"
#include "features/admin/catalog/product_pick_dialogs.hpp"
#include "features/admin/members/member_page_texts.hpp"
#include "features/admin/parts/labelled_number_field.hpp"
#include "features/admin/promotions/promotion_summary.hpp"
#include "platform/state/qt_subscription.hpp"
#include "platform/time/clock.hpp"
#include "platform/uuid/uuid.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// Minutes since midnight: 840 fills the fields as 14 and 0, 960 as 16 and 0.
constexpr int64_t kNewStartMinutes = 840;
constexpr int64_t kNewEndMinutes = 960;

QString wholeField(double value) { return qs(promoWholeText(value)); }
QString plainField(double value) { return qs(roundTripDecimal(value)); }

// The fallback stands in when the text cannot be read as a number, so a mistyped field does not
// stop a save.
double typedOr(const LabelledNumberField* field, double fallback) {
  return readTypedDecimal(field->text().toStdString()).value_or(fallback);
}

// Unreadable text counts as 0 and the rest is clamped to 0..high: with a high of 59, "75" gives
// 59, "-5" gives 0, and "1.5" gives 0 because it is not a whole number.
int64_t typedWhole(const QString& text, int64_t high) {
  bool ok = false;
  const qlonglong value = text.trimmed().toLongLong(&ok);
  return std::clamp<int64_t>(ok ? value : 0, 0, high);
}

QLabel* ruleHeading(const QString& text) { return posWrappedLabel(text, 15, pos_colors::kInk, 700); }
QLabel* ruleHint(const QString& text) { return posWrappedLabel(text, 12, pos_colors::kSlate); }

}  // namespace

// Each part is clamped by itself, so the result stays within 0..1439: "25" and "70" become 23 * 60
// + 59 = 1439.
int64_t PromotionRuleEditor::toMinutes(const QString& hour, const QString& minute) {
  return typedWhole(hour, 23) * 60 + typedWhole(minute, 59);
}

// An existing rule's own type wins over the one passed in; with neither, the editor makes a
// percent-off rule. The type is fixed from here on, as the fields are laid out for it once.
PromotionRuleEditor::PromotionRuleEditor(Services services, std::optional<PromoType> type,
                                         std::optional<Promotion> existing, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      type_(existing ? existing->type : type.value_or(PromoType::percentOff)),
      existing_(std::move(existing)) {
  setObjectName("promotion_rule_editor");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  setPosScrollTransparent(scroll);
  outer->addWidget(scroll);
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(16, 16, 16, 24);
  layout->setSpacing(12);
  content->setMaximumWidth(720);
  scroll->setWidget(content);
  scroll->setAlignment(Qt::AlignHCenter);

  layout->addWidget(posWrappedLabel(existing_ ? "แก้ไขโปรโมชั่น" : "เพิ่มโปรโมชั่น", 20, pos_colors::kInk, 700));
  layout->addWidget(posWrappedLabel(label(type_), 14, pos_colors::kSlate));
  layout->addWidget(posWrappedLabel("ชื่อโปรโมชั่น", 13, pos_colors::kSlate, 600));
  name_ = new QLineEdit(existing_ ? qs(existing_->name) : QString());
  name_->setObjectName("promo_name");
  layout->addWidget(name_);
  enabled_ = new QCheckBox("เปิดใช้งาน");
  enabled_->setObjectName("promo_enabled");
  enabled_->setChecked(existing_ ? existing_->enabled : true);
  PosTheme::thai(QColor::fromRgba(pos_colors::kInk), 15, 600).applyTo(enabled_);
  layout->addWidget(enabled_);
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  setPosTextColor(divider, pos_colors::kLine);
  layout->addWidget(divider);

  const Promotion* e = existing_ ? &*existing_ : nullptr;
  // A rule without stored times, such as one of another type, starts from the same hours as a new
  // one.
  const int64_t start = e && e->startTimeMinutes ? *e->startTimeMinutes : kNewStartMinutes;
  const int64_t end = e && e->endTimeMinutes ? *e->endTimeMinutes : kNewEndMinutes;
  // Every field is made whatever the type, because build reads them all through field() without a
  // null check. Those the type does not show stay hidden and keep this starting text.
  numField("percent", e ? wholeField(e->percentOff) : "10", "เปอร์เซ็นต์ส่วนลด (%)");
  numField("amount", e ? wholeField(e->amountOff) : "10", "ส่วนลดจำนวนเงิน (บาท/ชิ้น)");
  numField("buyQty", e ? wholeField(e->buyQty) : "2", "ซื้อครบจำนวน");
  numField("giftQty", e ? wholeField(e->giftQty) : "1", "จำนวนของแถม");
  numField("minBill", e ? wholeField(e->minBillAmount) : "500", "ยอดบิลขั้นต่ำ (บาท)");
  numField("minUnitPrice", e ? plainField(e->minUnitPrice) : "0.0", "ราคาต่อชิ้นขั้นต่ำ (บาท)");
  numField("bundleQty", e ? wholeField(e->bundleQty) : "2", "จำนวนในชุด");
  numField("bundlePrice", e ? wholeField(e->bundlePrice) : "99", "ราคาชุด (บาท)");
  numField("startH", QString::number(start / 60), "เริ่ม ชม.");
  numField("startM", QString::number(start % 60), "นาที");
  numField("endH", QString::number(end / 60), "ถึง ชม.");
  numField("endM", QString::number(end % 60), "นาที");
  if (e) {
    productIds_ = e->productIds;
    giftProductId_ = e->giftProductId;
    if (!e->categoryIds.empty()) categoryId_ = e->categoryIds.front();
  }

  // Every kind keeps the ladder's rows; only a ladder rule shows them.
  ladder_ = ladderBlock();
  // The editor owns the block at once, so it is deleted with the editor even when no layout takes
  // it up.
  ladder_->setParent(this);
  ladder_->hide();
  addKindFields(layout);
  save_ = makePosButton(PosButtonKind::filled, "บันทึก");
  save_->setObjectName("promo_save");
  save_->setMinimumHeight(48);
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  layout->addWidget(save_);
  layout->addStretch(1);

  // A new catalogue revision redraws chips, gift and categories; a change of the categories alone
  // redraws only their list.
  bindToLifetime(this,
                 services_.shared.catalog.catalogRevisionProvider.listen([this](int64_t) { onCatalogChanged(); }));
  bindToLifetime(this,
                 services_.shared.catalog.categoriesProvider.listen([this](const auto&) { refreshCategories(); }));
  // The first fill. It has to come after addKindFields, which creates the chips, the gift row and
  // the category box, and after the rule's picks were copied in; the refresh methods skip whatever
  // this type lacks.
  onCatalogChanged();
}

// Makes a hidden field owned by the editor and files it under its key for field(). The object name
// is "promo_" plus the key, as in promo_percent, except for the price limit, which is named with
// the ladder's inputs.
LabelledNumberField* PromotionRuleEditor::numField(const char* key, const QString& text, const QString& label) {
  const QString name =
      std::string_view(key) == "minUnitPrice" ? QString("ladder-min-unit-price") : "promo_" + QString(key);
  auto* field = new LabelledNumberField(text, {.label = label, .objectName = name}, this);
  field->hide();
  fields_.emplace_back(key, field);
  return field;
}

// Keys are compared as text, not by address. An unknown key gives null, so a key used by
// addKindFields or build needs its numField call in the constructor.
LabelledNumberField* PromotionRuleEditor::field(const char* key) const {
  for (const auto& [k, f] : fields_) {
    if (std::string_view(k) == key) return f;
  }
  return nullptr;
}

// Called once, from the constructor, when the fields and the ladder block already exist. Adding a
// field to the layout moves it from the editor into the scrolled content, in the order the calls
// are made here.
void PromotionRuleEditor::addKindFields(QVBoxLayout* layout) {
  const auto show = [&](const char* key) {
    LabelledNumberField* f = field(key);
    f->show();
    layout->addWidget(f);
  };
  switch (type_) {
    case PromoType::percentOff:
      show("percent");
      layout->addWidget(productPicker("สินค้าที่ใช้โปร"));
      break;
    case PromoType::amountOff:
      show("amount");
      layout->addWidget(productPicker("สินค้าที่ใช้โปร"));
      break;
    case PromoType::freeGift:
      show("buyQty");
      show("giftQty");
      layout->addWidget(productPicker("สินค้าที่ซื้อ"));
      layout->addWidget(giftPicker());
      break;
    case PromoType::billSpendGift:
      show("minBill");
      show("giftQty");
      layout->addWidget(giftPicker());
      break;
    case PromoType::timeCategory: {
      layout->addWidget(posWrappedLabel("หมวดสินค้า", 13, pos_colors::kSlate, 600));
      category_ = new QComboBox;
      category_->setObjectName("promo_category");
      // activated fires only for a choice made by the user, so clearing and refilling the box in
      // refreshCategories leaves categoryId_ alone.
      connect(category_, &QComboBox::activated, this,
              [this](int i) { categoryId_ = category_->itemData(i).toString().toStdString(); });
      layout->addWidget(category_);
      auto* times = new QHBoxLayout;
      // Placed by hand instead of through show, which would give each of the four its own line;
      // here they share one row in equal widths.
      for (const char* key : {"startH", "startM", "endH", "endM"}) {
        field(key)->show();
        times->addWidget(field(key), 1);
      }
      layout->addLayout(times);
      show("percent");
      break;
    }
    case PromoType::bundleSet:
      show("bundleQty");
      show("bundlePrice");
      layout->addWidget(productPicker("สินค้าในชุด"));
      break;
    case PromoType::qtyLadderBill:
      layout->addWidget(productPicker("สินค้าที่นับจำนวน (ว่าง = ทั้งบิล)"));
      show("minUnitPrice");
      ladder_->show();
      layout->addWidget(ladder_);
      break;
  }
}

// Sets chips_ and pickProducts_, so a type may use it only once: a second call would leave the
// first block's chips without updates. The chips themselves are drawn later by refreshChips.
QWidget* PromotionRuleEditor::productPicker(const QString& heading) {
  auto* block = new QWidget;
  auto* layout = new QVBoxLayout(block);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ruleHeading(heading));
  chips_ = new QWidget;
  chips_->setObjectName("promo_product_chips");
  new WrapLayout(chips_, 6, 6);
  layout->addWidget(chips_);
  pickProducts_ = makePosButton(PosButtonKind::outlined, "เลือกสินค้า");
  pickProducts_->setIcon(materialIcon(MaterialIcon("checklist"), pos_colors::color(pos_colors::kInk), 20));
  pickProducts_->setObjectName("promo_pick_products");
  connect(pickProducts_, &QPushButton::clicked, this, [this] {
    // The chooser answers later, when the editor may already be gone, so the callback holds a
    // guarded pointer and not this. An error or an answer without a list leaves the earlier picks
    // as they were.
    QPointer<PromotionRuleEditor> self(this);
    tamberlo::pickProducts(this, services_.shared.catalog, services_.scheduler, productIds_)
        .onComplete([self](const Future<std::optional<std::vector<std::string>>>& chosen) {
          if (!self || chosen.hasError() || !chosen.get()) return;
          self->productIds_ = *chosen.get();
          self->refreshChips();
        });
  });
  layout->addWidget(pickProducts_, 0, Qt::AlignLeft);
  return block;
}

// Creates the row without text; refreshGift writes the chosen product or the prompt into it.
QWidget* PromotionRuleEditor::giftPicker() {
  auto* block = new QWidget;
  auto* layout = new QVBoxLayout(block);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ruleHeading("ของแถม"));
  giftRow_ = new QPushButton;
  giftRow_->setObjectName("promo_pick_gift");
  giftRow_->setMinimumHeight(56);
  setPosButtonRow(giftRow_);
  auto* giftChevron = new QHBoxLayout(giftRow_);
  giftChevron->setContentsMargins(0, 0, 10, 0);
  giftChevron->addStretch(1);
  auto* chevron = new MaterialIconView(MaterialIcon("chevron_right"), pos_colors::color(pos_colors::kSlate), 22);
  // The arrow lies on top of the button, so it lets clicks through to it.
  chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
  giftChevron->addWidget(chevron);
  connect(giftRow_, &QPushButton::clicked, this, [this] {
    QPointer<PromotionRuleEditor> self(this);
    pickGiftProduct(this, services_.shared.catalog, services_.scheduler)
        .onComplete([self](const Future<std::optional<std::string>>& chosen) {
          if (!self || chosen.hasError() || !chosen.get()) return;
          self->giftProductId_ = *chosen.get();
          self->refreshGift();
        });
  });
  layout->addWidget(giftRow_);
  return block;
}

// Shows a stored ladder's steps, or two starter rows, 5 pieces for 5% and 10 pieces for 10%, when
// there is none. ladderLayout_ must be set before the first row is appended, as rows are added to
// it.
QWidget* PromotionRuleEditor::ladderBlock() {
  auto* block = new QWidget;
  auto* layout = new QVBoxLayout(block);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(ruleHint("นับจำนวนและลดเฉพาะสินค้าที่ราคาต่อชิ้นถึงขั้นต่ำ · 0 = ไม่จำกัด"));
  layout->addWidget(ruleHeading("ขั้นบันได (ซื้อครบ → ลด % / บาทท้ายบิล)"));
  layout->addWidget(ruleHint("ใช้ขั้นสูงสุดที่ซื้อครบ · ลดบาทครั้งเดียวต่อบิล\nหากใส่ทั้ง % และบาท จะลดรวมกัน"));
  ladderLayout_ = new QVBoxLayout;
  ladderLayout_->setSpacing(8);
  layout->addLayout(ladderLayout_);
  if (existing_ && !existing_->ladder.empty()) {
    for (const PromoLadderStep& step : existing_->ladder) {
      appendLadderRow(plainField(step.minQty), plainField(step.percentOff), plainField(step.amountOff));
    }
  } else {
    appendLadderRow("5", "5", "0");
    appendLadderRow("10", "10", "0");
  }
  addStep_ = makePosButton(PosButtonKind::outlined, "+  เพิ่มขั้น");
  addStep_->setObjectName("ladder-add");
  // The new row starts at 15 pieces and 15% whatever the other rows hold; its place does not
  // matter, since build sorts the steps.
  connect(addStep_, &QPushButton::clicked, this, [this] { appendLadderRow("15", "15", "0"); });
  layout->addWidget(addStep_, 0, Qt::AlignLeft);
  return block;
}

void PromotionRuleEditor::appendLadderRow(const QString& qty, const QString& percent, const QString& amount) {
  auto* box = new QFrame;
  box->setObjectName("ladder_row");
  setPosBoxLook(box, posPanelLook(pos_colors::kTableHeading, 10));
  auto* rows = new QVBoxLayout(box);
  rows->setContentsMargins(10, 8, 10, 8);
  auto* first = new QHBoxLayout;
  LadderRow row{.box = box,
                .qty = new LabelledNumberField(qty, {.label = "ครบจำนวน"}),
                .percent = new LabelledNumberField(percent, {.label = "ลด %"}),
                .amount = new LabelledNumberField(amount, {.label = "ลดบาทต่อบิล"}),
                .remove = new QToolButton};
  row.remove->setIcon(materialIcon(MaterialIcon("close"), pos_colors::color(pos_colors::kSlate), 20));
  row.remove->setToolTip("ลบขั้น");
  first->addWidget(row.qty, 1);
  first->addWidget(row.remove, 0, Qt::AlignBottom);
  rows->addLayout(first);
  auto* second = new QHBoxLayout;
  second->addWidget(row.percent, 1);
  second->addWidget(row.amount, 1);
  rows->addLayout(second);
  // The row is found by its box and not by a captured index, because removals shift the indexes:
  // without row 0, the former row 2 is row 1.
  connect(row.remove, &QToolButton::clicked, this, [this, box] {
    const auto at =
        std::find_if(ladderRows_.begin(), ladderRows_.end(), [box](const LadderRow& r) { return r.box == box; });
    if (at != ladderRows_.end()) removeLadderRow(static_cast<size_t>(at - ladderRows_.begin()));
  });
  ladderLayout_->addWidget(box);
  ladderRows_.push_back(row);
  renumberLadder();
}

void PromotionRuleEditor::removeLadderRow(size_t i) {
  // The last row stays, so ladderRows_ is never emptied.
  if (ladderRows_.size() <= 1) return;
  // Deleted later because the click being handled comes from a button inside this box; hiding it
  // takes it out of view meanwhile.
  ladderRows_[i].box->deleteLater();
  ladderRows_[i].box->hide();
  ladderRows_.erase(ladderRows_.begin() + static_cast<std::ptrdiff_t>(i));
  renumberLadder();
}

// Runs after each append and removal, so the object names follow the current positions from 0
// without gaps. It also updates every remove button, since a second row enables the first one's
// and going back to one row disables it.
void PromotionRuleEditor::renumberLadder() {
  for (size_t i = 0; i < ladderRows_.size(); ++i) {
    const QString n = QString::number(i);
    ladderRows_[i].qty->edit()->setObjectName("ladder-qty-" + n);
    ladderRows_[i].percent->edit()->setObjectName("ladder-percent-" + n);
    ladderRows_[i].amount->edit()->setObjectName("ladder-amount-" + n);
    ladderRows_[i].remove->setObjectName("ladder-remove-" + n);
    ladderRows_[i].remove->setEnabled(ladderRows_.size() > 1);
  }
}

void PromotionRuleEditor::onCatalogChanged() {
  refreshChips();
  refreshGift();
  refreshCategories();
}

QStringList PromotionRuleEditor::chipNames() const {
  QStringList names;
  if (!chips_) return names;
  for (int i = 0; i < chips_->layout()->count(); ++i) {
    // The hint shown for an empty list sits in the same layout but is not a chip, so the cast
    // leaves it out.
    if (auto* chip = qobject_cast<PosChip*>(chips_->layout()->itemAt(i)->widget())) {
      names << chip->property("productName").toString();
    }
  }
  return names;
}

// Rebuilds the whole row from productIds_.
void PromotionRuleEditor::refreshChips() {
  if (!chips_) return;
  // Later: a chip's own delete mark may be what asked for this.
  while (QLayoutItem* item = chips_->layout()->takeAt(0)) {
    item->widget()->hide();
    item->widget()->deleteLater();
    // takeAt hands over the layout item, and deleting that does not delete its widget, hence the
    // separate deleteLater.
    delete item;
  }
  const std::unordered_set<std::string> chosen(productIds_.begin(), productIds_.end());
  // Walking the catalogue puts the chips in its order, not in the order of picking. A picked id
  // that the catalogue lacks gets no chip but stays in productIds_ and is saved with the rule.
  for (const Product& product : services_.shared.catalog.catalogIndexProvider().products()) {
    if (!chosen.contains(product.id)) continue;
    auto* chip = new PosChip(qs(product.name), MaterialIcon("close"), QColor::fromRgba(pos_colors::kSlate), 1);
    chip->setProperty("productName", qs(product.name));
    chip->setMaximumWidth(260);
    // The id is copied into the handler, as the product belongs to the index and may not last as
    // long as the chip.
    connect(chip, &PosChip::clicked, this, [this, id = product.id] {
      std::erase(productIds_, id);
      refreshChips();
    });
    chips_->layout()->addWidget(chip);
  }
  if (chips_->layout()->count() == 0) chips_->layout()->addWidget(ruleHint("ยังไม่ได้เลือก"));
}

void PromotionRuleEditor::refreshGift() {
  if (!giftRow_) return;
  // Null both when nothing is picked and when the catalogue lacks the picked id; the row shows the
  // prompt in either case, and giftProductId_ is kept.
  const Product* gift =
      giftProductId_ ? services_.shared.catalog.catalogIndexProvider().byId(*giftProductId_) : nullptr;
  const QString title = gift ? qs(gift->name) : QString("เลือกสินค้าของแถม");
  giftRow_->setText(gift ? title + "\n" + qs(ProductMatchModel::barcodeOf(*gift)) : title);
}

void PromotionRuleEditor::refreshCategories() {
  if (!category_) return;
  // Qt selects the first entry added to an empty box, so the index is set again once the list is
  // full.
  category_->clear();
  for (const Category& c : services_.categories()) category_->addItem(qs(c.name), qs(c.id));
  // A category no longer listed stays the rule's without showing as chosen.
  category_->setCurrentIndex(categoryId_ ? category_->findData(qs(*categoryId_)) : -1);
}

// Gives the rule as typed, or none after a notice when the name is blank or a ladder's price limit
// is unusable. Other number fields are not refused: unreadable text there falls back to a set
// value.
std::optional<Promotion> PromotionRuleEditor::build() {
  const std::string name = name_->text().trimmed().toStdString();
  if (name.empty()) {
    memberPageNotice(this, "กรุณาใส่ชื่อโปรโมชั่น");
    return std::nullopt;
  }
  // Kept optional, without a fallback, so that an unreadable limit can be told from a typed 0,
  // which is allowed.
  const std::optional<double> minUnitPrice = readTypedDecimal(field("minUnitPrice")->text().toStdString());
  const bool ladder = type_ == PromoType::qtyLadderBill;
  if (ladder && !(minUnitPrice && std::isfinite(*minUnitPrice) && *minUnitPrice >= 0)) {
    memberPageNotice(this, "กรอกราคาต่อชิ้นขั้นต่ำตั้งแต่ 0 บาท");
    return std::nullopt;
  }
  const bool timed = type_ == PromoType::timeCategory;
  std::vector<PromoLadderStep> steps;
  steps.reserve(ladderRows_.size());
  for (const LadderRow& row : ladderRows_) {
    steps.push_back(
        {.minQty = typedOr(row.qty, 0), .percentOff = typedOr(row.percent, 0), .amountOff = typedOr(row.amount, 0)});
  }
  // Steps are stored by rising quantity, so rows typed as 15, 5, 10 become 5, 10, 15. Rows with
  // equal quantities keep their order on screen.
  std::stable_sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a.minQty < b.minQty; });
  const auto& session = services_.shared.sessionProvider.value();
  Promotion rule;
  // An edited rule keeps its id, and below its creation time if it has one; a new rule gets a
  // fresh id and the current time.
  rule.id = existing_ ? existing_->id : newUuidV4();
  rule.storeId = session ? session->storeId : std::string("store_demo");
  rule.type = type_;
  rule.name = name;
  rule.enabled = enabled_->isChecked();
  rule.productIds = productIds_;
  if (categoryId_) rule.categoryIds = {*categoryId_};
  rule.percentOff = typedOr(field("percent"), 0);
  rule.amountOff = typedOr(field("amount"), 0);
  // Fallbacks for unreadable text are not the starting texts: buy and gift quantities fall back to
  // 1 and the bundle quantity to 2, while percent, amounts and the bundle price fall back to 0.
  rule.buyQty = typedOr(field("buyQty"), 1);
  rule.giftProductId = giftProductId_;
  rule.giftQty = typedOr(field("giftQty"), 1);
  rule.minBillAmount = typedOr(field("minBill"), 0);
  // For the other types the hidden field is ignored and the limit is stored as 0.
  rule.minUnitPrice = ladder ? *minUnitPrice : 0;
  // Only the timed category type writes times; for the rest both stay as a new Promotion has them.
  if (timed) {
    rule.startTimeMinutes = toMinutes(field("startH")->text(), field("startM")->text());
    rule.endTimeMinutes = toMinutes(field("endH")->text(), field("endM")->text());
  }
  rule.bundleQty = typedOr(field("bundleQty"), 2);
  rule.bundlePrice = typedOr(field("bundlePrice"), 0);
  rule.ladder = std::move(steps);
  rule.createdAt = existing_ && existing_->createdAt ? existing_->createdAt : services_.clock.now();
  return rule;
}

// Runs as a coroutine: it builds the rule, waits for the store callback and closes the editor only
// when that reports success.
Future<void> PromotionRuleEditor::save() {
  // A second call while one is still storing does nothing, so one rule is not stored twice at the
  // same time.
  if (saving_ || !services_.store) co_return;
  std::optional<Promotion> rule = build();
  if (!rule) co_return;
  // The editor can be destroyed during the wait, so after it no member may be touched before this
  // pointer is checked.
  QPointer<PromotionRuleEditor> self(this);
  saving_ = true;
  save_->setEnabled(false);
  const bool stored = co_await services_.store(*rule);
  if (!self) co_return;
  saving_ = false;
  save_->setEnabled(true);
  // When the rule was not stored the editor stays open with its input, and the button, enabled
  // again above, allows another try.
  if (!stored) co_return;
  // The popped rule is the one just stored, including a new rule's id. Without a navigator around
  // the editor nothing closes.
  if (PosNavigator* navigator = PosNavigator::of(this)) navigator->pop(std::move(*rule));
}

}  // namespace tamberlo
