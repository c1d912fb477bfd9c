/*
 * Styles fields through style sheets filled with the theme's colours. Each setter replaces the
 * widget's whole sheet, so calling two of them on one field keeps only the last one's rules.
 */
#include "ui/fields/pos_field_box.hpp"

#include <QFrame>
#include <QLineEdit>

#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

// name() gives "#rrggbb", so any alpha in the colour is dropped.
QString fieldBoxHex(QRgb argb) { return QColor::fromRgba(argb).name(); }

}  // namespace

void setPosFieldBox(QFrame* box) {
  using namespace pos_colors;
  // The selectors match on this property, which keeps the box rules off its children. Qt does not
  // restyle on a property change alone, so code that flips "focused" must also repolish the box.
  box->setProperty("posFieldBox", true);
  box->setStyleSheet(
      QString("*[posFieldBox=\"true\"] { background: %1; border: 1px solid %2; border-radius: 10px; }"
              "*[posFieldBox=\"true\"][focused=\"true\"] { border: 2px solid %3; }"
              "*[posFieldBox=\"true\"]:disabled { background: %4; }"
              "QLineEdit { border: none; background: transparent; padding: 8px 4px; font-size: 16px; }")
          .arg(fieldBoxHex(kWhite), fieldBoxHex(kLine), fieldBoxHex(kBrand), fieldBoxHex(kDisabledFill)));
}

void setPosSearchField(QLineEdit* field) {
  using namespace pos_colors;
  field->setStyleSheet(
      QString("QLineEdit { background: %1; border: 1px solid %2; border-radius: 14px; padding: 0 8px; }"
              " QLineEdit:focus { border: 1px solid %3; }"
              " QLineEdit:disabled { background: %4; }")
          .arg(fieldBoxHex(kWhite), fieldBoxHex(kLine), fieldBoxHex(kBrand), fieldBoxHex(kDisabledFill)));
}

void setPosPasswordEcho(QLineEdit* field) {
  field->setEchoMode(QLineEdit::Password);
  field->setStyleSheet("lineedit-password-character: 8226;");
}

}  // namespace tamberlo
