#pragma once

class QWidget;

namespace tamberlo {

// Gives `widget` the focus on the next turn of the event loop, once the page
// or dialog it was built into is on the screen; a focus asked for before
// then is lost.
void focusWhenShown(QWidget* widget);

}  // namespace tamberlo
