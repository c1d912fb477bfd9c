/*
 * Shows the shop's promotion rules as cards and runs the flows that add, edit, switch and delete
 * them. Cards are not patched in place: rebuild() draws them afresh from the `rules` holder when
 * the store, the rules or the catalogue announce a change, or at the next show if the tab was
 * hidden. Adding goes from the kind picker to the editor page, whose `store` callback leads back
 * to storeRule(). A refused write ends in tellRefusal(), which redraws the stored state. The flows
 * can outlast the tab, so they carry a QPointer to it across their waits.
 */
#include "features/admin/promotions/promotion_rules_tab.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/error_text.hpp"
#include "features/admin/members/member_page_texts.hpp"
#include "features/admin/promotions/promotion_rule_editor.hpp"
#include "features/admin/promotions/promotion_summary.hpp"
#include "platform/state/qt_subscription.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

// A card or row that runs `onTap` when tapped where no button is.
class TappableFrame : public QFrame {
 public:
  explicit TappableFrame(std::function<void()> onTap) : onTap_(std::move(onTap)) {}

 protected:
  // Labels inside the frame ignore mouse events, so a release on them climbs up to here, while a
  // button keeps its own clicks. A press dragged out of the frame before release does nothing, as
  // the position then lies outside rect().
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

QLabel* kindBadge(PromoType type) {
  auto* badge = new QLabel;
  badge->setFixedSize(40, 40);
  badge->setAlignment(Qt::AlignCenter);
  setPosBoxLook(badge, posPanelLook(pos_colors::kBrandPale, 20));
  badge->setPixmap(materialIconPixmap(promoKindIcon(type), pos_colors::color(pos_colors::kBrand), 22));
  return badge;
}

QToolButton* cardButton(MaterialIcon icon, const QString& tooltip, const char* name, QRgb color) {
  auto* button = new QToolButton;
  button->setToolTip(tooltip);
  button->setObjectName(name);
  button->setFixedSize(40, 40);
  setPosGlyphButton(button, icon, color, 20);
  return button;
}

// The kind picker's page: one row per kind; a tap closes it with the kind.
QWidget* promoKindPicker() {
  auto* list = new QWidget;
  auto* layout = new QVBoxLayout(list);
  layout->setContentsMargins(16, 12, 16, 16);
  layout->setSpacing(8);
  for (PromoType kind : kPromoKinds) {
    // The navigator is looked up at the tap, not now: the list has no parent until the picker is
    // put into a page. The popped kind is what pickTypeThenEdit() waits for.
    auto* row = new TappableFrame([list, kind] {
      if (PosNavigator* navigator = PosNavigator::of(list)) navigator->pop(kind);
    });
    row->setObjectName(QString("promo_kind_") + toName(kind));
    setPosBoxLook(row, posCardLook(12));
    row->setCursor(Qt::PointingHandCursor);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->addWidget(kindBadge(kind));
    auto* texts = new QVBoxLayout;
    texts->addWidget(posWrappedLabel(label(kind), 15, pos_colors::kInk, 600));
    texts->addWidget(posWrappedLabel(promoKindDescription(kind), 13, pos_colors::kSlate));
    rowLayout->addLayout(texts, 1);
    layout->addWidget(row);
  }
  layout->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  setPosScrollTransparent(scroll);
  scroll->setWidget(list);
  return scroll;
}

}  // namespace

// The first match wins: an error message hides both the loading text and the count of waiting
// changes. With no message, loaded and 3 pending it gives "รอซิงค์ 3 รายการ"; with 0 pending, the
// saved text.
QString PromotionRulesTab::statusLine(const std::optional<std::string>& message, bool loaded, size_t pendingCount) {
  if (message) return qs(*message);
  if (!loaded) return "กำลังโหลดโปรโมชั่น";
  if (pendingCount < 1) return "บันทึกในเครื่องแล้ว · รับการเปลี่ยนแปลงจากคลาวด์อัตโนมัติ";
  return "รอซิงค์ " + QString::number(pendingCount) + " รายการ";
}

// cardsLayout_ is built on cards_, so cards_ must stay declared before it in the class: members
// are initialised in declaration order.
PromotionRulesTab::PromotionRulesTab(PromotionStores stores, Scheduler& scheduler,
                                     std::function<std::vector<Category>()> categories, QWidget* parent)
    : QWidget(parent),
      stores_(std::move(stores)),
      scheduler_(scheduler),
      categories_(std::move(categories)),
      status_(posWrappedLabel("", 12, pos_colors::kSlate)),
      sync_(new QToolButton),
      add_(makePosButton(PosButtonKind::filled, "+  เพิ่มโปรโมชั่น")),
      stack_(new QStackedWidget),
      empty_(posWrappedLabel("ยังไม่มีกฎโปรโมชั่น\nกด \"เพิ่มโปรโมชั่น\" เพื่อเริ่ม", 15, pos_colors::kSlate)),
      cards_(new QWidget),
      cardsLayout_(new QVBoxLayout(cards_)) {
  setObjectName("promotion_rules_tab");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 8, 16, 0);
  layout->setSpacing(8);
  auto* header = new QHBoxLayout;
  status_->setObjectName("promotion_status");
  header->addWidget(status_, 1);
  sync_->setObjectName("promotion_sync");
  sync_->setToolTip("ซิงค์โปรโมชั่น");
  sync_->setFixedSize(40, 40);
  setPosGlyphButton(sync_, MaterialIcon("sync"), pos_colors::kInk, 22);
  header->addWidget(sync_);
  layout->addLayout(header);
  add_->setObjectName("promotion_add");
  add_->setMinimumHeight(44);
  layout->addWidget(add_);

  empty_->setObjectName("promotion_empty");
  empty_->setAlignment(Qt::AlignCenter);
  // The empty text is page 0 and the card list page 1; rebuild() switches between them by these
  // indexes.
  stack_->addWidget(empty_);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  setPosScrollTransparent(scroll);
  cardsLayout_->setContentsMargins(0, 4, 0, 16);
  cardsLayout_->setSpacing(8);
  scroll->setWidget(cards_);
  stack_->addWidget(scroll);
  layout->addWidget(stack_, 1);

  connect(add_, &QPushButton::clicked, this, [this] { pickTypeThenEdit(); });
  connect(sync_, &QToolButton::clicked, this, [this] {
    // The store tells the outcome through its status line.
    stores_.promotions().refresh().onComplete([](const Future<void>&) {});
  });
  bindToLifetime(this, stores_.promotions().listen([this] { rebuildWhenShown(); }));
  bindToLifetime(this, stores_.rules.listen([this](const auto&) { rebuildWhenShown(); }));
  // Card summaries name gift products and categories, so a catalogue change must redraw them even
  // when no rule has changed.
  bindToLifetime(this, stores_.shared.catalog.catalogRevisionProvider.listen([this](int64_t) { rebuildWhenShown(); }));
  bindToLifetime(this, stores_.shared.catalog.categoriesProvider.listen([this](const auto&) { rebuildWhenShown(); }));
  // Called directly because the tab is not visible yet: rebuildWhenShown() would only mark it
  // stale.
  rebuild();
}

// Working out the categories walks the catalogue: a hidden tab waits.
void PromotionRulesTab::rebuildWhenShown() {
  if (isVisible()) {
    rebuild();
  } else {
    // Any number of changes while hidden cost one rebuild at the next show.
    stale_ = true;
  }
}

void PromotionRulesTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The flag is cleared as it is read, so showing the tab again without a change in between
  // rebuilds nothing.
  if (std::exchange(stale_, false)) rebuild();
}

void PromotionRulesTab::rebuild() {
  PromotionStore& store = stores_.promotions();
  status_->setText(statusLine(store.error(), store.loaded(), store.pendingCount()));
  // Later: a card's own switch or button may be what changed the list.
  while (QLayoutItem* item = cardsLayout_->takeAt(0)) {
    if (QWidget* card = item->widget()) {
      // The old card stays a child of cards_ until the event loop deletes it. Hiding it takes it
      // off the screen at once and lets summaries() and card() tell it from the new ones.
      card->hide();
      card->deleteLater();
    }
    // takeAt() hands over the layout item, which is separate from the widget it held. The closing
    // stretch is an item with no widget and is freed here too.
    delete item;
  }
  const std::vector<Promotion>& rules = stores_.rules.value();
  stack_->setCurrentIndex(rules.empty() ? 0 : 1);
  if (rules.empty()) return;
  // Worked out once for all the cards, and not at all when there are no rules.
  const std::vector<Category> categories = categories_();
  for (const Promotion& rule : rules) cardsLayout_->addWidget(ruleCard(rule, categories));
  cardsLayout_->addStretch(1);
}

QWidget* PromotionRulesTab::ruleCard(const Promotion& rule, const std::vector<Category>& categories) {
  // The handlers of a card hold their own copy of the rule, since the list it came from may be
  // replaced while the card still stands.
  auto* card = new TappableFrame([this, rule] { editRule(rule, std::nullopt); });
  card->setObjectName("promotion_card");
  card->setProperty("ruleId", qs(rule.id));
  setPosBoxLook(card, posCardLook(14));
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(12, 10, 8, 10);
  row->addWidget(kindBadge(rule.type), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(posWrappedLabel(qs(rule.name), 15, pos_colors::kInk, 700));
  const QString summary = qs(promotionSummary(rule, stores_.shared.catalog.catalogIndexProvider(), categories));
  QLabel* subtitle = posWrappedLabel(QString(label(rule.type)) + "\n" + summary, 13, pos_colors::kSlate);
  subtitle->setObjectName("promotion_summary");
  // The label's text also carries the kind, so the bare summary is kept as a property for
  // summaries() to read.
  subtitle->setProperty("summary", summary);
  // Room for three text lines and 4 pixels, so a long summary cannot stretch the card: with a line
  // spacing of 18 the limit is 58.
  subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 3 + 4);
  texts->addWidget(subtitle);
  row->addLayout(texts, 1);
  auto* on = new QCheckBox;
  on->setObjectName("promotion_enabled");
  on->setChecked(rule.enabled);
  // The box has already flipped when this runs. If the store refuses, the redraw in tellRefusal()
  // replaces the card with one showing the stored state.
  connect(on, &QCheckBox::clicked, this, [this, rule](bool checked) { setEnabled(rule, checked); });
  row->addWidget(on);
  QToolButton* edit = cardButton(MaterialIcon("edit"), "แก้ไข", "promotion_edit", pos_colors::kInk);
  connect(edit, &QToolButton::clicked, this, [this, rule] { editRule(rule, std::nullopt); });
  row->addWidget(edit);
  QToolButton* remove = cardButton(MaterialIcon("delete_outline"), "ลบ", "promotion_delete", 0xFFDC2626);
  connect(remove, &QToolButton::clicked, this, [this, rule] { confirmRemove(rule); });
  row->addWidget(remove);
  return card;
}

QStringList PromotionRulesTab::summaries() const {
  QStringList list;
  for (auto* label : cards_->findChildren<QLabel*>("promotion_summary")) {
    // isHidden() is true only for cards hidden explicitly, so the list is also right while the
    // whole tab is out of sight. isVisible() would drop every card then.
    if (!label->parentWidget()->isHidden()) list << label->property("summary").toString();
  }
  return list;
}

QWidget* PromotionRulesTab::card(const std::string& id) const {
  for (auto* card : cards_->findChildren<QFrame*>("promotion_card")) {
    if (!card->isHidden() && card->property("ruleId").toString() == qs(id)) return card;
  }
  return nullptr;
}

void PromotionRulesTab::tellRefusal(std::exception_ptr error) {
  memberPageNotice(this, qs(errorText(error)));
  // The cards go back to what the store holds.
  rebuild();
}

// This name hides QWidget::setEnabled(bool) for callers of the tab, who must qualify that one. The
// write sends a copy of the rule with only `enabled` changed, and the answer is ignored once the
// tab is gone.
void PromotionRulesTab::setEnabled(const Promotion& rule, bool on) {
  QPointer<PromotionRulesTab> self(this);
  stores_.promotions().upsert(rule.copyWith({.enabled = on})).onComplete([self](const Future<void>& stored) {
    if (self && stored.hasError()) self->tellRefusal(stored.exception());
  });
  touchCatalog(stores_.shared.catalog);
}

// The rule comes by value so that it lives in the coroutine through both waits; a reference into
// the card's handler would dangle once a rebuild deletes the card.
Future<void> PromotionRulesTab::confirmRemove(Promotion rule) {
  QPointer<PromotionRulesTab> self(this);
  const QString name = qs(rule.name);
  Future<std::optional<bool>> asked = showFormDialog<bool>(this, [name]() -> QWidget* {
    auto* frame = new PosDialogFrame("ลบโปรโมชั่น?", posWrappedLabel(name, 15, pos_colors::kInk));
    frame->addButton("ยกเลิก", [] { return std::any(false); });
    QPushButton* yes = frame->addButton("ลบ", [] { return std::any(true); });
    yes->setObjectName("promotion_delete_confirm");
    return frame;
  });
  const std::optional<bool> answer = co_await asked;
  // A dialog closed without an answer counts as a no.
  if (!answer.value_or(false) || !self) co_return;
  try {
    co_await stores_.promotions().remove(rule.id);
  } catch (...) {
    if (self) self->tellRefusal(std::current_exception());
    co_return;
  }
  touchCatalog(stores_.shared.catalog);
}

Future<void> PromotionRulesTab::pickTypeThenEdit() {
  QPointer<PromotionRulesTab> self(this);
  Future<std::optional<PromoType>> picked = pushPosFullScreen<PromoType>(this, "เลือกประเภทโปรโมชั่น", promoKindPicker());
  const std::optional<PromoType> kind = co_await picked;
  if (!kind || !self) co_return;
  co_await self->editRule(std::nullopt, kind);
}

// Callers pass exactly one of the two: `existing` to edit a rule, `type` to start a new one of
// that kind.
Future<void> PromotionRulesTab::editRule(std::optional<Promotion> existing, std::optional<PromoType> type) {
  QPointer<PromotionRulesTab> self(this);
  auto* editor = new PromotionRuleEditor({.shared = stores_.shared,
                                          .clock = stores_.clock,
                                          .scheduler = scheduler_,
                                          .categories = categories_,
                                          .store = [self](Promotion rule) -> Future<bool> {
                                            // The editor may ask to store after the tab has gone;
                                            // it is then told false and nothing is written.
                                            if (!self) return Future<bool>::value(false);
                                            return self->storeRule(std::move(rule));
                                          }},
                                         type, existing);
  Future<std::optional<Promotion>> edited =
      pushPosFullScreen<Promotion>(this, existing ? "แก้ไขโปรโมชั่น" : "เพิ่มโปรโมชั่น", editor);
  // The resulting rule is not needed here: storeRule() has already written it, and the listeners
  // redraw the cards.
  co_await edited;
}

Future<bool> PromotionRulesTab::storeRule(Promotion rule) {
  QPointer<PromotionRulesTab> self(this);
  // A copy in the coroutine's own frame: after the wait the tab may be gone and stores_ with it,
  // yet the catalogue must still be touched for the stored rule.
  const PromotionStores stores = stores_;
  try {
    co_await stores.promotions().upsert(rule);
  } catch (...) {
    if (self) self->tellRefusal(std::current_exception());
    co_return false;
  }
  touchCatalog(stores.shared.catalog);
  co_return true;
}

}  // namespace tamberlo
