/*
 * Shared pieces for the product pages: a notice, a yes/no question, a decimal field, a themed
 * label and a painted switch row. The decimal field reports refused input through the same notice
 * helper that pages call directly. The switch row keeps its state in QAbstractButton's checked
 * flag and draws everything itself from that flag, the enabled state and its size.
 */
#include "features/admin/catalog/product_page_kit.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/fields/decimal_characters.hpp"
#include "ui/fields/select_zero_on_tap.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/pos_notice_messenger.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

void productPageNotice(const QWidget* context, const QString& text, std::chrono::milliseconds duration) {
  if (auto messenger = PosNotice::maybeOf(context)) {
    messenger->hideCurrentSnackBar();
    messenger->showSnackBar(SnackBar::plain(text, duration));
  }
}

Future<bool> askProductQuestion(QWidget* context, const QString& title, const QString& text, const QString& confirm,
                                const char* objectName) {
  // The name is captured as a bare pointer, so it must stay valid until the dialog is built; a
  // literal does.
  return showFormDialog<bool>(context,
                              [title, text, confirm, objectName]() -> QWidget* {
                                auto* frame = new PosDialogFrame(title, posWrappedLabel(text, 15, pos_colors::kInk));
                                frame->setObjectName(objectName);
                                frame->addButton("ยกเลิก", [] { return std::any(false); });
                                frame->addButton(confirm, [] { return std::any(true); });
                                return frame;
                              })
      .then([](const std::optional<bool>& answer) { return answer.value_or(false); });
}

void makeDecimalField(QLineEdit* field) {
  refuseNonDecimalText(field, [field] { productPageNotice(field, kDecimalFieldRefusal); });
  field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  selectZeroOnTap(field);
}

QLabel* productLabel(const QString& text, int size, QRgb color, int weight) {
  auto* label = new QLabel(text);
  PosTheme::thai(pos_colors::color(color), size, weight).applyTo(label);
  return label;
}

ProductOptionToggle::ProductOptionToggle(const QString& label, bool on, QWidget* parent) : QAbstractButton(parent) {
  setText(label);
  // Must come before setChecked, which has no effect on a button that is not checkable.
  setCheckable(true);
  setChecked(on);
  setCursor(Qt::PointingHandCursor);
  setFont(PosTheme::thai(std::nullopt, 15, 600).font());
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ProductOptionToggle::sizeHint() const { return {240, 52}; }

void ProductOptionToggle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Half a pixel inward, the 1 px outline falls on whole pixels and stays inside the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(box, 12, 12);
  p.fillPath(shape, pos_colors::color(pos_colors::kWhite));
  p.setPen(QPen(pos_colors::color(pos_colors::kLine), 1));
  p.drawPath(shape);
  // At the hinted 240 × 52 the track spans x 180 to 226 and y 12 to 40.
  const QRectF track(width() - 60, height() / 2.0 - 14, 46, 28);
  const bool on = isChecked();
  QColor trackColor = pos_colors::color(on ? pos_colors::kBrand : pos_colors::kDisabledFill);
  if (!isEnabled()) trackColor.setAlphaF(0.5);
  p.setPen(Qt::NoPen);
  p.setBrush(trackColor);
  p.drawRoundedRect(track, 14, 14);
  p.setBrush(Qt::white);
  const double knob = 22;
  // With that track the 22 px knob starts at x 201 when on and 183 when off, 3 px from the end
  // either way.
  const double x = on ? track.right() - knob - 3 : track.left() + 3;
  p.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
  p.setPen(pos_colors::color(pos_colors::kInk));
  p.setFont(font());
  // The label wraps between x 14 and 10 px before the track, so a long one does not run under the
  // switch.
  p.drawText(QRectF(14, 0, track.left() - 24, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text());
}

}  // namespace tamberlo
