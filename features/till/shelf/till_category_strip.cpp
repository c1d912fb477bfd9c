/*
 * Builds the till's row of category chips from the shelf state and writes the user's choice back
 * to it. No chip restyles itself: a change of the chosen category, the arrange mode or the
 * category order runs rebuild(), which makes a whole new row. Outside arrange mode a category chip
 * filters the shelf; inside it the chip moves its category, by arrows or by a position asked for
 * through the callback. The shelf state is held by reference and must outlive the strip.
 */
#include "features/till/shelf/till_category_strip.hpp"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>

#include "platform/state/qt_subscription.hpp"
#include "services/catalog/shelf_state.hpp"
#include "ui/controls/till_painted_button.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

// Selected wins over arranging: a chosen chip in arrange mode keeps the solid brand border, and
// the others get the half-transparent one.
TillPaintedButton::Style chipStyle(bool selected, bool arranging) {
  TillPaintedButton::Style style{.look = selected ? TillPaintedButton::Look::brandFill : TillPaintedButton::Look::white,
                                 .radius = 14,
                                 .iconSize = 16,
                                 .fontSize = 14,
                                 .bold = selected};
  style.content = selected ? QColor(Qt::white) : pos_colors::color(pos_colors::kInk);
  style.border = selected    ? pos_colors::color(pos_colors::kBrand)
                 : arranging ? pos_colors::withOpacity(pos_colors::kBrand, 0.5)
                             : pos_colors::color(pos_colors::kLine);
  return style;
}

// A chip that asks for a position on a long press.
class LongPressChip : public TillPaintedButton {
 public:
  using TillPaintedButton::TillPaintedButton;
  std::function<void()> onLongPress;

 protected:
  // Runs a half-second timer beside the normal press. A release at 200 ms kills it and goes on as
  // an ordinary click; at 500 ms timerEvent() calls onLongPress while the button is still held.
  void mousePressEvent(QMouseEvent* event) override {
    timer_ = startTimer(500);
    TillPaintedButton::mousePressEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (timer_) killTimer(timer_);
    timer_ = 0;
    // The long press has already acted, so the base class does not see this release and emits no
    // clicked. arrangeChip() ties both gestures to the same question, which would otherwise be
    // asked twice. setDown(false) lifts the button in its place.
    if (fired_) {
      fired_ = false;
      setDown(false);
      return;
    }
    TillPaintedButton::mouseReleaseEvent(event);
  }
  void timerEvent(QTimerEvent* event) override {
    if (event->timerId() != timer_) return TillPaintedButton::timerEvent(event);
    killTimer(timer_);
    timer_ = 0;
    fired_ = true;
    if (onLongPress) onLongPress();
  }

 private:
  int timer_ = 0;
  bool fired_ = false;
};

}  // namespace

TillCategoryStrip::TillCategoryStrip(ShelfState& shelf, AskPosition askPosition, QWidget* parent)
    : QWidget(parent), shelf_(shelf), askPosition_(std::move(askPosition)), scroll_(new QScrollArea) {
  setObjectName("till_category_strip");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(12, 4, 12, 4);
  layout->setSpacing(6);
  auto round = [](const char* icon) {
    auto* b =
        new TillPaintedButton(icon, "", {.look = TillPaintedButton::Look::brandFill, .radius = 17, .iconSize = 18});
    b->setFixedSize(34, 34);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  };
  auto* left = round("chevron_left");
  auto* right = round("chevron_right");
  left->setObjectName("till_category_scroll_left");
  right->setObjectName("till_category_scroll_right");
  scroll_->setFrameShape(QFrame::NoFrame);
  // The bars are hidden but still hold the position: scrollCats() and rebuild() read and set the
  // horizontal one.
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidgetResizable(true);
  layout->addWidget(left);
  layout->addWidget(scroll_, 1);
  layout->addWidget(right);
  connect(left, &QAbstractButton::clicked, this, [this] { scrollCats(-220); });
  connect(right, &QAbstractButton::clicked, this, [this] { scrollCats(220); });
  auto again = [this](const auto&) { rebuild(); };
  bindToLifetime(this, shelf_.shelfCategoryProvider.listen(again));
  bindToLifetime(this, shelf_.shelfArrangeModeProvider.listen(again));
  bindToLifetime(this, shelf_.categoryOrderIdsProvider.listen(again));
  rebuild();
}

QWidget* TillCategoryStrip::chip(const QString& label, const std::string& key, const char* icon) {
  const bool selected = shelf_.shelfCategoryProvider.value() == key;
  auto* button = new TillPaintedButton(icon, label, chipStyle(selected, false));
  button->setObjectName(qs("till_category_" + key));
  button->setFocusPolicy(Qt::NoFocus);
  connect(button, &QAbstractButton::clicked, this, [this, key] { shelf_.shelfCategoryProvider.set(key); });
  return button;
}

// index counts from 0, while the label shows index + 1. With three categories the first reads "1."
// and has just its right arrow enabled, the last reads "3." and has just its left; a lone category
// has neither.
QWidget* TillCategoryStrip::arrangeChip(const Category& category, int index, int total, bool selected) {
  auto* box = new QWidget;
  box->setObjectName(qs("till_category_" + category.id));
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto arrow = [](const char* icon, bool enabled) {
    auto* b = new TillPaintedButton(icon, "", {.look = TillPaintedButton::Look::ghost, .radius = 8, .iconSize = 16});
    b->setFixedSize(32, 44);
    b->setEnabled(enabled);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  };
  auto* left = arrow("chevron_left", index > 0);
  auto* right = arrow("chevron_right", index < total - 1);
  left->setObjectName(qs("till_category_left_" + category.id));
  right->setObjectName(qs("till_category_right_" + category.id));
  auto* label = new LongPressChip("", QString::number(index + 1) + ". " + qs(category.name), chipStyle(selected, true));
  label->setObjectName(qs("till_category_label_" + category.id));
  label->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(left);
  layout->addWidget(label);
  layout->addWidget(right);
  // The click handlers outlive the category list, a local of rebuild(), so they keep a copy of the
  // id and not the reference.
  const std::string id = category.id;
  connect(left, &QAbstractButton::clicked, this, [this, id] { shelf_.moveCategoryByDelta(id, -1); });
  connect(right, &QAbstractButton::clicked, this, [this, id] { shelf_.moveCategoryByDelta(id, 1); });
  // Copies the category for the same reason, and passes index still counted from 0. A tap and a
  // long press both end here, so the label does not change the chosen category.
  auto ask = [this, category, index, total] {
    if (askPosition_) askPosition_(category, index, total);
  };
  connect(label, &QAbstractButton::clicked, this, ask);
  label->onLongPress = ask;
  return box;
}

void TillCategoryStrip::rebuild() {
  const bool arranging = shelf_.shelfArrangeModeProvider.value();
  // Read before the row is swapped, so that the strip can return to where the user had scrolled.
  const int offset = scroll_->horizontalScrollBar()->value();
  row_ = new QWidget;
  auto* layout = new QHBoxLayout(row_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(chip("หน้าแรก", "home", "star"));
  layout->addWidget(chip("ทั้งหมด", "all", ""));
  const std::vector<Category> categories = shelf_.systemCategories();
  const int total = static_cast<int>(categories.size());
  for (int i = 0; i < total; ++i) {
    const Category& category = categories[static_cast<size_t>(i)];
    const bool selected = shelf_.shelfCategoryProvider.value() == category.id;
    if (arranging) {
      layout->addWidget(arrangeChip(category, i, total, selected));
    } else {
      layout->addWidget(chip(qs(category.name), category.id, ""));
    }
  }
  layout->addStretch(1);
  // A chip may be the sender of this change: the old row goes later.
  if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
  scroll_->setWidget(row_);
  const int height = arranging ? 52 : 42;
  scroll_->setFixedHeight(height);
  scroll_->horizontalScrollBar()->setValue(offset);
}

// A negative distance goes left. The target stays in the bar's range: from 100 with a maximum of
// 250, 220 gives 320 and stops at 250, while -220 gives -120 and stops at 0. With no start value
// set, the animation begins where the bar stands.
void TillCategoryStrip::scrollCats(int distance) {
  QScrollBar* bar = scroll_->horizontalScrollBar();
  const int target = std::clamp(bar->value() + distance, 0, bar->maximum());
  auto* animation = new QPropertyAnimation(bar, "value", bar);
  animation->setDuration(280);
  animation->setEasingCurve(QEasingCurve::OutCubic);
  animation->setEndValue(target);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace tamberlo
