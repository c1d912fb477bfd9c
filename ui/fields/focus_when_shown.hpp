#pragma once

class QLineEdit;
class QWidget;

namespace tamberlo {

// Gives `widget` the focus on the next turn of the event loop, once the page
// or dialog it was built into is on the screen; a focus asked for before
// then is lost.
void focusWhenShown(QWidget* widget);
// The same, with the field's whole text selected.
void focusAndSelectWhenShown(QLineEdit* field);

}  // namespace tamberlo
