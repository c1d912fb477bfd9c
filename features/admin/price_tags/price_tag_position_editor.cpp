/*
 * Lets the user place and size a tag's fields by dragging, by choosing a chip and nudging, or by
 * going back to the defaults. Each of these actions changes edit_, which holds the working form,
 * and then calls refresh(), which copies its state to the canvas, chips and position text. The
 * tag's pixel size is worked out separately in placeTag(), whenever the scroll area's viewport is
 * resized. Closing pops the editor's route, with the working form if it was applied and with an
 * empty result if it was cancelled.
 */
#include "features/admin/price_tags/price_tag_position_editor.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "features/admin/price_tags/price_tag_canvas.hpp"
#include "features/admin/price_tags/price_tag_grid.hpp"
#include "features/admin/price_tags/price_tag_names.hpp"
#include "features/admin/settings/devices/printer_settings_style.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

namespace style = printer_settings_style;

constexpr int kEditorBodyMargin = 16;
constexpr int kEditorTagGap = 12;

// Rounds for display only, 12.34 to 12.3; the boxes in edit_ keep their full precision.
QString oneDecimal(double value) { return QString::number(value, 'f', 1); }

}  // namespace

PriceTagPositionEditor::PriceTagPositionEditor(const PriceTagFormConfig& form, double widthMm, double heightMm,
                                               QWidget* parent)
    : QWidget(parent), edit_(form, widthMm, heightMm), widthMm_(widthMm), heightMm_(heightMm) {
  setObjectName("PriceTagPositionEditor");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 8, 0, 12);
  layout->setSpacing(0);
  layout->addWidget(buildHeader());
  scroll_ = new QScrollArea;
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  setPosScrollTransparent(scroll_);
  scroll_->setWidget(buildBody());
  // Installed after buildBody(), because a resize of the viewport runs placeTag(), which uses the
  // tag area, canvas and grid made there.
  scroll_->viewport()->installEventFilter(this);
  layout->addWidget(scroll_, 1);
  auto* apply = makePosButton(PosButtonKind::filled, "ใช้ตำแหน่งนี้");
  apply->setObjectName("price_tag_apply_positions");
  apply->setIcon(materialIcon("check", Qt::white));
  apply->setMinimumHeight(48);
  // The local button has the method's name and hides it, so the call needs this->.
  connect(apply, &QPushButton::clicked, this, [this] { this->apply(); });
  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(kEditorBodyMargin, 8, kEditorBodyMargin, 0);
  bottom->addWidget(apply);
  layout->addLayout(bottom);
  // Needs the canvas, chips, tools and info label, so it comes after everything is built.
  refresh();
}

QWidget* PriceTagPositionEditor::buildHeader() {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(kEditorBodyMargin, 4, 8, 4);
  row->addWidget(style::label("ลากจัดตำแหน่งป้าย", 20, pos_colors::kInk, 700), 1);
  auto* close = makePosIconButton(materialIcon("close", QColor::fromRgba(pos_colors::kInk)), "ยกเลิก");
  close->setObjectName("price_tag_positions_close");
  connect(close, &QToolButton::clicked, this, [this] { cancel(); });
  row->addWidget(close);
  return header;
}

QWidget* PriceTagPositionEditor::buildBody() {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(kEditorBodyMargin, kEditorBodyMargin, kEditorBodyMargin, kEditorBodyMargin);
  layout->setSpacing(8);
  layout->addWidget(style::label("ลากช่องเพื่อย้าย · ลากมุมสีแดงเพื่อปรับขนาด · ตารางช่องละ 5 มม. · กรอบและเส้นตารางไม่พิมพ์ออก", 14,
                                 pos_colors::kSlate));
  layout->addWidget(style::label("จัดตำแหน่งก่อนหมุน · ตัวอย่างหน้าหลักและงานพิมพ์จะหมุนตามค่าที่เลือก", 14, pos_colors::kSlate));
  tagArea_ = new QWidget;
  tagArea_->setObjectName("price_tag_area");
  // The canvas gets the label's size before rotation, the same one edit_ uses, so the fractions in
  // its drag deltas fit the working form. Moves and resizes share change() and differ only in the
  // last argument.
  canvas_ = new PriceTagCanvas(edit_.form(), widthMm_, heightMm_, edit_.selected(),
                               {.select = [this](PriceTagField field) { select(field); },
                                .move = [this](PriceTagField field, PriceTagDelta d) { change(field, d); },
                                .resize = [this](PriceTagField field, PriceTagDelta d) { change(field, d, true); }},
                               tagArea_);
  // Created after the canvas under the same parent, so it lies on top; the mouse still reaches the
  // canvas because the grid ignores it. The scale of 1 only holds until placeTag() sets the real
  // one.
  grid_ = new PriceTagGrid(1, tagArea_);
  layout->addWidget(tagArea_);
  auto* chips = new QWidget;
  auto* wrap = new WrapLayout(chips, 8, 8);
  for (const PriceTagField field : edit_.form().resolvedFieldOrder()) {
    // Hidden fields get no chip, so chips_ may hold fewer entries than the form has fields.
    if (!edit_.form().isVisible(field)) continue;
    auto* chip = new PosChip(priceTagFieldName(field));
    chip->setCheckable(true);
    chip->setObjectName(QString("price_tag_chip_") + toName(field));
    // select() ends in refresh(), which sets the checked state of the chips from the selection, so
    // one chip at most is checked.
    connect(chip, &PosChip::clicked, this, [this, field] { select(field); });
    chips_[field] = chip;
    wrap->addWidget(chip);
  }
  layout->addWidget(chips);
  tools_ = new QWidget;
  auto* tools = new QVBoxLayout(tools_);
  tools->setContentsMargins(0, 4, 0, 0);
  tools->setSpacing(8);
  info_ = style::label("", 14, pos_colors::kInk, 600);
  info_->setObjectName("price_tag_position_info");
  tools->addWidget(info_);
  tools->addWidget(buildNudges());
  // With no visible field nothing is selected at the start, and there is no box to describe or
  // nudge.
  tools_->setVisible(edit_.selected().has_value());
  layout->addWidget(tools_);
  layout->addStretch(1);
  return body;
}

QWidget* PriceTagPositionEditor::buildNudges() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  const struct {
    const char* tooltip;
    const char* key;
    MaterialIcon arrow;
    // Signs of the step along each axis, with y growing downwards, so up is -1.
    int x;
    int y;
  } nudges[] = {{"ซ้าย 0.1 มม.", "left", "arrow_back", -1, 0},
                {"ขวา 0.1 มม.", "right", "arrow_forward", 1, 0},
                {"ขึ้น 0.1 มม.", "up", "arrow_upward", 0, -1},
                {"ลง 0.1 มม.", "down", "arrow_downward", 0, 1}};
  for (const auto& n : nudges) {
    QToolButton* button = makePosIconButton(materialIcon(n.arrow, QColor::fromRgba(pos_colors::kInk)), n.tooltip);
    button->setObjectName(QString("price_tag_nudge_") + n.key);
    // The signs are copied into the lambda, since the table is gone once this function returns.
    connect(button, &QToolButton::clicked, this, [this, x = n.x, y = n.y] { nudge(x, y); });
    layout->addWidget(button);
  }
  layout->addStretch(1);
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(row);
  auto* reset = makePosButton(PosButtonKind::outlined, "คืนตำแหน่งเริ่มต้น");
  reset->setObjectName("price_tag_reset_positions");
  connect(reset, &QPushButton::clicked, this, [this] { this->reset(); });
  column->addWidget(reset, 0, Qt::AlignLeft);
  return box;
}

// Gives null for a field that was hidden when the editor was built.
PosChip* PriceTagPositionEditor::chip(PriceTagField field) const {
  const auto found = chips_.find(field);
  return found == chips_.end() ? nullptr : found->second;
}

// Leaves 24 px of the window's height free, up to kMaxHeight. When the editor is itself the
// window, its own height says nothing about the room, so the limit is used: kMaxHeight + 24 - 24.
QSize PriceTagPositionEditor::sizeHint() const {
  const int windowHeight = window() && window() != this ? window()->height() : kMaxHeight + 24;
  return QSize(kMaxWidth, std::min(windowHeight - 24, kMaxHeight));
}

// Only the rounded panel is painted, which leaves the corners outside it to whatever lies behind.
void PriceTagPositionEditor::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(QRectF(rect()), 16, 16);
}

bool PriceTagPositionEditor::eventFilter(QObject* watched, QEvent* event) {
  // The viewport is watched and not the editor, because its width also changes when a scroll bar
  // comes or goes. The event is then passed on, so the scroll area still handles it.
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize) placeTag();
  return QWidget::eventFilter(watched, event);
}

// Fits the tag into the viewport and centres it. A viewport 432 px wide leaves 400 px between the
// margins: a 50 x 30 mm tag gets scale 8 and measures 400 x 240 at x = 0, in an area 264 px high.
// A 30 x 60 mm tag is held to scale 6 by its height, so it measures 180 x 360 at x = 110.
void PriceTagPositionEditor::placeTag() {
  // Kept at 1 or more, so the scale stays above zero even before the viewport has a real width.
  const double available = std::max(1, scroll_->viewport()->width() - 2 * kEditorBodyMargin);
  const double scale = PriceTagPositionEdit::scale(available, widthMm_, heightMm_);
  const QSize tag(qRound(widthMm_ * scale), qRound(heightMm_ * scale));
  tagArea_->setFixedHeight(tag.height() + 2 * kEditorTagGap);
  const QRect box(QPoint(qRound((available - tag.width()) / 2), kEditorTagGap), tag);
  // Canvas and grid must share one rectangle and scale, or the 5 mm lines would not match the
  // boxes below them.
  canvas_->setGeometry(box);
  grid_->setGeometry(box);
  grid_->setScale(scale);
}

// Also reached from the canvas's own callbacks during a drag, so refresh() hands the canvas the
// new form while it is still handling the mouse.
void PriceTagPositionEditor::change(PriceTagField field, PriceTagDelta delta, bool resize) {
  edit_.change(field, delta, resize);
  refresh();
}

void PriceTagPositionEditor::select(PriceTagField field) {
  edit_.select(field);
  refresh();
}

void PriceTagPositionEditor::nudge(int xSign, int ySign) {
  edit_.nudge(xSign, ySign);
  refresh();
}

void PriceTagPositionEditor::reset() {
  edit_.reset();
  refresh();
}

// Call this after each change to edit_, since the widgets do not watch it. Without a selection the
// tools are hidden and the text is left as it was.
void PriceTagPositionEditor::refresh() {
  const std::optional<PriceTagField> selected = edit_.selected();
  canvas_->present(edit_.form(), selected);
  for (const auto& [field, chip] : chips_) chip->setChecked(selected == field);
  tools_->setVisible(selected.has_value());
  if (!selected) return;
  const PriceTagFieldBox box = edit_.box(*selected);
  // Turns fractions back into mm of the unrotated label: on a tag 50 mm wide, x = 0.1 reads 5.0
  // and a width of 0.8 reads 40.0.
  info_->setText(priceTagFieldName(*selected) + " · ซ้าย " + oneDecimal(box.x * widthMm_) + " มม. · บน " +
                 oneDecimal(box.y * heightMm_) + " มม.\nกว้าง " + oneDecimal(box.width * widthMm_) + " × สูง " +
                 oneDecimal(box.height * heightMm_) + " มม.");
}

// The form handed back has free layout switched on, even if the one passed in did not.
void PriceTagPositionEditor::apply() { close(edit_.form()); }

void PriceTagPositionEditor::cancel() { close(std::nullopt); }

void PriceTagPositionEditor::close(std::optional<PriceTagFormConfig> result) {
  PosNavigator* navigator = PosNavigator::of(this);
  // Pops only while this editor's own route is on top, so a late or repeated click cannot close
  // another page. Without a navigator nothing happens.
  if (!navigator || navigator->top() != PosNavigator::routeOf(this)) return;
  // The any holds the form itself and not the optional around it; cancelling gives an any without
  // a value.
  navigator->pop(result ? std::any(*result) : std::any());
}

Future<std::optional<PriceTagFormConfig>> openPriceTagPositionEditor(QWidget* context, const PriceTagFormConfig& form,
                                                                     double widthMm, double heightMm) {
  // The form is captured by value, so the builder does not depend on the caller's reference when
  // it runs.
  return showFormDialog<PriceTagFormConfig>(
      context, [form, widthMm, heightMm]() -> QWidget* { return new PriceTagPositionEditor(form, widthMm, heightMm); });
}

}  // namespace tamberlo
