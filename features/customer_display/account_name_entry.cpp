/*
 * Edits one account name on a touch display, either taken whole from the card or typed on an
 * on-screen keyboard. Key presses and the two chips go through change(), which enforces the length
 * limit, redraws and then reports the name to the owner's callback. rebuild() replaces the
 * keyboard when the layout or the card choice changes and ends in refresh(), which copies the
 * current state onto the existing widgets.
 */
#include "features/customer_display/account_name_entry.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "features/customer_display/display_keypad.hpp"
#include "services/bridge/transfer_name_keyboard.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_fonts.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

// These labels are also the key values: press() compares the text it receives with the same
// constants that rebuild() puts on the keys.
constexpr const char* kNameShift = "⇧";
constexpr const char* kNameNumbers = "123";
constexpr const char* kNameSpace = "เว้นวรรค";
constexpr const char* kNameDelete = "ลบ";
constexpr const char* kNameClear = "ล้าง";

// The name without its last code point.
QString withoutLastCodePoint(const QString& name) {
  if (name.isEmpty()) return name;
  // A code point outside the basic plane takes two UTF-16 units, so both go together: "A😀" has
  // size 3 and becomes "A". Thai marks take one unit each, so "ที่" first loses only its tone
  // mark.
  const int cut = name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1;
  return name.left(name.size() - cut);
}

}  // namespace

QString AccountNameEntry::switchLabel(const QString& layout) { return layout.startsWith("EN") ? "ไทย" : "EN"; }

// Card mode is on at the start only if the starting name equals a card name that is not empty. The
// starting name is shown but not reported through onChanged.
AccountNameEntry::AccountNameEntry(const QString& cardName, const QString& startingName,
                                   std::function<void(const QString&)> onChanged, bool enabled, QWidget* parent)
    : QWidget(parent),
      cardName_(cardName),
      value_(startingName),
      useCard_(!cardName.isEmpty() && startingName == cardName),
      enabled_(enabled),
      onChanged_(std::move(onChanged)) {
  setObjectName("AccountNameEntry");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto* chips = new QHBoxLayout;
  cardChip_ = new QPushButton("ใช้ชื่อตามบัตร");
  cardChip_->setObjectName("account_name_use_card");
  otherChip_ = new QPushButton("ชื่อบัญชีอื่น");
  otherChip_->setObjectName("account_name_other");
  for (QPushButton* chip : {cardChip_, otherChip_}) {
    chip->setMinimumHeight(42);
    chip->setFocusPolicy(Qt::NoFocus);
    chips->addWidget(chip, 1);
  }
  connect(cardChip_, &QPushButton::clicked, this, [this] { chooseCard(); });
  connect(otherChip_, &QPushButton::clicked, this, [this] { chooseOther(); });
  column->addLayout(chips);
  nameBox_ = new PosWrappedLabel;
  nameBox_->setObjectName("account_name_box");
  nameBox_->setAlignment(Qt::AlignCenter);
  nameBox_->setMinimumHeight(56);
  column->addWidget(nameBox_);
  note_ = new PosWrappedLabel("ตรวจสอบว่าชื่อตรงกับบัญชีปลายทางก่อนยืนยัน");
  note_->setObjectName("account_name_note");
  note_->setAlignment(Qt::AlignCenter);
  note_->setFont(posFont(18, 600));
  setPosTextColor(note_, pos_colors::kWhite);
  column->addWidget(note_);
  keyboardHolder_ = new QVBoxLayout;
  column->addLayout(keyboardHolder_, 1);
  rebuild();
}

// The current name and the card choice stay as they are; a new card name enters the value only
// through chooseCard().
void AccountNameEntry::setCardName(const QString& cardName) {
  cardName_ = cardName;
  refresh();
}

void AccountNameEntry::setEntryEnabled(bool enabled) {
  enabled_ = enabled;
  refresh();
}

// A name over the limit is refused whole, not cut: at 120 units one more space would make 121, so
// nothing changes and the callback is not run.
void AccountNameEntry::change(const QString& next) {
  if (!enabled_ || next.size() > kMaxLength) return;
  value_ = next;
  refresh();
  // Runs last, so a callback that reads value() or useCard() finds the new state.
  if (onChanged_) onChanged_(value_);
}

void AccountNameEntry::press(const QString& key) {
  if (!enabled_ || useCard_) return;
  // Both labels toggle the language. From the number layout, which does not start with "EN", the
  // switch leads to English.
  if (key == "EN" || key == "ไทย") {
    layout_ = layout_.startsWith("EN") ? "TH" : "EN";
    rebuild();
  } else if (key == kNameShift) {
    // Shift swaps the two layouts of a language; from the number layout it goes to "TH".
    layout_ = layout_ == "TH"    ? "TH2"
              : layout_ == "TH2" ? "TH"
              : layout_ == "EN"  ? "EN2"
              : layout_ == "EN2" ? "EN"
                                 : "TH";
    rebuild();
  } else if (key == kNameNumbers) {
    // Leaving the numbers always gives "TH", even if they were opened from English.
    layout_ = layout_ == "123" ? "TH" : "123";
    rebuild();
  } else if (key == kNameSpace) {
    change(value_ + ' ');
  } else if (key == kNameDelete) {
    // Delete on an empty name does nothing, whereas clear reports an empty name even if it was
    // empty already.
    if (!value_.isEmpty()) change(withoutLastCodePoint(value_));
  } else if (key == kNameClear) {
    change(QString());
  } else {
    change(value_ + key);
  }
}

void AccountNameEntry::chooseCard() {
  if (!enabled_ || cardName_.isEmpty()) return;
  // Set before change(), whose redraw and callback already depend on the new choice.
  useCard_ = true;
  change(cardName_);
  rebuild();
}

// Pressing this chip while typing also clears the name. The layout is kept, so the keyboard
// returns as it was last used.
void AccountNameEntry::chooseOther() {
  if (!enabled_) return;
  useCard_ = false;
  change(QString());
  rebuild();
}

void AccountNameEntry::rebuild() {
  if (keyboard_) {
    keyboardHolder_->removeWidget(keyboard_);
    keyboard_->hide();
    // A layout key's own press can lead here, so the old keyboard is hidden at once but destroyed
    // only after its click handler has returned.
    keyboard_->deleteLater();
  }
  keyboard_ = nullptr;
  if (!useCard_) {
    DisplayKeypad::Rows rows;
    for (const auto& layout : transferNameKeyboard()) {
      // If no layout bears the current name, only the row of control keys below is shown.
      if (qs(layout.name) != layout_) continue;
      for (const std::string& row : layout.rows) rows.push_back(displayKeysOf(qs(row)));
    }
    rows.push_back({switchLabel(layout_), kNameShift, kNameNumbers, kNameSpace, kNameDelete, kNameClear});
    keyboard_ = new DisplayKeypad(rows, [this](const QString& key) { press(key); });
    keyboard_->setObjectName("account_name_keyboard");
    for (QPushButton* key : keyboard_->keys()) setPosDisplayKey(key, PosDisplayKey::plain, 22);
    keyboardHolder_->addWidget(keyboard_);
  }
  // Must follow the creation of the keyboard, as new keys take their enabled state here.
  refresh();
}

void AccountNameEntry::refresh() {
  setPosDisplayKey(cardChip_, useCard_ ? PosDisplayKey::chipSelected : PosDisplayKey::chip, 18);
  setPosDisplayKey(otherChip_, useCard_ ? PosDisplayKey::chip : PosDisplayKey::chipSelected, 18);
  cardChip_->setEnabled(enabled_ && !cardName_.isEmpty());
  otherChip_->setEnabled(enabled_);
  // The prompt is only display text; value_ stays empty.
  nameBox_->setText(value_.isEmpty() ? "กรอกชื่อบัญชีปลายทาง" : value_);
  setPosBoxLook(nameBox_, posPanelLook(pos_colors::kWhite, 14).withPadding({12, 6, 12, 6}));
  nameBox_->setFont(posFont(26, 800));
  setPosTextColor(nameBox_, value_.isEmpty() ? pos_colors::kFaint : pos_colors::kInk);
  note_->setVisible(useCard_);
  if (keyboard_) keyboard_->setKeysEnabled(enabled_);
}

}  // namespace tamberlo
