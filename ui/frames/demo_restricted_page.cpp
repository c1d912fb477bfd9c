/*
 * Puts together a page from an app bar and a scrollable notice, both made from the same feature
 * title. The two parts are built in the constructor's initializer and handed to PosWorkspace, so
 * the page class keeps no state of its own.
 */
#include "ui/frames/demo_restricted_page.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/app_bar/pos_back_button.hpp"
#include "ui/notices/demo_feature_notice.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// The toolkit's standard app bar as the theme draws it: white, 56 high, a
// 52-wide leading area, the title in weight 700 size 20.
class StandardAppBar : public QWidget {
 public:
  explicit StandardAppBar(const QString& title) {
    setFixedHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 16, 0);
    row->setSpacing(0);
    row->addWidget(new PosBackButton({}, std::nullopt, true));
    auto* label = new QLabel(title);
    PosTheme::appBarTitle().applyTo(label);
    row->addSpacing(4);
    // The stretch gives the title all the width left after the back button.
    row->addWidget(label, 1);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
};

QWidget* noticeBody(const QString& featureTitle) {
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->addWidget(new DemoFeatureNotice(featureTitle));
  // Takes up the spare height so that the notice stays at the top.
  layout->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setWidget(content);
  // The content follows the viewport's size and scrolls only when it needs more room than that.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Clears the fill of the scroll area, its viewport and the content, so whatever lies behind them
  // shows through.
  scroll->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
  return scroll;
}

}  // namespace

DemoRestrictedPage::DemoRestrictedPage(const QString& featureTitle, QWidget* parent)
    : PosWorkspace(new StandardAppBar(featureTitle), noticeBody(featureTitle), parent) {}

}  // namespace tamberlo
