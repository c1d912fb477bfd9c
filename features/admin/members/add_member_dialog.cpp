/*
 * Collects a new member's phone, name and starting points. The plus and minus buttons go through
 * adjust(), which rewrites the points text; the field's text is the only place the number is kept.
 * Nothing is judged until submit(), which refreshes both error lines, stays on the page if either
 * check fails, and otherwise pops the route with an AddMemberInput. openAddMemberDialog() puts the
 * form into a page and passes that result to the caller.
 */
#include "features/admin/members/add_member_dialog.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "domain/models/common/number_bounds.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/fields/focus_when_shown.hpp"
#include "ui/frames/pos_form_page.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr int kAddMemberWidth = 480;

QLabel* errorText(const char* name) {
  auto* label = posWrappedLabel("", 12, pos_colors::kBrand);
  label->setObjectName(name);
  label->hide();
  return label;
}

void setError(QLabel* label, const QString& text) {
  label->setText(text);
  // An empty text hides the line, so a corrected field loses its old error on the next submit and
  // the layout closes the gap.
  label->setVisible(!text.isEmpty());
}

}  // namespace

AddMemberDialog::AddMemberDialog(QWidget* parent) : QWidget(parent) {
  setObjectName("add_member_form");
  setMaximumWidth(kAddMemberWidth);
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(6);
  layout->addWidget(posWrappedLabel("เบอร์โทร", 13, pos_colors::kSlate));
  phone_ = new QLineEdit;
  phone_->setObjectName("add_member_phone");
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  focusWhenShown(phone_);
  layout->addWidget(phone_);
  phoneError_ = errorText("add_member_phone_error");
  layout->addWidget(phoneError_);
  layout->addWidget(posWrappedLabel("ชื่อ (ไม่บังคับ)", 13, pos_colors::kSlate));
  name_ = new QLineEdit;
  name_->setObjectName("add_member_name");
  layout->addWidget(name_);
  layout->addWidget(posWrappedLabel("แต้มเริ่มต้น", 13, pos_colors::kSlate));
  auto* row = new QHBoxLayout;
  auto* minus = makePosButton(PosButtonKind::outlined, "−");
  minus->setObjectName("add_member_minus");
  minus->setToolTip("ลดแต้มเริ่มต้น");
  points_ = new QLineEdit("0");
  points_->setObjectName("add_member_points");
  // Digits only, and also the empty text, which submit() reads as 0 points.
  points_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), points_));
  points_->setInputMethodHints(Qt::ImhDigitsOnly);
  auto* plus = makePosButton(PosButtonKind::outlined, "+");
  plus->setObjectName("add_member_plus");
  plus->setToolTip("เพิ่มแต้มเริ่มต้น");
  row->addWidget(minus);
  row->addWidget(points_, 1);
  row->addWidget(plus);
  layout->addLayout(row);
  layout->addWidget(posWrappedLabel("ไม่ใส่แต้มเริ่มต้น = 0 แต้ม", 12, pos_colors::kSlate));
  pointsError_ = errorText("add_member_points_error");
  layout->addWidget(pointsError_);
  auto* save = makePosButton(PosButtonKind::filled, "บันทึก");
  save->setObjectName("add_member_save");
  save->setMinimumHeight(48);
  layout->addSpacing(8);
  layout->addWidget(save);
  connect(minus, &QPushButton::clicked, this, [this] { adjust(-1); });
  connect(plus, &QPushButton::clicked, this, [this] { adjust(1); });
  connect(save, &QPushButton::clicked, this, [this] { submit(); });
}

void AddMemberDialog::adjust(int delta) {
  // An empty field reads as 0, so plus turns it into 1. Minus at 0 gives max(0, -1) and stays at
  // 0.
  const qlonglong current = points_->text().trimmed().toLongLong();
  points_->setText(QString::number(std::max<qlonglong>(0, current + delta)));
}

void AddMemberDialog::submit() {
  const QString phone = phone_->text().trimmed();
  // Neither check returns early: both error lines are set first, so that a missing phone and bad
  // points are reported together.
  setError(phoneError_, phone.isEmpty() ? "กรุณาใส่เบอร์โทร" : "");
  const QString pointsText = points_->text().trimmed();
  bool ok = true;
  // `ok` stays true for an empty text. It turns false when the digits do not fit 64 bits, as with
  // a number of twenty nines.
  const qlonglong points = pointsText.isEmpty() ? 0 : pointsText.toLongLong(&ok);
  const bool pointsWhole = ok && points >= 0;
  // The bound is asked only for a number that was read properly. This gives two messages: the
  // bound's own when the number is whole but outside it, the general one otherwise.
  const bool pointsValid = pointsWhole && kPointsBound.holds(static_cast<double>(points));
  setError(pointsError_, pointsValid ? "" : pointsWhole ? qs(kPointsBound.message()) : "กรุณาใส่แต้มเป็นจำนวนเต็มตั้งแต่ 0");
  if (phone.isEmpty() || !pointsValid) return;
  QString cleaned;
  for (const QChar c : phone) {
    // "081-234 5678" is handed on as "0812345678".
    if (!c.isSpace() && c != '-') cleaned += c;
  }
  AddMemberInput input{.name = name_->text().trimmed().toStdString(), .phone = cleaned.toStdString(), .points = points};
  if (PosNavigator* navigator = PosNavigator::of(this)) navigator->pop(input);
}

Future<std::optional<AddMemberInput>> openAddMemberDialog(QWidget* context) {
  return pushPosPage<AddMemberInput>(context, [] {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    // The form is at most kAddMemberWidth wide, so the holder fills the page and keeps the form at
    // the top, centred across.
    layout->addWidget(new AddMemberDialog, 1, Qt::AlignHCenter | Qt::AlignTop);
    return new PosFormPage("เพิ่มสมาชิก", holder);
  });
}

}  // namespace tamberlo
