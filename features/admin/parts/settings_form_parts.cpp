/*
 * Supplies the small widgets and helpers that settings forms are assembled from: switches, cards,
 * icon buttons, a scrolling column, notices and number parsing. The builders create widgets
 * without a parent, so each belongs to whoever places it in a layout; the switch is the exception
 * and adds itself to the column it is given.
 */
#include "features/admin/parts/settings_form_parts.hpp"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/error_text.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/pos_notice_messenger.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// A switch's title: wraps, and a tap on it toggles the switch.
class SwitchTitle : public PosWrappedLabel {
 public:
  SwitchTitle(const QString& text, QCheckBox* box) : PosWrappedLabel(text), box_(box) { setMinimumWidth(0); }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    QLabel::mouseReleaseEvent(event);
    // Clicking the box, rather than setting its state, emits the same signals as a tap on the box
    // itself.
    if (box_->isEnabled()) box_->click();
  }

 private:
  QCheckBox* box_;
};

}  // namespace

void settingsNotice(const QWidget* context, const QString& text, std::chrono::milliseconds duration) {
  if (auto messenger = PosNotice::maybeOf(context)) {
    // The notice on show is dismissed first, so the latest outcome takes its place.
    messenger->hideCurrentSnackBar();
    messenger->showSnackBar(SnackBar::plain(text, duration));
  }
}

QString failureRendering(const std::exception_ptr& error) {
  return QString::fromStdString(errorTypeName(error) + ": " + errorText(error));
}

bool readSettingsNumber(const QString& text, double& value) {
  bool ok = false;
  const double read = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(read)) return false;
  value = read;
  return true;
}

QCheckBox* settingsSwitch(const QString& title, QVBoxLayout* into, QLabel** subtitle) {
  // The title wraps beside the box, so a long one never widens the page.
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* box = new QCheckBox;
  layout->addWidget(box, 0, Qt::AlignTop);
  auto* label = new SwitchTitle(title, box);
  PosTheme::thai(QColor::fromRgba(pos_colors::kInk), 15, 600).applyTo(label);
  layout->addWidget(label, 1);
  into->addWidget(row);
  // The subtitle starts empty and is handed back for the caller to fill; its left margin sets it
  // in from the check box.
  if (subtitle) {
    *subtitle = posWrappedLabel("", 13, pos_colors::kSlate);
    (*subtitle)->setContentsMargins(28, 0, 0, 4);
    into->addWidget(*subtitle);
  }
  return box;
}

QVBoxLayout* settingsScrollColumn(QScrollArea* scroll, int maxWidth) {
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  setPosScrollTransparent(scroll);
  auto* content = new QWidget;
  auto* outer = new QHBoxLayout(content);
  outer->setContentsMargins(16, 16, 16, 16);
  auto* inner = new QWidget;
  // The limit sits on the inner widget, because the scroll area resizes the outer one to its
  // viewport.
  if (maxWidth > 0) inner->setMaximumWidth(maxWidth);
  outer->addWidget(inner);
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  // Set last: QScrollArea needs the content's layout in place before it takes the widget, or the
  // content may not show.
  scroll->setWidget(content);
  return column;
}

QToolButton* settingsIconButton(MaterialIcon icon, const QString& tooltip) {
  auto* button = new QToolButton;
  button->setIcon(materialIcon(icon, pos_colors::color(pos_colors::kSlate), 20));
  button->setIconSize({20, 20});
  button->setToolTip(tooltip);
  button->setFixedSize(44, 44);
  button->setAutoRaise(true);
  return button;
}

// The layout pointer is written unconditionally, so it must not be null. The caller fills that
// layout and places the returned card.
QWidget* settingsCard(QVBoxLayout** layout, const char* objectName) {
  auto* card = new QFrame;
  card->setObjectName(objectName);
  setPosBoxLook(card, posCardLook(16));
  *layout = new QVBoxLayout(card);
  (*layout)->setContentsMargins(16, 14, 16, 14);
  (*layout)->setSpacing(8);
  return card;
}

}  // namespace tamberlo
