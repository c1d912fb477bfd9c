/*
 * Builds a titled page from a shared app bar and a centred notice, alone or as a fixed-width
 * column beside a detail widget. The constructor lays everything out once, and painting only fills
 * the background. Back presses from the app bar run through the navigator first and fall back to
 * the stored callback.
 */
#include "app/placeholder_page.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/app_bar/pos_back_button.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/frames/pos_embedded_workspace.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

QWidget* notice(const QString& title, const QString& screenName) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(8);
  layout->addStretch();
  auto* heading = new QLabel(title);
  PosTheme::thai(QColor::fromRgba(pos_colors::kInk), 22, 700).applyTo(heading);
  auto* line = new QLabel(QString::fromUtf8("หน้าจอ %1 จะอยู่ที่นี่").arg(screenName));
  PosTheme::thai(QColor::fromRgba(pos_colors::kSlate), 15).applyTo(line);
  for (QLabel* label : {heading, line}) {
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
  }
  layout->addStretch();
  return box;
}

}  // namespace

PlaceholderPage::PlaceholderPage(const QString& title, const QString& screenName, QWidget* detail,
                                 std::function<void()> leave, QWidget* parent)
    : QWidget(parent), title_(title), screenName_(screenName), detail_(detail), leave_(std::move(leave)) {
  setObjectName(screenName);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  appBar_ = new PosChromeAppBar(title, {.onBack = [this] { goBack(); }});
  layout->addWidget(appBar_);
  if (!detail) {
    layout->addWidget(notice(title, screenName), 1);
    return;
  }
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  // With a detail, the notice stands in for the menu: it keeps 320 pixels, and the detail's frame,
  // having the stretch factor, takes the remaining width.
  auto* menu = notice(title, screenName);
  menu->setFixedWidth(320);
  row->addWidget(menu);
  row->addWidget(new PosEmbeddedWorkspace(detail), 1);
  layout->addLayout(row, 1);
}

void PlaceholderPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), QColor::fromRgba(pos_colors::kPage)); }

void PlaceholderPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Asked at each show rather than in the constructor, because a detail page is built before it is
  // put into the pane that embeds it.
  appBar_->backButton()->setVisible(!PosEmbeddedWorkspace::active(this));
}

void PlaceholderPage::goBack() {
  PosNavigator* navigator = PosNavigator::of(this);
  if (navigator && navigator->canPop()) {
    navigator->maybePop();
  } else if (leave_) {
    // Reached without a navigator or with nothing to pop; an empty callback leaves the press
    // without effect.
    leave_();
  }
}

}  // namespace tamberlo
