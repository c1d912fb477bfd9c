/*
 * Opens a page with one row per built-in sound clip and hands the chosen clip's id back through a
 * future. The page content is a holder that keeps a card at its bottom edge, and a handle inside
 * the card reports vertical drags to the holder. Rows and the close button finish by popping the
 * navigator: a row pops with its id, the close button with no value. Listening goes through the
 * caller's callback and leaves the page open.
 */
#include "features/admin/settings/devices/sound_clip_picker.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "domain/models/sounds/pos_sound_clip.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_card.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// Shares of the holder's height, not pixels, so the panel keeps its proportion when the page is
// resized.
constexpr double kClipPanelStart = 0.70;
constexpr double kClipPanelMin = 0.40;
constexpr double kClipPanelMax = 0.92;

// The bottom panel: 70 % of the page at first, dragged by its handle
// between 40 % and 92 %.
class ClipPanelHolder : public QWidget {
 public:
  explicit ClipPanelHolder(QWidget* panel) : panel_(panel) { panel_->setParent(this); }
  // dy is positive downwards, so dragging up makes the panel taller. At a height of 800, dy = -80
  // adds 0.10 and takes 0.70 to about 0.80, while dy = -400 would give 1.20 and is held at 0.92.
  // Before the first layout the height can be 0, and the early return avoids dividing by it.
  void dragBy(int dy) {
    if (height() <= 0) return;
    fraction_ = std::clamp(fraction_ - double(dy) / height(), kClipPanelMin, kClipPanelMax);
    place();
  }

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }

 private:
  // Keeps the panel at full width against the bottom edge: at height 800 and 0.70 it is 560 high
  // and starts at y = 240.
  void place() {
    const int h = int(height() * fraction_);
    panel_->setGeometry(0, height() - h, width(), h);
  }
  QWidget* panel_;
  double fraction_ = kClipPanelStart;
};

class ClipPanelHandle : public QWidget {
 public:
  explicit ClipPanelHandle(std::function<void(int)> dragBy) : dragBy_(std::move(dragBy)) {
    setFixedHeight(20);
    setCursor(Qt::SizeVerCursor);
    auto* bar = new QLabel(this);
    bar->setFixedSize(44, 5);
    setPosBoxLook(bar, posPanelLook(pos_colors::kLineStrong, 2));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 6);
    layout->addWidget(bar, 0, Qt::AlignCenter);
  }

 protected:
  // Global coordinates are needed because the handle moves along with the panel it drags; a
  // position relative to the handle would shift under the pointer. Each move passes on only the
  // step since the last event.
  void mousePressEvent(QMouseEvent* event) override { lastY_ = int(event->globalPosition().y()); }
  void mouseMoveEvent(QMouseEvent* event) override {
    const int y = int(event->globalPosition().y());
    dragBy_(y - lastY_);
    lastY_ = y;
  }

 private:
  std::function<void(int)> dragBy_;
  int lastY_ = 0;
};

QLabel* clipText(const QString& text, int size, int weight, QRgb color) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  PosTheme::thai(pos_colors::color(color), size, weight).applyTo(label);
  return label;
}

// A clip's row: the whole row picks it, its button only listens.
class ClipRow : public QWidget {
 public:
  ClipRow(const PosSoundClip& clip, bool current, std::function<void()> pick,
          const std::function<void(const std::string&)>& listen)
      : pick_(std::move(pick)) {
    setObjectName(qs("sound_clip_" + clip.id));
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 4, 8, 4);
    layout->setSpacing(10);
    layout->addWidget(
        new MaterialIconView(current ? MaterialIcon("radio_button_checked") : MaterialIcon("radio_button_unchecked"),
                             pos_colors::color(current ? pos_colors::kBrand : pos_colors::kSlate), 20));
    layout->addWidget(
        clipText(qs(clip.label), 15, current ? 800 : 500, current ? pos_colors::kBrand : pos_colors::kInk), 1);
    auto* play = makePosButton(PosButtonKind::outlined, "ลองฟัง");
    play->setObjectName(qs("sound_clip_play_" + clip.id));
    // The lambda holds its own copies of the callback and the id, since both arguments are
    // references that may be gone by the time of a click.
    QObject::connect(play, &QPushButton::clicked, play, [listen, id = clip.id] { listen(id); });
    layout->addWidget(play);
    if (current) setPosBoxLook(this, posPanelLook(pos_colors::kBrandPale, 10));
    // A plain QWidget subclass paints a style sheet background only with this attribute, so it
    // goes on for the current row alone.
    setAttribute(Qt::WA_StyledBackground, current);
  }

 protected:
  // A press that slides off the row before release picks nothing.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (rect().contains(event->pos())) pick_();
  }

 private:
  std::function<void()> pick_;
};

// Builds the card and its holder together and hands the holder out through holderOut, because that
// is the widget the page must show. The card becomes the holder's child. A currentClipId that
// matches no clip simply leaves every row unmarked.
QWidget* clipPanel(QWidget* page, const QString& eventLabel, const std::string& currentClipId,
                   const std::function<void(const std::string&)>& listen, ClipPanelHolder** holderOut) {
  auto* panel = new PosCard(pos_colors::kWhite, pos_colors::kLine, 18);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(12, 0, 12, 12);
  column->setSpacing(6);
  auto* holder = new ClipPanelHolder(panel);
  // The raw holder pointer stays valid for the handle's lifetime, as the handle sits in the card
  // and the card belongs to the holder.
  column->addWidget(new ClipPanelHandle([holder](int dy) { holder->dragBy(dy); }));
  auto* head = new QHBoxLayout;
  head->addWidget(clipText("เลือกเสียง · " + eventLabel, 17, 800, pos_colors::kInk), 1);
  auto* close = makePosButton(PosButtonKind::text, "ปิด");
  close->setObjectName("sound_clip_close");
  QObject::connect(close, &QPushButton::clicked, close, [page] {
    if (PosNavigator* navigator = PosNavigator::of(page)) navigator->pop();
  });
  head->addWidget(close);
  column->addLayout(head);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* rows = new QWidget;
  auto* list = new QVBoxLayout(rows);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(6);
  for (const PosSoundClip& clip : PosSoundClip::all()) {
    list->addWidget(new ClipRow(
        clip, clip.id == currentClipId,
        [page, id = clip.id] {
          // The id is wrapped as std::string, the same type the selection page is opened with
          // below.
          if (PosNavigator* navigator = PosNavigator::of(page)) navigator->pop(std::any(id));
        },
        listen));
  }
  list->addStretch(1);
  // The rows and their layout are in place before the scroll area takes the widget, so it can size
  // them.
  scroll->setWidget(rows);
  column->addWidget(scroll, 1);
  *holderOut = holder;
  return panel;
}

}  // namespace

Future<std::optional<std::string>> showSoundClipPicker(QWidget* context, const QString& eventLabel,
                                                       const std::string& currentClipId,
                                                       std::function<void(const std::string& clipId)> listen) {
  // Captures by value: the page builder keeps its own copies of the label, the id and the callback
  // instead of the caller's references.
  return showPosSelectionPage<std::string>(context, "เลือกเสียง", [=](QWidget* page) -> QWidget* {
    ClipPanelHolder* holder = nullptr;
    clipPanel(page, eventLabel, currentClipId, listen, &holder);
    holder->setObjectName("sound_clip_picker");
    return holder;
  });
}

}  // namespace tamberlo
