#pragma once

class QFrame;
class QLineEdit;

namespace tamberlo {

// A bordered box around a bare line edit and what sits beside it (a
// suffix): the box takes the field's border, red while its property
// "focused" is true, and the disabled fill while disabled.
void setPosFieldBox(QFrame* box);

// The back office's search field: a white rounded field, a thin brand
// border while focused.
void setPosSearchField(QLineEdit* field);

// A secret field: typed characters show as round dots.
void setPosPasswordEcho(QLineEdit* field);

}  // namespace tamberlo
