/*
 * Builds an editing form whose layout adapts to its height and the text scale. EditorForm holds
 * the body and an optional action bar; resizes and window metric changes lead to rearrange(),
 * which picks tight or roomy, and arrange() then moves the widgets between the outer layout and
 * the scrolled one. PosEditorPage passes this form to its base class and reads the form's state
 * back through form().
 */
#include "ui/frames/pos_editor_page.hpp"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/layout/window_metrics_source.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

constexpr double kTightHeight = 360;
constexpr double kTightHeightScaled = 480;
constexpr double kScaledText = 1.5;

// The row of actions with a line on top.
class ActionBar : public QWidget {
 public:
  explicit ActionBar(const std::vector<QWidget*>& actions) {
    setObjectName("pos_editor_actions");
    layout_ = new WrapLayout(this);
    layout_->setRunAlignment(Qt::AlignRight);
    for (QWidget* action : actions) layout_->addWidget(action);
    setTight(false);
  }

  void setTight(bool tight) {
    const int pad = tight ? 12 : 16;
    // The extra pixel on top makes room for the line drawn in paintEvent().
    layout_->setContentsMargins(pad, pad + 1, pad, pad);
    layout_->setSpacing(tight ? 8 : 12);
    layout_->setRunSpacing(tight ? 8 : 12);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(QRect(0, 0, width(), 1), pos_colors::color(pos_colors::kLine));
  }

 private:
  WrapLayout* layout_;
};

// Arranges body and actions by the card's size.
class EditorForm : public QWidget {
 public:
  EditorForm(QWidget* body, const std::vector<QWidget*>& actions, bool scrollable) : scrollable_(scrollable) {
    // The body sits in a frame of its own so that the padding can change without touching the
    // caller's widget.
    bodyFrame_ = new QWidget;
    bodyLayout_ = new QVBoxLayout(bodyFrame_);
    bodyLayout_->addWidget(body);
    // Without actions there is no bar at all, so actionBar_ stays null and later uses have to
    // check it.
    if (!actions.empty()) actionBar_ = new ActionBar(actions);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scrollContent_ = new QWidget;
    scrollLayout_ = new QVBoxLayout(scrollContent_);
    scrollLayout_->setContentsMargins(0, 0, 0, 0);
    scrollLayout_->setSpacing(0);
    scroll_->setWidget(scrollContent_);
    // Set after setWidget, which fills the content: a page-grey fill would
    // hide the card's rounded top under it.
    scrollContent_->setAutoFillBackground(false);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // Places the widgets before the first resize arrives, starting from the roomy form.
    arrange(false);
    WindowMetricsSource::watch(this, [this] { rearrange(); });
  }

  bool tight() const { return tight_; }
  bool together() const { return tight_ && scrollable_; }
  QWidget* actionBar() const { return actionBar_; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    rearrange();
  }

 private:
  void rearrange() {
    const double h = height();
    const double scale = WindowMetricsSource::at(this).textScale;
    // Below 360 the form is always tight; from 360 up to but not including 480 only with large
    // text. A height of 400 is tight at scale 1.6 but roomy at 1.5.
    const bool tight = h < kTightHeight || (h < kTightHeightScaled && scale > kScaledText);
    // Rebuilds only when the mode changes, so ordinary resizing does not move widgets about.
    if (tight != tight_ || !arranged_) arrange(tight);
  }

  void arrange(bool tight) {
    arranged_ = true;
    tight_ = tight;
    const int pad = tight ? 12 : 20;
    bodyLayout_->setContentsMargins(pad, pad, pad, pad);
    if (actionBar_) static_cast<ActionBar*>(actionBar_)->setTight(tight);
    // Either layout may hold these from the previous arrangement; removeWidget() does nothing on a
    // layout that lacks the widget, so both are asked.
    for (QWidget* w : {bodyFrame_, actionBar_}) {
      if (!w) continue;
      layout_->removeWidget(w);
      scrollLayout_->removeWidget(w);
    }
    layout_->removeWidget(scroll_);
    // A body that is not scrollable takes all the height above the actions, and tightness then
    // changes only padding and spacing.
    if (!scrollable_) {
      scroll_->hide();
      layout_->addWidget(bodyFrame_, 1);
      if (actionBar_) layout_->addWidget(actionBar_);
      return;
    }
    scroll_->show();
    layout_->addWidget(scroll_, 1);
    scrollLayout_->addWidget(bodyFrame_);
    // When tight, the actions scroll along after the body to leave it more height; otherwise they
    // stay fixed below the scroll area.
    if (together()) {
      if (actionBar_) scrollLayout_->addWidget(actionBar_);
      scrollLayout_->addStretch(0);
    } else if (actionBar_) {
      layout_->addWidget(actionBar_);
    }
  }

  bool scrollable_;
  bool tight_ = false;
  bool arranged_ = false;
  QWidget* bodyFrame_;
  QVBoxLayout* bodyLayout_;
  QWidget* actionBar_ = nullptr;
  QScrollArea* scroll_;
  QWidget* scrollContent_;
  QVBoxLayout* scrollLayout_;
  QVBoxLayout* layout_;
};

QString editorTitle(const QString& title) { return title.isEmpty() ? QStringLiteral("แก้ไขข้อมูล") : title; }

}  // namespace

PosEditorPage::PosEditorPage(const QString& title, QWidget* body, std::vector<QWidget*> actions, bool scrollable,
                             QWidget* parent)
    : PosFormPage(editorTitle(title), new EditorForm(body, actions, scrollable), parent) {}

// This cast and the two below rely on form() returning the EditorForm made in the constructor.
bool PosEditorPage::isTight() const { return static_cast<EditorForm*>(form())->tight(); }

bool PosEditorPage::scrollsTogether() const { return static_cast<EditorForm*>(form())->together(); }

QWidget* PosEditorPage::actionBar() const { return static_cast<EditorForm*>(form())->actionBar(); }

}  // namespace tamberlo
